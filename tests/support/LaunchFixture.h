#pragma once
// One in-process boot of the sample game against its own local servers: the sample packed
// once per test program, published into a fresh folder for the servers of each test,
// installed into a fresh game directory, and booted through RunGame with uncapped frames.
// Tests change what is published (documents, extra bundles, faults) before they boot.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "T7Framework/Config/SDKTool.h"
#include "apps/shell/DemoContent.h"
#include "apps/shell/DemoRun.h"
#include "apps/shell/RunGame.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace demotest {

namespace fs = std::filesystem;

// The sample packed once for the whole program.
const t7demo::BuiltSample& SharedBuild();
const fs::path& SampleDir();

// A bundle file of exactly `size` bytes, of filler that does not compress.
std::vector<std::uint8_t> BundleOfSize(std::int64_t size);

// Everything the process keeps, back to its start state (Engine::ResetProcessState), so
// that one program can boot several times.
void ResetShell();

class LaunchTest : public t7test::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Publishes for `http` ("host:port"; default: the in-process server) and installs the
  // game pointing at `frontEnds` (default: that host).
  void Install(const std::string& http = {}, std::vector<std::string> frontEnds = {});

  // One boot; faults, documents and answers set before it apply.
  t7app::RunReport Boot();
  t7app::RunOptions options;  // fps 0, --yes, quiet, a time-out

  // ---- what is published ----
  fs::path UpdateDir() const { return www.path() / t7demo::UpdateLocation(); }
  // Replaces members of the newest client configuration's "config".
  void PatchClientConfig(const nlohmann::json& members);
  // Bytes of the bundles that differ between the packaged and the published manifest.
  std::int64_t ChangedBytes() const;
  // Adds a bundle of `size` bytes to the published manifest (and the update location).
  void AddPublishedBundle(const std::string& relativePath, std::int64_t size);
  // Replaces the published manifest with `text`, signed as the publisher signs it.
  void WritePublishedManifest(const std::string& text);
  // Publishes a new build of one bundle of text assets with one asset's text replaced.
  void RepublishAsset(const std::string& bundle, const std::string& asset, const std::string& text);
  void SetFaults(const std::string& spec);
  // Lines typed at the dialogs' questions (options.yes off).
  void Answer(const std::string& lines);

  // ---- what happened ----
  // Launch steps without the background directory fetch (400-506) and the download
  // progress marks (917-926 after 916, checked on their own with DownloadMarks).
  std::vector<int> MainSteps(const t7app::RunReport& r) const;
  std::vector<int> DownloadMarks(const t7app::RunReport& r) const;
  std::vector<int> StepsIn(const t7app::RunReport& r, int first, int last) const;
  std::vector<std::string> ScriptLines() const;
  bool ScriptSaid(const std::string& line) const;
  // "GET /res1/..." for each request the in-process server answered.
  std::vector<std::string> Requests();
  std::string Text(const std::string& key, const std::string& language = "en") const;  // a published text
  // The extra text of each report of `step`.
  std::vector<std::string> StepExtras(int step) const;

  t7test::TempDir www, game;
  std::unique_ptr<t7demo::DemoServers> servers;
  t7demo::Addresses addresses;

 private:
  std::vector<T7Framework::SDKTool::StepReport> reports_;
  int observer_ = 0;
  std::mutex mutex_;
  std::vector<std::string> requests_;
  int savedStdin_ = -1;
};

}  // namespace demotest
