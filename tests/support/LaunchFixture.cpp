/*
 * Runs the game's launch against demo servers and turns what happened into lists that a test can
 * compare. Install publishes the shared build into the web directory and installs it into the game
 * directory, then a test may alter the published files, and Boot runs the game with the prepared
 * options. Results come from the run report, the step observer, the captured log and the servers'
 * request lines. Install has to come before the methods that patch published files, since they
 * read what is already there.
 */
#include "tests/support/LaunchFixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <sstream>

#include "Engine/Core/ProcessState.h"
#include "Engine/Async/Routine.h"
#include "Engine/Async/Scheduler.h"
#include "Engine/Bundle/AssetBundle.h"
#include "Engine/Bundle/BundleBuilder.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Net/Http.h"
#include "Engine/Net/Reachability.h"
#include "Engine/Storage/Settings.h"
#include "Engine/UI/Package.h"
#include "Engine/UI/Root.h"
#include "T7Framework/Asset/AssetHotfixManager.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/Asset/Assets.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Network/PHP/PHP_AreaMap.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_LoginServer.h"
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"
#include "T7Framework/Network/PHP/PHP_ServerList.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Utils/FileUtility.h"
#include "T7Framework/Utils/MD5Helper.h"
#include "T7Framework/Utils/ManifestSignature.h"
#include "T7Framework/launch/ConfirmDialog.h"
#include "T7Framework/launch/EntranceLoading.h"
#include "T7Framework/Config/GameConfig.h"
#include "T7Framework/launch/UpdatePrompt.h"
#include "tools/serve/HttpServer.h"

