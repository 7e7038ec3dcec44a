/*
 * Builds small archives in memory or under the streaming folder, opens them as bundles and checks
 * what loading gives back. BundleBuilder turns named entries into bytes; AssetBundle opens those
 * from a file or from memory, and an asset's type follows from its entry name. Opening catches a
 * broken archive, while a damaged or malformed entry is reported only when it is loaded. Open
 * bundles are kept in a static registry, so each test ends by unloading them. The asynchronous
 * calls finish only when a frame is run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Engine/Bundle/AssetBundle.h"
#include "Engine/Bundle/AssetBundleManifest.h"
#include "Engine/Bundle/BundleBuilder.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine::Bundle;
namespace fs = std::filesystem;

// Creates the parent folders and replaces any file already at the path. The stream is a temporary,
// closed at the end of its statement, so the file is complete before the path is returned. Empty
// input gives an empty file, which the error cases rely on.
fs::path WriteBytes(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

class BundleTest : public t7test::EngineTest {
 protected:
  // Bundles left open by a test would still be in the registry and upset the counts checked by the
  // next one.
  void TearDown() override {
    AssetBundle::UnloadAllAssetBundles(false);
    EngineTest::TearDown();
  }

  // A bundle with a script, a binary file, a prefab and a material.
  fs::path Sample(const std::string& name = "sample") {
    BundleBuilder b;
    b.Add("main.lua.txt", std::string_view("print('hi')\n"));
    b.Add("blob.bytes", Bytes{0, 1, 2, 0, 255});
    b.Add("Hero.prefab", std::string_view(R"({"name":"Hero","components":[]})"));
    b.Add("glow.mat", std::string_view(R"({"shader":"UI/Glow","floats":{"_Power":2}})"));
    return WriteBytes(streaming / name, b.Build());
  }
};

TEST_F(BundleTest, LoadsTextBytesAndStructuredAssetsByName) {
  auto bundle = AssetBundle::Open(Sample().string());
  auto names = bundle->GetAllAssetNames();
  // The names come back in byte order, not in the order added: the capital H sorts before the
  // lower-case letters.
  EXPECT_EQ(names, (std::vector<std::string>{"Hero.prefab", "blob.bytes", "glow.mat", "main.lua.txt"}));

  auto script = bundle->LoadAsset<TextAsset>("main.lua.txt");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->text(), "print('hi')\n");
  // The five bytes include zeros at the start and in the middle, so the full size and the final
  // 255 show that the data is not cut off like a C string.
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("blob.bytes")->sharedBytes()->size(), 5u);
  EXPECT_EQ(bundle->LoadAsset<TextAsset>("blob.bytes")->bytes()[4], 255);

  auto prefab = bundle->LoadAsset<JsonAsset>("hero.PREFAB");  // names fold case when no exact match
  ASSERT_TRUE(prefab);
  EXPECT_EQ(prefab->kind(), "prefab");
  EXPECT_EQ(prefab->data()["name"], "Hero");
  EXPECT_EQ(bundle->LoadAsset<JsonAsset>("glow.mat")->data()["floats"]["_Power"], 2);

  EXPECT_EQ(bundle->LoadAsset("main.lua.txt"), bundle->LoadAsset("main.lua.txt")) << "one object per name";
  EXPECT_EQ(bundle->LoadAsset("nothing.txt"), nullptr);
  // The entry exists but loads as a TextAsset, so the typed load gives null, just as a missing
  // name does, and does not throw.
  EXPECT_EQ(bundle->LoadAsset<JsonAsset>("main.lua.txt"), nullptr) << "typed load of another type";
  EXPECT_EQ(bundle->LoadAllAssets().size(), 4u);
}

// Both builders get the same two entries in opposite order, so equal output means that the order
// of Add calls leaves no trace in the archive.
TEST_F(BundleTest, SameEntriesGiveTheSameBytesWhateverTheOrder) {
  BundleBuilder a, b;
  a.Add("x.txt", std::string_view("one"));
  a.Add("y.txt", std::string_view("two"));
  b.Add("y.txt", std::string_view("two"));
  b.Add("x.txt", std::string_view("one"));
  EXPECT_EQ(a.Build(), b.Build());

  // A name can be added only once, even after Build has run, and a builder with no entries refuses
  // to build.
  EXPECT_THROW(a.Add("x.txt", std::string_view("again")), BundleError);
  EXPECT_THROW(BundleBuilder().Build(), BundleError);
}

TEST_F(BundleTest, MissingOrCorruptArchivesAreClearErrors) {
  BundleBuilder b;
  b.Add("a.txt", std::string_view("alpha"));
  Bytes good = b.Build();
  // Keeps the front half. A zip's central directory sits at the end, so the cut removes the index
  // needed to open the archive.
  Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));

  struct Case {
    const char* label;
    std::function<fs::path()> make;
    const char* fault;
  } cases[] = {
      {"missing", [&] { return streaming / "absent"; }, "does not exist"},
      {"empty", [&] { return WriteBytes(streaming / "empty", {}); }, "is empty"},
      {"garbage", [&] { return WriteBytes(streaming / "garbage", Bytes(200, 'x')); }, "cannot be opened"},
      {"truncated", [&] { return WriteBytes(streaming / "truncated", truncated); }, "cannot be opened"},
  };
  // Every case runs through both ways of opening: Open throws an error naming the path and the
  // fault, while LoadFromFile returns null and logs the fault.
  for (auto& c : cases) {
    SCOPED_TRACE(c.label);
    fs::path path = c.make();
    try {
      AssetBundle::Open(path.string());
      ADD_FAILURE() << "opened";
    } catch (const BundleError& e) {
      EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
    // Two cases share the text "cannot be opened", so an error left from an earlier one could
    // satisfy the check below.
    logs.clear();
    EXPECT_EQ(AssetBundle::LoadFromFile(path.string()), nullptr);
    EXPECT_TRUE(Logged(Engine::LogType::Error, c.fault));
  }
  EXPECT_THROW(AssetBundle::OpenFromMemory(Bytes(64, 0)), BundleError);
  // Failed attempts must not leave an entry in the registry.
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 0u);
}

TEST_F(BundleTest, DamagedEntryFailsWhenLoaded) {
  BundleBuilder b;
  b.Add("big.txt", std::string(4000, 'a') + std::string(4000, 'b'));
  Bytes bytes = b.Build();
  // Local header: 30 fixed bytes, then the name and the extra field; the data follows.
  std::size_t nameLen = bytes[26] | (bytes[27] << 8), extraLen = bytes[28] | (bytes[29] << 8);
  // Both lengths are little-endian 16-bit values. For "big.txt" the name takes 7 bytes, so with no
  // extra field the changed byte is 30 + 7 + 0 + 4 = 41, the fifth byte of the entry's data. The
  // headers and the directory stay intact, so opening still succeeds and the damage shows only on
  // loading.
  bytes[30 + nameLen + extraLen + 4] ^= 0x55;
  auto bundle = AssetBundle::OpenFromMemory(bytes, "damaged");
  try {
    bundle->LoadAsset("big.txt");
    ADD_FAILURE() << "loaded";
  } catch (const BundleError& e) {
    EXPECT_NE(std::string(e.what()).find("big.txt"), std::string::npos) << e.what();
  }
}

// Opening one path twice gives two independent bundles, so each can be unloaded differently.
// Unload(false) leaves loaded assets alive; Unload(true) marks them destroyed, which a Ref reports
// as empty even while a shared_ptr still keeps the memory. Either way the bundle itself can load
// nothing more.
TEST_F(BundleTest, UnloadKeepsOrDestroysLoadedObjects) {
  auto path = Sample().string();
  auto kept = AssetBundle::Open(path);
  auto destroyed = AssetBundle::Open(path);
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 2u);

  auto a = kept->LoadAsset("main.lua.txt");
  auto b = destroyed->LoadAsset("main.lua.txt");
  Engine::Ref<Asset> refA(a), refB(b);
  kept->Unload(false);
  destroyed->Unload(true);
  EXPECT_TRUE(refA);
  EXPECT_FALSE(refB);
  EXPECT_TRUE(b->IsDestroyed());
  EXPECT_EQ(std::static_pointer_cast<TextAsset>(b)->text(), "print('hi')\n") << "holders keep the memory";
  EXPECT_THROW(kept->LoadAsset("main.lua.txt"), BundleError);
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 0u);

  auto again = AssetBundle::Open(path);
  auto c = again->LoadAsset("main.lua.txt");
  AssetBundle::UnloadAllAssetBundles(true);
  EXPECT_TRUE(again->unloaded());
  EXPECT_TRUE(c->IsDestroyed());
}

// The two calls differ on failure as their synchronous forms do: LoadFromFileAsync yields null and
// logs, while OpenAsync holds the error until Result is called. None is done before a frame runs,
// even for a missing file.
TEST_F(BundleTest, AsyncOpenDeliversAtTheNextFrame) {
  auto path = Sample().string();
  auto good = AssetBundle::LoadFromFileAsync(path);
  auto missing = AssetBundle::LoadFromFileAsync((streaming / "absent").string());
  auto failing = AssetBundle::OpenAsync((streaming / "absent").string());
  EXPECT_FALSE(good.IsDone() || missing.IsDone() || failing.IsDone());
  Frames(1);
  ASSERT_TRUE(good.IsDone() && missing.IsDone() && failing.IsDone());
  ASSERT_TRUE(good.Result());
  EXPECT_TRUE(good.Result()->Contains("main.lua.txt"));
  EXPECT_EQ(missing.Result(), nullptr);
  EXPECT_TRUE(Logged(Engine::LogType::Error, "does not exist"));
  EXPECT_THROW(failing.Result(), BundleError);

  auto asset = good.Result()->LoadAssetAsync("glow.mat");
  EXPECT_FALSE(asset.IsDone());
  Frames(1);
  ASSERT_TRUE(asset.IsDone());
  EXPECT_EQ(asset.Result()->TypeName(), std::string("JsonAsset"));
}

// For ui/main the order works out as follows: ui/common leads to fonts, which is listed first,
// then to atlas, whose link back to ui/main is ignored, and then ui/common itself is listed. The
// second mention of fonts adds nothing, and ui/main is not its own dependency.
TEST_F(BundleTest, ManifestFollowsDependencies) {
  BundleBuilder b;
  b.Add("AssetBundleManifest",
        std::string_view(R"({"ui/main": ["ui/common", "fonts"], "ui/common": ["fonts", "atlas"],
                             "atlas": ["ui/main"], "fonts": []})"));
  auto bundle = AssetBundle::OpenFromMemory(b.Build(), "internal");
  auto manifest = bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->GetDirectDependencies("ui/main"), (std::vector<std::string>{"ui/common", "fonts"}));
  // Dependencies of a dependency come before it; the cycle back to ui/main is cut.
  EXPECT_EQ(manifest->GetAllDependencies("ui/main"), (std::vector<std::string>{"fonts", "atlas", "ui/common"}));
  EXPECT_TRUE(manifest->GetAllDependencies("fonts").empty());
  EXPECT_TRUE(manifest->GetAllDependencies("unknown").empty());
  EXPECT_EQ(manifest->GetAllAssetBundles().size(), 4u);

  // In turn: a top level that is no object, a dependency value that is no list, a list item that
  // is no string, and JSON that ends early. Each archive opens normally and fails only on loading
  // the manifest.
  for (const char* bad : {"[1]", R"({"a": "b"})", R"({"a": [1]})", "{"}) {
    BundleBuilder m;
    m.Add("AssetBundleManifest", std::string_view(bad));
    auto broken = AssetBundle::OpenFromMemory(m.Build(), "broken");
    EXPECT_THROW(broken->LoadAsset("AssetBundleManifest"), BundleError) << bad;
  }
}

TEST_F(BundleTest, FactoriesDecideTheAssetClass) {
  struct Clip : Asset {
    using Asset::Asset;
    const char* TypeName() const override { return "Clip"; }
    std::size_t frames = 0;
  };
  // The factory is registered under the lower-case extension yet also serves "boom.CLIPX", so
  // extensions are matched without regard to case. It stores the entry's byte count, hence 12
  // frames for 12 bytes.
  AssetTypes::Register(".clipx", [](const std::string& name, SharedBytes bytes) -> std::shared_ptr<Asset> {
    auto c = std::make_shared<Clip>(name);
    c->frames = bytes->size();
    return c;
  });
  BundleBuilder b;
  b.Add("boom.CLIPX", Bytes(12, 1));
  b.Add("broken.prefab", std::string_view("{not json"));
  auto bundle = AssetBundle::OpenFromMemory(b.Build());
  auto clip = bundle->LoadAsset<Clip>("boom.CLIPX");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->frames, 12u);
  // The prefab's invalid JSON did not stop the bundle from opening or the clip from loading; the
  // error belongs to this entry alone.
  EXPECT_THROW(bundle->LoadAsset("broken.prefab"), BundleError);
}

}  // namespace
