// The published manifest with a content key configured: only a manifest with a valid
// detached signature is compared and acted on; any other is refused, naming the document
// and why, and changes nothing. Without a key the comparison goes on as it always did and
// says once that content is unauthenticated.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "T7Framework/Utils/ManifestSignature.h"
#include "tests/support/HotUpdateFixture.h"

namespace hotupdate {
namespace {

namespace fs = std::filesystem;
namespace Signature = T7Framework::Utils::ManifestSignature;
using T7Framework::GameConfig;
using T7Framework::Asset::CompareErrorType;
using Tools::Serve::FaultSet;

class SignedManifestTest : public HotUpdateTest {
 protected:
  const Bundle a{"a", "bundle a"}, b{"b", "bundle b"}, b2{"b", "bundle b, version 2"}, d{"d", "bundle d"};
  const Signature::KeyPair publisher = Signature::Generate();

  // A published manifest with b changed and d gone, and an installed copy of d that an
  // accepted comparison deletes as stale.
  void SetUpInstall() {
    Package({a, b, d});
    Await(Avm().Analysis());
    WriteFile(persistent / "d", d.bytes);
    Publish("h1", {a, b2});
  }
  fs::path SignatureFile() const { return Location("h1") / "internal.json.sig"; }
  void SignPublished(const std::string& privateKey) {
    WriteFile(SignatureFile(), Signature::Sign(privateKey, ReadFile(Location("h1") / "internal.json")));
  }
};

TEST_F(SignedManifestTest, AValidSignatureIsCompared) {
  GameConfig::ContentPublicKey = publisher.publicKey;
  SetUpInstall();
  SignPublished(publisher.privateKeyPem);
  EXPECT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1"))), CompareErrorType::None);
  ASSERT_EQ(Avm().UpdateBundles.size(), 1u);
  EXPECT_EQ(Avm().UpdateBundles[0], EntryOf(b2));
  EXPECT_FALSE(fs::exists(persistent / "d"));
  EXPECT_FALSE(Logged(Engine::LogType::Warning, "not authenticated"));
}

TEST_F(SignedManifestTest, AnyOtherManifestIsRefusedAndChangesNothing) {
  GameConfig::ContentPublicKey = publisher.publicKey;
  SetUpInstall();
  const std::string installed = ReadFile(persistent / "internal.json");
  const std::string manifest = LocationUrl("h1") + "/internal.json";
  const auto other = Signature::Generate();
  struct Case {
    const char* what;
    std::function<void()> publish;
    std::string faults;
    const char* reason;
  } cases[] = {
      {"no signature", [&] { fs::remove(SignatureFile()); }, "", "no signature is published"},
      {"a garbage signature", [&] { WriteFile(SignatureFile(), "not a signature\n"); }, "", "not the base64"},
      {"a truncated signature",
       [&] {
         SignPublished(publisher.privateKeyPem);
         WriteFile(SignatureFile(), ReadFile(SignatureFile()).substr(0, 30));
       },
       "", "not the base64"},
      {"signed with another key", [&] { SignPublished(other.privateKeyPem); }, "", "does not verify"},
      {"re-signed by the server", [&] { SignPublished(publisher.privateKeyPem); }, "*internal.json.sig:resign",
       "does not verify"},
      {"altered after signing", [&] { SignPublished(publisher.privateKeyPem); }, "GET *internal.json:tamper",
       "does not verify"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.publish();
    server->SetFaults(FaultSet::Parse(c.faults));
    logs.clear();
    try {
      Await(Avm().CompareLocalAndRemote(LocationUrl("h1")));
      ADD_FAILURE() << "accepted";
    } catch (const T7Framework::Asset::ManifestError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("refused " + manifest), std::string::npos) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
    EXPECT_TRUE(Avm().UpdateBundles.empty());
    EXPECT_TRUE(fs::exists(persistent / "d")) << "a refused manifest decided what is stale";
    EXPECT_EQ(ReadFile(persistent / "internal.json"), installed);
  }
  // Nor may a refused manifest drive the repair, which deletes what it disagrees with.
  LoadClientConfig();  // the repair reads the manifest where the client configuration says
  WriteFile(persistent / "b", "an installed b the published manifest disagrees with");
  EXPECT_FALSE(Await(Avm().HasInvalidFile()));
  EXPECT_TRUE(fs::exists(persistent / "b"));
  EXPECT_TRUE(Logged(Engine::LogType::Error, "refused " + manifest));
}

TEST_F(SignedManifestTest, AnUnreachableSignatureIsAConnectionFailure) {
  GameConfig::ContentPublicKey = publisher.publicKey;
  SetUpInstall();
  SignPublished(publisher.privateKeyPem);
  server->SetFaults(FaultSet::Parse("*internal.json.sig:status=503"));
  EXPECT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1"))), CompareErrorType::ConnectError);
  EXPECT_TRUE(fs::exists(persistent / "d"));
  EXPECT_TRUE(Logged(Engine::LogType::Error, "the signature of " + LocationUrl("h1") + "/internal.json"));
}

TEST_F(SignedManifestTest, WithoutAKeyContentIsComparedAndCalledUnauthenticatedOnce) {
  SetUpInstall();  // published unsigned
  EXPECT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1"))), CompareErrorType::None);
  EXPECT_EQ(Avm().UpdateBundles.size(), 1u);
  EXPECT_EQ(Await(Avm().CompareLocalAndRemote(LocationUrl("h1"))), CompareErrorType::None);
  const auto said = std::count_if(logs.begin(), logs.end(), [](const LogEntry& e) {
    return e.type == Engine::LogType::Warning &&
           e.condition.find("downloaded content is not authenticated") != std::string::npos;
  });
  EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace hotupdate
