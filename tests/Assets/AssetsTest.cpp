/*
 * Exercises the asset loader against real bundle files: which copy is opened, how references are
 * counted, and how failures come back from each form of call. A test writes bundles with Packaged,
 * WriteBundle or Manifest, calls the loader through assets(), and then looks at its lookup tables,
 * the assets and the captured logs. Asynchronous work moves on when the test runs frames, so tasks
 * are driven by Frames or Await. Dependencies are known from the manifest, which therefore has to
 * be in place before a bundle that needs them is opened.
 */
#include <gtest/gtest.h>

#include "tests/support/AssetsFixture.h"

namespace {

using namespace T7Framework::Asset;
using Engine::Bundle::AssetBundle;
using Engine::Bundle::JsonAsset;
using Engine::Bundle::TextAsset;
using Engine::LogType;

class AssetsTest : public t7test::AssetsTest {
 protected:
  std::string Text(const AssetPtr& a) {
    auto t = std::dynamic_pointer_cast<TextAsset>(a);
    return t ? t->text() : "<none>";
  }
  // A bundle that is not open counts as 0, so callers need no null check.
  int Refs(const std::string& bundle) {
    auto info = assets().Find(bundle);
    return info ? info->RefCount : 0;
  }
  // Tests for completion before each frame, so a finished task costs no frame. A task still
  // pending after maxFrames fails the test, but Result() is called all the same. decltype(auto)
  // hands on exactly what Result() returns, be it a value or a reference.
  template <class T>
  decltype(auto) Await(const Engine::Async::Task<T>& task, int maxFrames = 20) {
    for (int i = 0; i < maxFrames && !task.IsDone(); ++i) Frames(1);
    EXPECT_TRUE(task.IsDone());
    return task.Result();
  }
};

TEST_F(AssetsTest, DownloadedCopyIsPreferredAndFoundOnceItArrives) {
  Packaged("lua/core", {{"main.lua.txt", "packaged"}});
  EXPECT_EQ(AssetBundleUtil::ToPath("lua/core"), (streaming / "lua/core").string());
  // The part after the last "/" is the asset and the part before it the bundle, whose name is
  // lower-cased: "Lua/core" opens lua/core.
  EXPECT_EQ(Text(assets().Get("Lua/core/main.lua.txt")), "packaged");
  // Releases the one reference taken by Get, so that the next Get has to open a file again and can
  // pick the downloaded copy.
  assets().UnloadBundle("lua/core", true);

  WriteBundle(persistent, "lua/core", {{"main.lua.txt", "downloaded"}});
  EXPECT_EQ(AssetBundleUtil::ToPath("lua/core"), (persistent / "lua/core").string());
  EXPECT_EQ(Text(assets().Get("Lua/core/main.lua.txt")), "downloaded");
  EXPECT_EQ(AssetBundleUtil::fullNameLookup.count("lua/core"), 1u) << "the downloaded path is remembered";
}

TEST_F(AssetsTest, EveryGetAddsAReferenceAndUnloadReleasesOne) {
  Packaged("lua/core", {{"main.lua.txt", "x"}});
  auto first = assets().Get("Lua/core/main.lua.txt");
  // Holding the bundle itself lets the test ask it for unloaded() after the loader has dropped its
  // entry.
  auto bundle = assets().Find("lua/core")->Bundle;
  auto second = assets().Get("lua/core/main.lua.txt");
  EXPECT_EQ(first, second);
  EXPECT_EQ(assets().Find("lua/core")->Bundle, bundle) << "opened once";
  EXPECT_EQ(Refs("lua/core"), 2);
  EXPECT_TRUE(assets().Contains("lua/core", "main.lua.txt"));

  // The two gets made the count 2, so this leaves 1 and the bundle stays open. The second unload
  // reaches 0 and closes it, and its true argument destroys the assets that were loaded.
  assets().UnloadBundle("lua/core", true);
  EXPECT_EQ(Refs("lua/core"), 1);
  EXPECT_FALSE(bundle->unloaded());
  assets().UnloadBundle("Lua/Core", true);
  EXPECT_EQ(assets().Find("lua/core"), nullptr);
  EXPECT_TRUE(bundle->unloaded());
  EXPECT_TRUE(first->IsDestroyed());
  EXPECT_FALSE(assets().Contains("lua/core", "main.lua.txt")) << "cached assets go with their bundle";
  assets().UnloadBundle("lua/core", true);  // not open: nothing happens
}

TEST_F(AssetsTest, DependenciesOpenFirstAndReleaseTogether) {
  // A chain: ui/main needs ui/common, which needs fonts. Opening ui/main must therefore reach
  // fonts although its own entry does not name it.
  Manifest(R"({"ui/main": ["ui/common"], "ui/common": ["fonts"], "fonts": []})");
  // Fatal on failure, since without a manifest the dependency checks below would mean nothing.
  ASSERT_TRUE(assets().bundleManifest());
  Packaged("ui/main", {{"main.prefab", R"({"root":"Main"})"}});
  Packaged("ui/common", {{"a.txt", "a"}});
  Packaged("fonts", {{"f.txt", "f"}});

  auto prefab = assets().Get<JsonAsset>("ui/main/main.prefab");
  ASSERT_TRUE(prefab);
  EXPECT_EQ(prefab->data()["root"], "Main");
  EXPECT_EQ(Refs("ui/main"), 1);
  EXPECT_EQ(Refs("ui/common"), 1);
  EXPECT_EQ(Refs("fonts"), 1);
  // The list holds indirect dependencies as well, and leaves out the bundle itself.
  EXPECT_EQ(assets().GetDependencies("ui/main"), (std::vector<std::string>{"fonts", "ui/common"}));
  // A variant suffix after the first "." names the same manifest entry.
  EXPECT_EQ(assets().GetDependencies("ui/main.hd"), (std::vector<std::string>{"fonts", "ui/common"}));
  EXPECT_TRUE(assets().GetDependencies("unlisted").empty());

  // Takes ui/common and fonts from 1 to 2. Unloading ui/main then releases one reference on each,
  // which leaves the 1 that this get added.
  assets().Get("ui/common/a.txt");
  EXPECT_EQ(Refs("ui/common"), 2);
  EXPECT_EQ(Refs("fonts"), 2);
  assets().UnloadBundle("ui/main", false);
  EXPECT_EQ(assets().Find("ui/main"), nullptr);
  EXPECT_EQ(Refs("ui/common"), 1);
  EXPECT_EQ(Refs("fonts"), 1);
  EXPECT_FALSE(prefab->IsDestroyed()) << "released without destroying its objects";
}

TEST_F(AssetsTest, RetrievalFormsAnswerByTypeAndCache) {
  Packaged("configs", {{"a.txt", "alpha"}, {"hero.prefab", "{}"}});
  // The full-name form opens a closed bundle; this form, with bundle and asset passed separately,
  // just answers null.
  EXPECT_EQ(assets().Get("configs", "a.txt"), nullptr) << "bundle not open: no load by bundle and asset name";
  assets().LoadBundle("configs");
  EXPECT_EQ(Text(assets().Get("configs", "a.txt")), "alpha");
  EXPECT_EQ(assets().Get("Configs", "a.txt"), nullptr) << "names are used as passed";
  EXPECT_EQ(assets().Get<JsonAsset>("configs", "a.txt"), nullptr);
  EXPECT_TRUE(assets().Get<JsonAsset>("configs", "hero.prefab"));
  EXPECT_TRUE(assets().GetTyped("configs", "a.txt", Assets::TypeNamed("TextAsset")));
  // The one reference comes from LoadBundle; the gets by bundle and asset name added none.
  EXPECT_EQ(Refs("configs"), 1);

  EXPECT_EQ(assets().Get("configs/missing.txt"), nullptr);
  EXPECT_TRUE(Logged(LogType::Error, "configs/missing.txt not found!"));
  EXPECT_EQ(assets().Get<TextAsset>("configs/absent.txt"), nullptr);
  EXPECT_TRUE(Logged(LogType::Error, "bundleName:configs, assetName:absent.txt"));
  EXPECT_EQ(assets().Get<JsonAsset>("configs/a.txt"), nullptr) << "another type";

  // The bundle has no asset "x", so a hit below can only come from the cache.
  auto mine = std::make_shared<TextAsset>("x", std::make_shared<const Engine::Bundle::Bytes>());
  assets().CacheAsset("configs", "x", mine);
  EXPECT_EQ(assets().Get("configs", "x"), mine);
  // Without a "/" the name cannot be split into bundle and asset, which counts as a wrong argument
  // and not as a missing asset.
  EXPECT_THROW(assets().Get("no-bundle-part"), std::invalid_argument);
}

TEST_F(AssetsTest, AsyncRetrievalOpensOnlyClosedBundles) {
  Manifest(R"({"ui/main": ["fonts"]})");
  Packaged("ui/main", {{"m.txt", "main"}});
  Packaged("fonts", {{"f.txt", "font"}});

  // The task is still pending on return, even though the files are there: opening takes at least
  // one frame.
  auto task = assets().GetAsync("ui/main/m.txt");
  EXPECT_FALSE(task.IsDone());
  EXPECT_EQ(Text(Await(task)), "main");
  EXPECT_EQ(Refs("ui/main"), 1);
  EXPECT_EQ(Refs("fonts"), 1);

  EXPECT_EQ(Text(Await(assets().GetAsync("ui/main/m.txt"))), "main");
  EXPECT_EQ(Text(Await(assets().GetAsync<TextAsset>("ui/main/m.txt"))), "main");
  EXPECT_EQ(Refs("ui/main"), 1) << "asynchronous gets of an open bundle add no reference";

  // The callbacks capture this by reference, so the frames that run them have to pass before the
  // test ends.
  std::vector<std::string> seen;
  assets().GetAsync("fonts/f.txt", [&](AssetPtr a) { seen.push_back(Text(a)); });
  assets().GetAsync("fonts/none.txt", [&](AssetPtr a) { seen.push_back(Text(a)); });
  Frames(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"font"})) << "the callback runs only with a found asset";
}