namespace demotest {
namespace {

using Json = nlohmann::json;
using namespace T7Framework::Network::PHP;

// Holds one sample build for the whole test process. The static in Get makes it on first use, so
// later tests reuse the result and must not modify it.
class Build {
 public:
  static Build& Get() {
    static Build b;
    return b;
  }
  // Declaration order matters here: `built` is initialised from `sample` and `dir`, so both have
  // to stand before it.
  fs::path sample = t7demo::FindSample();
  t7test::TempDir dir;
  t7demo::BuiltSample built = t7demo::BuildSample(sample, dir.path() / "build");
};

Json ReadJson(const fs::path& p) { return Json::parse(t7demo::ReadText(p)); }

// Indexes manifest entries by path for lookups; if a path occurs twice, the later entry wins.
std::map<std::string, Json> ByPath(const Json& manifest) {
  std::map<std::string, Json> out;
  for (auto& e : manifest.at("bundleVersions")) out[e.at("relativePath").get<std::string>()] = e;
  return out;
}

}  // namespace

const t7demo::BuiltSample& SharedBuild() { return Build::Get().built; }
const fs::path& SampleDir() { return Build::Get().sample; }

// Finds the filler length by correction: build an archive, measure how far it is from `size`, and
// change the filler by that difference. For size 1000 the first filler has 800 bytes; if that
// archive has 990, the next filler has 810. A size of 200 or less leaves no filler to start with,
// so the function throws.
std::vector<std::uint8_t> BundleOfSize(std::int64_t size) {
  // Random bytes pass through deflate almost unchanged, so the archive's size follows the
  // filler's length one for one, except where a block boundary adds a few bytes at once;
  // a different entry name then shifts the boundary away from the wanted size.
  std::mt19937_64 rng(7);
  std::vector<std::uint8_t> noise(static_cast<std::size_t>(size));
  for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
  for (int nameLength = 6; nameLength < 16; ++nameLength) {
    const std::string name = std::string(static_cast<std::size_t>(nameLength), 'f') + ".bin";
    std::int64_t n = size - 200;
    std::int64_t lastDiff = 0;
    for (int attempt = 0; attempt < 12 && n > 0; ++attempt) {
      Engine::Bundle::BundleBuilder builder;
      builder.Add(name, Engine::Bundle::Bytes(noise.begin(), noise.begin() + n));
      auto bytes = builder.Build();
      const std::int64_t diff = size - static_cast<std::int64_t>(bytes.size());
      if (diff == 0) return bytes;
      // A small change of sign means that the length would swing around a jump: 3 bytes short,
      // then, with 3 more bytes of filler, 2 too long. The next name length is tried instead.
      // Larger swings may still settle, so they use up the remaining attempts.
      if (lastDiff != 0 && (diff > 0) != (lastDiff > 0) && std::abs(diff) <= 8) break;  // straddles a jump
      lastDiff = diff;
      n += diff;
    }
  }
  throw std::runtime_error("no bundle of exactly " + std::to_string(size) + " bytes");
}

void ResetShell() { Engine::ResetProcessState(); }

void LaunchTest::SetUp() {
  EngineTest::SetUp();
  ResetShell();
  options.fps = 0;
  options.yes = true;
  options.quiet = true;
  options.timeoutSeconds = 30;
  options.gameDir = game.str();
  options.persistentDir = persistent.str();
  // The callback captures this fixture, so TearDown has to remove it before the fixture goes away.
  observer_ = T7Framework::SDKTool::AddObserver(
      [this](const T7Framework::SDKTool::StepReport& r) { reports_.push_back(r); });

  t7demo::DemoServers::Options o;
  // Keeps only method and target, so "peer GET /a.txt 200" is stored as "GET /a.txt". The lock is
  // the one Requests takes when it copies the list.
  o.log = [this](const std::string& line) {
    std::istringstream in(line);  // "peer METHOD target status ..."
    std::string peer, method, target;
    in >> peer >> method >> target;
    std::lock_guard lock(mutex_);
    requests_.push_back(method + " " + target);
  };
  servers = std::make_unique<t7demo::DemoServers>(www.path(), o);
}

void LaunchTest::TearDown() {
  if (savedStdin_ >= 0) {
    ::dup2(savedStdin_, STDIN_FILENO);
    ::close(savedStdin_);
    // Reading to the end of the pipe leaves the end-of-file state set on std::cin, which would
    // make later reads fail even with the old descriptor back.
    std::cin.clear();
  }
  T7Framework::SDKTool::RemoveObserver(observer_);
  ResetShell();
  // The servers' log callback writes to this fixture's mutex and list, so the servers go while
  // both still exist.
  servers.reset();
  EngineTest::TearDown();
}

// A non-empty `http` replaces the HTTP address both in what is published and in what is installed.
// `frontEnds` replaces the PHPUrls of every entrance configuration; this comes after InstallGame
// because it edits the installed file.
void LaunchTest::Install(const std::string& http, std::vector<std::string> frontEnds) {
  addresses = servers->addresses();
  if (!http.empty()) addresses.http = http;
  t7demo::Publish(SampleDir(), SharedBuild(), www.path(), addresses);
  t7demo::InstallGame(SampleDir(), SharedBuild(), game.path(), addresses);
  if (!frontEnds.empty()) {
    Json entrance = ReadJson(game / "entrance.json");
    for (auto& c : entrance.at("configs")) c["PHPUrls"] = frontEnds;
    t7demo::WriteText(game / "entrance.json", entrance.dump(2));
  }
}

t7app::RunReport LaunchTest::Boot() { return t7app::RunGame(options); }

void LaunchTest::PatchClientConfig(const Json& members) {
  // The newest document is both latest.txt and its own version file.
  const fs::path dir = www.path() / "cdn/client_config/common/1.0.1003/pc";
  Json latest = ReadJson(dir / "latest.txt");
  // Replaces whole top-level members: a nested object given here takes the place of the old one
  // and is not merged with it.
  for (auto& [k, v] : members.items()) latest["config"][k] = v;
  t7demo::WriteText(dir / "latest.txt", latest.dump());
  // dump() writes a number 7 as 7, giving 7.txt, but would keep the quotes of a string, so the
  // version has to be a JSON number.
  t7demo::WriteText(dir / (latest.at("version").dump() + ".txt"), latest.dump());
}

// Adds up the published sizes of bundles that are new or whose CRC differs from the packaged one.
// With a changed bundle of 300 bytes, a new one of 50 and an unchanged one, the result is 350.
// Bundles that were dropped from the published manifest add nothing.
std::int64_t LaunchTest::ChangedBytes() const {
  const auto before = ByPath(ReadJson(SharedBuild().packaged / "internal.json"));
  std::int64_t sum = 0;
  for (auto& [path, e] : ByPath(ReadJson(UpdateDir() / "internal.json"))) {
    auto old = before.find(path);
    if (old == before.end() || old->second.at("crc") != e.at("crc")) sum += e.at("size").get<std::int64_t>();
  }
  return sum;
}

namespace {

// Writes a bundle file into the update location and lists it in the published manifest,
// replacing an earlier entry of the same path.
void PublishBundleFile(const fs::path& location, const std::string& relativePath, const std::vector<std::uint8_t>& bytes) {
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  t7demo::WriteText(location / relativePath, view);
  Json manifest = ReadJson(location / "internal.json");
  Json entry = {{"relativePath", relativePath},
                {"variant", ""},
                {"size", static_cast<std::int64_t>(bytes.size())},
                {"crc", T7Framework::Utils::FileUtility::CalculateCRC32(std::span<const std::uint8_t>(bytes))},
                {"md5", T7Framework::Utils::MD5Helper::ToMD5(view)}};
  auto& list = manifest["bundleVersions"];
  auto old = std::find_if(list.begin(), list.end(), [&](const Json& e) { return e.at("relativePath") == relativePath; });
  if (old != list.end())
    *old = std::move(entry);
  else
    list.push_back(std::move(entry));
  // The signature covers exact bytes, so one string is both written and signed.
  const std::string text = manifest.dump();
  t7demo::WriteText(location / "internal.json", text);
  // The publisher signs what it publishes; the game is configured with the build's key.
  if (fs::exists(location / "internal.json.sig"))
    t7demo::WriteText(location / "internal.json.sig",
                      T7Framework::Utils::ManifestSignature::Sign(
                          t7demo::ReadText(SharedBuild().signingKey), text));
}

}  // namespace

// The text is not parsed, so a test can publish a malformed manifest. Where a signature file
// exists it is renewed, so that the signature still matches the text.
void LaunchTest::WritePublishedManifest(const std::string& text) {
  t7demo::WriteText(UpdateDir() / "internal.json", text);
  if (fs::exists(UpdateDir() / "internal.json.sig"))
    t7demo::WriteText(UpdateDir() / "internal.json.sig",
                      T7Framework::Utils::ManifestSignature::Sign(t7demo::ReadText(SharedBuild().signingKey), text));
}

void LaunchTest::AddPublishedBundle(const std::string& relativePath, std::int64_t size) {
  PublishBundleFile(UpdateDir(), relativePath, BundleOfSize(size));
}

// Rebuilds the bundle from its published copy with one asset replaced, or added if the name is
// new. The other assets have to load as text assets, otherwise this throws before anything is
// published.
void LaunchTest::RepublishAsset(const std::string& bundle, const std::string& asset, const std::string& text) {
  Engine::Bundle::BundleBuilder builder;
  {
    // The inner scope finishes with the published bundle before PublishBundleFile overwrites that
    // same file.
    auto published = Engine::Bundle::AssetBundle::Open((UpdateDir() / bundle).string());
    for (const auto& name : published->GetAllAssetNames()) {
      if (name == asset) continue;
      auto a = published->LoadAsset<Engine::Bundle::TextAsset>(name);
      if (!a) throw std::runtime_error(bundle + "/" + name + " is not a text asset");
      builder.Add(name, Engine::Bundle::Bytes(a->bytes().begin(), a->bytes().end()));
    }
    published->Unload(true);
  }
  builder.Add(asset, std::string_view(text));
  PublishBundleFile(UpdateDir(), bundle, builder.Build());
}

void LaunchTest::SetFaults(const std::string& spec) { servers->http().SetFaults(Tools::Serve::FaultSet::Parse(spec)); }

// Puts the answers into a pipe that stands in for standard input. All of them are written before
// anything reads, so they have to fit into the pipe's buffer or the write would block. With the
// write end closed, a reader gets end of file after the last line instead of waiting.
void LaunchTest::Answer(const std::string& lines) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Saved on the first call only; a second call would otherwise save the earlier pipe as the
  // original input.
  if (savedStdin_ < 0) savedStdin_ = ::dup(STDIN_FILENO);
  ::dup2(fds[0], STDIN_FILENO);
  ::close(fds[0]);
  ASSERT_EQ(::write(fds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  ::close(fds[1]);
  std::cin.clear();
  options.yes = false;
}

namespace {

// Splits the steps of the download stages: after 916 come the progress marks (917-926),
// then 924 once more when the download has finished. 924 is also the 80 % mark, so the
// finish is told apart by being the last of the run of marks.
void SplitDownloadMarks(const std::vector<int>& steps, std::vector<int>* main, std::vector<int>* marks) {
  // Steps 916, 917, 920, 924, 926, 924, 930 give the main steps 916, 924, 930 and the marks 917,
  // 920, 924, 926. If a run ends on any other number, all of it counts as marks and the main steps
  // get no 924.
  std::vector<int> run;
  auto flush = [&] {
    if (run.empty()) return;
    const bool finished = run.back() == 924;
    if (marks) marks->insert(marks->end(), run.begin(), run.end() - (finished ? 1 : 0));
    if (main && finished) main->push_back(924);
    run.clear();
  };
  bool downloading = false;
  for (int s : steps) {
    // Skipped before the flush below, so that such a step in the middle of a download does not cut
    // the run of marks in two.
    if (s >= 400 && s <= 506) continue;  // the background directory fetch interleaves freely
    if (downloading && s >= 917 && s <= 926) {
      run.push_back(s);
      continue;
    }
    flush();
    // Numbers from 917 to 926 are marks only in a run begun by 916; elsewhere they go to the main
    // steps. A repeated 916 closes the current run and begins another.
    downloading = s == 916;
    if (main) main->push_back(s);
  }
  // The report may end in the middle of a download, with no later step to close the run.
  flush();
}

}  // namespace

std::vector<int> LaunchTest::MainSteps(const t7app::RunReport& r) const {
  std::vector<int> out;
  SplitDownloadMarks(r.steps, &out, nullptr);
  return out;
}

std::vector<int> LaunchTest::DownloadMarks(const t7app::RunReport& r) const {
  std::vector<int> out;
  SplitDownloadMarks(r.steps, nullptr, &out);
  return out;
}

// Both ends are included and nothing is filtered, so the steps 400 to 506 that MainSteps leaves
// out can be examined here.
std::vector<int> LaunchTest::StepsIn(const t7app::RunReport& r, int first, int last) const {
  std::vector<int> out;
  for (int s : r.steps)
    if (s >= first && s <= last) out.push_back(s);
  return out;
}

std::vector<std::string> LaunchTest::ScriptLines() const {
  std::vector<std::string> out;
  const std::string prefix = t7demo::kScriptPrefix;
  // rfind from position 0 can match only at the start, so a message with the prefix further in is
  // not taken.
  for (auto& l : logs)
    if (l.condition.rfind(prefix, 0) == 0) out.push_back(l.condition.substr(prefix.size()));
  return out;
}

// Compares whole lines without their prefix; part of a line does not match.
bool LaunchTest::ScriptSaid(const std::string& line) const {
  auto lines = ScriptLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> LaunchTest::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::string LaunchTest::Text(const std::string& key, const std::string& language) const {
  const auto v1 = t7demo::ReadTexts(SampleDir() / "content/v1/languages/texts.json");
  const auto v2 = t7demo::ReadTexts(SampleDir() / "content/v2/languages/texts.json", &v1);
  // The launch table comes first, so its text wins when both tables have the key.
  for (const auto* table : {&v2.launch, &v2.game})
    if (auto it = table->find(key); it != table->end()) return it->second.at(language);
  throw std::out_of_range("no text " + key);
}

// Reads what the observer collected, not a run report, in order of arrival; a step reported twice
// gives two entries.
std::vector<std::string> LaunchTest::StepExtras(int step) const {
  std::vector<std::string> out;
  for (auto& r : reports_)
    if (r.stepId == step) out.push_back(r.extend);
  return out;
}

}  // namespace demotest
