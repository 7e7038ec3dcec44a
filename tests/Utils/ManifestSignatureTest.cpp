// Detached manifest signatures: what verifies, and why each other case is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "T7Framework/Utils/ManifestSignature.h"

namespace {

namespace Signature = T7Framework::Utils::ManifestSignature;
using Signature::Verdict;

const std::string kManifest =
    R"({"bundleVersions":[{"relativePath":"lua/core","variant":"","size":1234,"crc":305419896,"md5":"0123456789abcdef0123456789abcdef"}]})";

TEST(ManifestSignature, ASignatureVerifiesOnlyTheBytesAndTheKeyItWasMadeFor) {
  const auto publisher = Signature::Generate();
  const auto other = Signature::Generate();
  ASSERT_NE(publisher.publicKey, other.publicKey);
  EXPECT_EQ(Signature::PublicKeyOf(publisher.privateKeyPem), publisher.publicKey);
  const std::string signature = Signature::Sign(publisher.privateKeyPem, kManifest);
  EXPECT_EQ(signature.back(), '\n');

  std::string altered = kManifest;
  altered[altered.find("1234") + 3] = '5';  // still a manifest, one byte different
  const std::string truncated = signature.substr(0, 40);
  std::string flipped = signature;
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';

  struct Case {
    const char* what;
    std::string key;
    std::string message;
    std::optional<std::string> signature;
    Verdict verdict;
  } cases[] = {
      {"the signed bytes", publisher.publicKey, kManifest, signature, Verdict::Valid},
      {"without the trailing newline", publisher.publicKey, kManifest, signature.substr(0, signature.size() - 1),
       Verdict::Valid},
      {"one byte altered", publisher.publicKey, altered, signature, Verdict::Mismatch},
      {"a byte more", publisher.publicKey, kManifest + " ", signature, Verdict::Mismatch},
      {"signed with another key", other.publicKey, kManifest, signature, Verdict::Mismatch},
      {"another key's signature", publisher.publicKey, kManifest, Signature::Sign(other.privateKeyPem, kManifest),
       Verdict::Mismatch},
      {"a flipped signature character", publisher.publicKey, kManifest, flipped, Verdict::Mismatch},
      {"a truncated signature", publisher.publicKey, kManifest, truncated, Verdict::BadEncoding},
      {"garbage", publisher.publicKey, kManifest, std::string("<html>not found</html>"), Verdict::BadEncoding},
      {"an empty signature file", publisher.publicKey, kManifest, std::string(), Verdict::BadEncoding},
      {"no signature", publisher.publicKey, kManifest, std::nullopt, Verdict::Missing},
      {"a key that is no key", "not base64!", kManifest, signature, Verdict::BadKey},
      {"a key of the wrong length", Signature::EncodeBase64("short"), kManifest, signature, Verdict::BadKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::string_view> sig;
    if (c.signature) sig = *c.signature;
    const auto check = Signature::Verify(c.key, c.message, sig);
    EXPECT_EQ(check.verdict, c.verdict) << check.reason;
    EXPECT_EQ(check.ok(), c.verdict == Verdict::Valid);
    if (c.verdict != Verdict::Valid) {
      EXPECT_FALSE(check.reason.empty());
    }
  }
}

TEST(ManifestSignature, Base64IsStrict) {
  for (std::string bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                            std::string("\x00\xff\x10\x80", 4)}) {
    const std::string text = Signature::EncodeBase64(bytes);
    EXPECT_EQ(Signature::DecodeBase64(text), bytes) << text;
  }
  EXPECT_EQ(Signature::EncodeBase64("foob"), "Zm9vYg==");
  // One text per byte string: anything else could let two signature files pass as one.
  for (const char* bad : {"Zm9vYg=", "Zm9vYh==", "Zm9v Yg==", "Zm=vYg==", "Zm9vYg==Zm9v", "Zm9-"})
    EXPECT_EQ(Signature::DecodeBase64(bad), std::nullopt) << bad;
}

TEST(ManifestSignature, SigningNeedsAnEd25519PrivateKey) {
  const auto pair = Signature::Generate();
  for (const std::string& bad : {std::string(), std::string("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"),
                                 pair.publicKey}) {
    EXPECT_THROW(Signature::Sign(bad, kManifest), std::runtime_error) << bad;
    EXPECT_THROW(Signature::PublicKeyOf(bad), std::runtime_error) << bad;
  }
}

}  // namespace
