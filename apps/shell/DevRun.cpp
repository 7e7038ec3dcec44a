// GCC 12 in C++20 mode needs <utility> ahead of Asio.
#include <utility>

#include "apps/shell/DevRun.h"


#include <fmt/format.h>

#include "Engine/Core/Ascii.h"
#include "T7Framework/Utils/ManifestSignature.h"
#include "tools/pack/Pack.h"

namespace t7demo {
namespace {

// The key pair is made on the first run and kept, so the installed game, configured with
// its public key, accepts what later runs publish.
std::pair<std::string, std::string> SigningKey(const fs::path& work) {
  const fs::path priv = work / "content.key", pub = work / "content.pub";
  std::error_code ec;
  if (fs::exists(priv, ec) && fs::exists(pub, ec)) {
    std::string pem = ReadText(priv);
    std::string key(Engine::Ascii::Trim(ReadText(pub), " \r\n"));
    try {
      if (T7Framework::Utils::ManifestSignature::PublicKeyOf(pem) == key) return {pem, key};
    } catch (const std::exception&) {
    }
    throw DemoError(priv.string() + " and " + pub.string() +
                    " are not one key pair; delete both and a new pair is made");
  }
  const auto pair = T7Framework::Utils::ManifestSignature::Generate();
  WriteText(priv, pair.privateKeyPem);
  fs::permissions(priv, fs::perms::owner_read | fs::perms::owner_write);
  WriteText(pub, pair.publicKey + "\n");
  return {pair.privateKeyPem, pair.publicKey};
}

}  // namespace

DemoResult RunDev(const DevOptions& options) {
  DemoResult result;
  if (options.dir.empty()) throw DemoError("no game folder given");
  const fs::path dir = fs::absolute(options.dir).lexically_normal();
  for (const char* needed : {"entrance.json", "content", "launch"}) {
    std::error_code ec;
    if (!fs::exists(dir / needed, ec))
      throw DemoError(fmt::format("{}: no {} here; make a game folder with t7 new", dir.string(), needed));
  }
  const fs::path work = dir / ".t7";
  fs::create_directories(work);
  // One run at a time per game folder: two would replace each other's served tree.
  FileLock lock(work / ".lock", work.string() + ": another t7 dev runs on this folder");
  result.title = "t7 dev: " + dir.string();
  result.persistent = work / "persistent";
  PreparePersistent(result.persistent, !options.fresh);
  result.dataNote = "(kept: the next t7 dev downloads only what changed; --fresh empties it)";
  result.repacked = true;
  result.repackedNote = " (after packing the game)";

  BuiltSample built;
  built.signingKey = work / "content.key";
  std::string pem;
  std::tie(pem, built.publicKey) = SigningKey(work);
  built.packaged = work / "packaged";
  built.published = work / "published";

  // The content stage is the game as `t7 pack` reads it; the packaged game holds only what
  // the launch needs before any update, so every bundle comes through the hot update.
  const fs::path stage = work / "stage";
  StageLayers({dir / "content"}, stage, true, {});
  const fs::path packagedStage = work / "stage-packaged";
  StageLayers({dir / "content"}, packagedStage, false, dir / "launch");
  for (const char* published : {"bundles", "tables", "audios"}) RemoveAll(packagedStage / published);
  // The launch copies the languages' version file; the tables themselves are downloaded.
  for (auto& f : fs::directory_iterator(packagedStage / "languages"))
    if (f.path().extension() == ".db") RemoveAll(f.path());

  Tools::Pack::PackOptions signing;
  signing.signingKeyPem = pem;
  const fs::path www = work / "www";
  try {
    Tools::Pack::Pack(packagedStage, built.packaged);
    Tools::Pack::Pack(stage, built.published, signing);
    signing.publish = true;
    Tools::Pack::Pack(stage, www, signing);
  } catch (const Tools::Pack::PackError& e) {
    throw DemoError(std::string("the game does not pack: ") + e.what());
  }
  RemoveAll(packagedStage);

  DemoServers::Options serverOptions;
  serverOptions.httpFaults = options.httpFaults;
  serverOptions.fillDocuments = true;
  DemoServers servers(www, serverOptions);
  result.addresses = servers.addresses();
  const fs::path game = work / "game";
  InstallGame(dir, built, game, result.addresses);

  DemoOptions boot;
  boot.window = options.window;
  boot.yes = options.yes;
  boot.quiet = options.quiet;
  boot.fps = options.fps;
  boot.timeoutSeconds = options.timeoutSeconds;
  boot.debugLog = options.debugLog;
  boot.screenshot = options.screenshot;
  BootInstalled(boot, game, built.published, kGamePrefix, result);
  return result;
}

}  // namespace t7demo