// Each row pairs one way of asking for a bundle that does not exist with a piece of the error it
// must log. The synchronous forms throw; typed GetAsync and LoadBundleAsync answer null; untyped
// GetAsync stores the exception in its task.
TEST_F(AssetsTest, MissingBundleFailuresFollowEachForm) {
  struct Case {
    const char* label;
    std::function<void()> run;
    const char* logged;
  } cases[] = {
      {"Get by full name throws", [&] { EXPECT_THROW(assets().Get("gone/x.txt"), MissingBundleError); },
       "AssetBundle:[gone] load error: "},
      {"typed Get throws", [&] { EXPECT_THROW(assets().Get<TextAsset>("gone/x.txt"), MissingBundleError); },
       "it's no exist!"},
      {"LoadBundle throws", [&] { EXPECT_THROW(assets().LoadBundle("gone"), MissingBundleError); }, "it's no exist!"},
      {"typed GetAsync answers null", [&] { EXPECT_EQ(Await(assets().GetAsync<TextAsset>("gone/x.txt")), nullptr); },
       "gone with path:"},
      {"LoadBundleAsync answers null", [&] { EXPECT_EQ(Await(assets().LoadBundleAsync("gone")), nullptr); },
       "load error: no exist or empty"},
      {"GetAsync fails in bundle mode",
       [&] {
         // Starting the request does not throw. The error comes out of Result(), so the task has
         // to be finished first; the ASSERT leaves just this lambda if it is not.
         auto t = assets().GetAsync("gone/x.txt");
         Frames(3);
         ASSERT_TRUE(t.IsDone());
         EXPECT_THROW(t.Result(), MissingBundleError);
       },
       "no exist or empty"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Several rows expect similar text, so a message left from an earlier row could satisfy a
    // later one.
    logs.clear();
    c.run();
    EXPECT_TRUE(Logged(LogType::Error, c.logged));
    // A failed open must leave no entry behind, or a later request would find a bundle that was
    // never opened.
    EXPECT_TRUE(assets().bundleLookup().empty());
  }
  EXPECT_EQ(assets().Get("gone", "x.txt"), nullptr);
  EXPECT_NE(std::string(MissingBundleError("gone").what()).find("gone"), std::string::npos);
}

TEST_F(AssetsTest, CorruptBundleIsLoggedAndLeftUnregistered) {
  // Written straight into the directory, since the point is a file that exists but is not a
  // bundle.
  streaming.Write("broken", "this is not a zip archive at all");
  EXPECT_THROW(assets().LoadBundle("broken"), MissingBundleError);
  EXPECT_TRUE(Logged(LogType::Error, "AssetBundle:[broken] load error: Can't load assetBundle at"));
  EXPECT_TRUE(Logged(LogType::Error, "cannot be opened")) << "the engine's own reason is logged too";

  logs.clear();
  // The same damaged file gives null here, where the synchronous form above throws.
  EXPECT_EQ(Await(assets().LoadBundleWithoutDependenciesAsync("broken")), nullptr);
  EXPECT_TRUE(Logged(LogType::Error, "broken load error: no exist or empty"));
  EXPECT_TRUE(assets().bundleLookup().empty());
}

TEST_F(AssetsTest, NamesLeavingTheDataDirectoriesAreRefused) {
  // Three ways out: a leading "..", a path that goes down one level and up two, and an absolute
  // path. ToPath reports them as invalid arguments, while LoadBundle logs the reason and throws
  // its usual MissingBundleError.
  for (const char* bad : {"../outside", "a/../../b", "/etc/passwd"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(AssetBundleUtil::ToPath(bad), std::invalid_argument);
    logs.clear();
    EXPECT_THROW(assets().LoadBundle(bad), MissingBundleError);
    EXPECT_TRUE(Logged(LogType::Error, "leads outside"));
  }
}

TEST_F(AssetsTest, OverlappingAsyncOpensShareOneOpen) {
  Packaged("shared", {{"s.txt", "s"}});
  // No frame runs between the three opens, so the synchronous one arrives while both tasks are
  // under way. All three must end up sharing one entry with one reference per request, which is
  // why three unloads are needed to close it.
  auto a = assets().LoadBundleWithoutDependenciesAsync("shared");
  auto b = assets().LoadBundleWithoutDependenciesAsync("SHARED");
  assets().LoadBundleWithoutDependencies("shared");  // a synchronous open meanwhile
  Await(a);
  Await(b);
  EXPECT_EQ(a.Result(), b.Result());
  EXPECT_EQ(Refs("shared"), 3);
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u) << "no second copy stays open";
  for (int i = 0; i < 3; ++i) assets().UnloadBundleWithoutDependencies("shared", true);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetsTest, AsyncUnloadReleasesOneDependencyPerFrame) {
  Manifest(R"({"top": ["d1", "d2", "d3"]})");
  for (const char* name : {"top", "d1", "d2", "d3"}) Packaged(name, {{"x.txt", name}});
  assets().LoadBundle("top");

  auto unload = assets().UnloadBundleAsync("top", true);
  int frames = 0;
  // Counts the frames until top leaves the lookup: with three dependencies and one released per
  // frame, that is 3. The ASSERT keeps a stuck unload from looping for ever.
  while (assets().Find("top")) {
    Frames(1);
    ++frames;
    ASSERT_LT(frames, 10);
  }
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(unload.IsDone());
  EXPECT_EQ(assets().bundleLookup().size(), 1u) << "only the manifest's bundle stays open";

  // Unlike UnloadBundle, the dependencies are released even when the bundle is not open.
  assets().LoadBundle("d1");
  // The manifest still lists d1 under top, so this takes away the single reference that
  // LoadBundle("d1") just added.
  Await(assets().UnloadBundleAsync("top", true));
  EXPECT_EQ(assets().Find("d1"), nullptr);
}

TEST_F(AssetsTest, UnloadAllEmptiesEveryCache) {
  Manifest(R"({"a": ["b"]})");
  Packaged("a", {{"x.txt", "a"}});
  Packaged("b", {{"y.txt", "b"}});
  auto x = assets().Get("a/x.txt");
  // The loader holds no reference to this copy, so closing it shows that UnloadAllBundles reaches
  // past the loader's own lookup.
  auto stray = AssetBundle::Open((streaming / "b").string());  // opened outside the loader

  assets().UnloadAllBundles(true);
  EXPECT_TRUE(assets().bundleLookup().empty());
  EXPECT_TRUE(assets().assetLookup().empty());
  EXPECT_TRUE(assets().dependenciesLookup().empty());
  EXPECT_EQ(assets().bundleManifest(), nullptr);
  EXPECT_TRUE(x->IsDestroyed());
  EXPECT_TRUE(stray->unloaded()) << "the engine closes every bundle";

  // Without the manifest a bundle opens alone until Init runs again.
  assets().LoadBundle("a");
  // Unloading everything also dropped the manifest, so the loader no longer knows that a needs b.
  EXPECT_EQ(assets().Find("b"), nullptr);
  assets().UnloadAllBundles(true);
  assets().Init();
  assets().LoadBundle("a");
  EXPECT_EQ(Refs("b"), 1);
}

TEST_F(AssetsTest, LocalResourcesModeLoadsNothingFromBundles) {
  // Set before Init(), which in this mode opens neither the manifest nor its bundle, although both
  // are on disk.
  T7Framework::GameConfig::AssetLoadMode = T7Framework::EnumAssetLoadMode::LocalResources;
  Packaged("internal", {{"AssetBundleManifest", R"({"a": ["b"]})"}});
  Packaged("a", {{"x.txt", "a"}});
  assets().Init();
  EXPECT_EQ(assets().bundleManifest(), nullptr);
  EXPECT_TRUE(assets().bundleLookup().empty());

  EXPECT_EQ(assets().Get("a/x.txt"), nullptr) << "only cached assets are answered";
  auto mine = std::make_shared<TextAsset>("x.txt", std::make_shared<const Engine::Bundle::Bytes>());
  // The full name "a/x.txt" is split into bundle a and asset x.txt, so it finds what was cached
  // under those two names.
  assets().CacheAsset("a", "x.txt", mine);
  EXPECT_EQ(assets().Get("a/x.txt"), mine);
}

}  // namespace
