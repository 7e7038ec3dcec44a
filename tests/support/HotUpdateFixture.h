#pragma once
// A clean hot update per test: the web host fixture (in-process `t7 serve`, or nginx for
// the backend tests) with resource hosts "h1" and "h2" under its directory, a client
// configuration pointing at them, and helpers that publish bundles on a host, package
// them with the application, and check what the persistent directory holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "T7Framework/Asset/AssetHotfixManager.h"
#include "T7Framework/Asset/AssetVersionManager.h"
#include "T7Framework/Asset/BundleVersion.h"
#include "T7Framework/Network/PHP/PHP_ClientConfig.h"
#include "T7Framework/Network/PHP/PHP_URL.h"
#include "T7Framework/Config/GameConfig.h"
#include "tests/support/WebFixture.h"

namespace hotupdate {

using T7Framework::Asset::BundleVersion;

struct Bundle {
  std::string path;
  std::string bytes;
};

// The manifest entry of these bytes, as the publisher computes it.
BundleVersion EntryOf(const Bundle& b);
std::string ManifestOf(const std::vector<Bundle>& bundles);
// Deterministic bytes of a given size, different per seed.
std::string Bytes(std::size_t size, int seed);
std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& bytes);

// Every entry of the installed manifest names a file (the downloaded copy, else the
// packaged one) with the recorded size and MD5. Empty when so, else what is wrong.
std::string CheckInstalledState(const std::filesystem::path& persistent, const std::filesystem::path& packaged);

template <class Base>
class HotUpdateFixtureT : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->IsSkipped()) return;
    T7Framework::GameConfig::AssetLoadMode = T7Framework::EnumAssetLoadMode::AssetBundle;
  }
  void TearDown() override {
    Base::TearDown();
  }

  // Frames paced by the wall clock (frame time follows real time, as in the running
  // game, so that time-outs counted in frame time mean what they say), or of a fixed
  // length when `dt` is given.
  template <class F>
  void StepUntil(F done, double wallSeconds = 15, double dt = 0) {
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (!done()) {
      const auto now = std::chrono::steady_clock::now();
      if (std::chrono::duration<double>(now - start).count() >= wallSeconds) break;
      this->Frames(1, dt > 0 ? dt : std::max(1e-4, std::chrono::duration<double>(now - last).count()));
      last = now;
    }
  }
  template <class T>
  T Await(const Engine::Async::Task<T>& task, double wallSeconds = 15, double dt = 0) {
    StepUntil([&] { return task.IsDone(); }, wallSeconds, dt);
    EXPECT_TRUE(task.IsDone()) << "task did not finish";
    return task.Result();
  }
  void Await(const Engine::Async::Task<void>& task, double wallSeconds = 15, double dt = 0) {
    StepUntil([&] { return task.IsDone(); }, wallSeconds, dt);
    EXPECT_TRUE(task.IsDone()) << "task did not finish";
    task.Result();
  }

  static T7Framework::Asset::AssetVersionManager& Avm() { return T7Framework::Asset::AssetVersionManager::Instance(); }
  static T7Framework::Asset::AssetHotfixManager& Hfm() { return T7Framework::Asset::AssetHotfixManager::Instance(); }

  // "http://127.0.0.1:PORT" of the server under test.
  virtual std::string Origin() const { return "http://" + this->ServeHost(); }
  std::string Host(const std::string& name) const { return Origin() + "/" + name; }
  // Where a host keeps the update location's files ("h1" -> www/h1/res/pc).
  std::filesystem::path Location(const std::string& host) const { return this->www.path() / host / "res" / "pc"; }
  std::string LocationUrl(const std::string& host) const { return Host(host) + "/res/pc"; }

  // Loads a client configuration: update path "res", hosts h1 then h2, language "lang7".
  void LoadClientConfig(const std::string& extra = {});

  void Publish(const std::string& host, const std::vector<Bundle>& bundles) {
    for (auto& b : bundles) WriteFile(Location(host) / b.path, b.bytes);
    WriteFile(Location(host) / "internal.json", ManifestOf(bundles));
  }
  void Package(const std::vector<Bundle>& bundles) {
    for (auto& b : bundles) WriteFile(this->streaming.path() / b.path, b.bytes);
    WriteFile(this->streaming.path() / "internal.json", ManifestOf(bundles));
  }
  std::string InstalledState() const { return CheckInstalledState(this->persistent.path(), this->streaming.path()); }

  // Analysis, comparison with host h1, then the whole pass with every retry accepted.
  // Returns how many times the retry dialog was shown.
  int RunPass(double wallSeconds = 30);
  // Analyses the installed manifest, compares it with the one published on `host` and
  // queues what differs, as the launch does before it starts a pass.
  void QueueUpdateFrom(const std::string& host) {
    this->Await(Avm().Analysis());
    this->Await(Avm().CompareLocalAndRemote(LocationUrl(host)));
    Hfm().AddRange(Host(host), Avm().UpdateBundles);
    Hfm().CalculateTotalSize();
  }
};

template <class Base>
void HotUpdateFixtureT<Base>::LoadClientConfig(const std::string& extra) {
  using T7Framework::Network::PHP::PHP_ClientConfig;
  using T7Framework::Network::PHP::PHP_URL;
  const std::string config = "{\"gameUpdatePath\":\"res\",\"resUpdateCDNUrlRootList\":\"" + Host("h1") + "||" +
                             Host("h2") + "\",\"resUpdateRawUrlRootList\":\"" + Host("h1") +
                             "\",\"language_res\":\"lang7\"" + extra + "}";
  const std::string directory = PHP_ClientConfig::Directory(PHP_URL::GetCdn());
  ASSERT_TRUE(directory.starts_with(Origin() + "/")) << directory;
  const std::string relative = directory.substr(Origin().size() + 1);
  const std::string doc = "{\"version\":\"1\",\"config\":" + config + "}";
  WriteFile(this->www.path() / relative / "latest.txt", doc);
  WriteFile(this->www.path() / relative / "1.txt", doc);
  ASSERT_TRUE(this->Await(PHP_ClientConfig::Query()));
}

template <class Base>
int HotUpdateFixtureT<Base>::RunPass(double wallSeconds) {
  int dialogs = 0;
  Hfm().SetPrompt(std::make_shared<T7Framework::Asset::FunctionPrompt>([&dialogs](T7Framework::Asset::PromptRequest& r) {
    ++dialogs;
    r.right();
  }));
  this->Await(Avm().Analysis(), wallSeconds);
  auto result = this->Await(Avm().CompareLocalAndRemote(LocationUrl("h1")), wallSeconds);
  EXPECT_EQ(result, T7Framework::Asset::CompareErrorType::None);
  Hfm().AddRange(Host("h1"), Avm().UpdateBundles);
  Hfm().CalculateTotalSize();
  bool done = false;
  Hfm().Start({}, [&done] { done = true; });
  this->StepUntil([&] { return done; }, wallSeconds);
  EXPECT_TRUE(done) << "the pass did not finish";
  if (done) Avm().RefreshBundleVersionFile();
  return dialogs;
}

using HotUpdateTest = HotUpdateFixtureT<webtest::WebTest>;

}  // namespace hotupdate
