/*
 * Checks the FlatBuffers lookup tables, from loading their files to reading single rows. A test
 * builds a binary table, packs it into the configs/bytes bundle under the name the table expects,
 * and calls Init(), which fetches it through the asset loader. The static TryGetByKey and
 * TryGetByIndex then fill a row supplied by the caller. The loaded data is static too, one set for
 * each table, so the bundle must be written before Init() runs.
 */
#include <gtest/gtest.h>

#include "T7Framework/Asset/PreloadAtlasPackageConfig.h"
#include "T7Framework/Asset/SpriteIdToURLConfig.h"
#include "tests/support/AssetsFixture.h"

namespace {

using namespace T7Framework::Asset;
namespace S = T7Framework::Asset::Schema;

// Serializes rows given in any order. FlatBuffers does not allow nested building, so the rows are
// finished before the table that holds them is started. The sorted vector puts them in key order,
// which lookup by key relies on. The optional extra row stores no fields, so its Id reads as the
// default 0.
std::string AtlasTable(const std::vector<std::pair<int, const char*>>& rows, bool withEmptyRow) {
  flatbuffers::FlatBufferBuilder fbb;
  std::vector<flatbuffers::Offset<S::PreloadAtlasPackage>> offsets;
  for (auto& [id, name] : rows) offsets.push_back(S::CreatePreloadAtlasPackageDirect(fbb, id, name));
  if (withEmptyRow) offsets.push_back(S::CreatePreloadAtlasPackage(fbb));
  S::FinishPreloadAtlasPackageConfigBuffer(fbb, S::CreatePreloadAtlasPackageConfig(fbb, fbb.CreateVectorOfSortedTables(&offsets)));
  // The size is passed explicitly because the buffer contains zero bytes.
  return std::string(reinterpret_cast<const char*>(fbb.GetBufferPointer()), fbb.GetSize());
}

class LookupTableTest : public t7test::AssetsTest {};

TEST_F(LookupTableTest, EmptyBeforeInitAndWhenTheFileIsMissing) {
  PreloadAtlasPackage row;
  // Shared by the three stages below. The row is checked too: a failed lookup must not leave
  // anything in it.
  auto empty = [&] {
    EXPECT_FALSE(PreloadAtlasPackageConfig::IsValid());
    EXPECT_EQ(PreloadAtlasPackageConfig::Count(), 0);
    EXPECT_FALSE(PreloadAtlasPackageConfig::TryGetByKey(3, row));
    EXPECT_FALSE(PreloadAtlasPackageConfig::TryGetByIndex(0, row));
    EXPECT_TRUE(row.IsEmpty());
  };
  empty();
  // The bundle opens but lacks the table's file, so what fails here is finding the asset and not
  // opening the bundle.
  Packaged("configs/bytes", {{"Other.bytes", "x"}});
  PreloadAtlasPackageConfig::Init();
  empty();

  // A missing file is not looked for again.
  assets().UnloadAllBundles(true);
  // The file is now present and the old bundle closed, so only the remembered result of the first
  // Init() keeps the table empty.
  Packaged("configs/bytes", {{"PreloadAtlasPackage.bytes", AtlasTable({{1, "a"}}, false)}});
  PreloadAtlasPackageConfig::Init();
  empty();
}

TEST_F(LookupTableTest, KeyAndIndexLookups) {
  // With the empty row the sorted Ids are 0, 3, 7, 10, 20, 42, which makes 42 the row at index 5
  // and 6 the first index out of range.
  Packaged("configs/bytes", {{"PreloadAtlasPackage.bytes",
                              AtlasTable({{42, "last"}, {3, "first"}, {20, "twenty"}, {7, "seven"}, {10, "mid"}}, true)}});
  PreloadAtlasPackageConfig::Init();
  ASSERT_TRUE(PreloadAtlasPackageConfig::IsValid());
  ASSERT_EQ(PreloadAtlasPackageConfig::Count(), 6);

  PreloadAtlasPackage row;
  for (auto [key, name] : std::vector<std::pair<int, const char*>>{{3, "first"}, {42, "last"}, {10, "mid"}, {7, "seven"}}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(PreloadAtlasPackageConfig::TryGetByKey(key, row));
    EXPECT_EQ(row.Id(), key);
    EXPECT_EQ(row.PackageName(), name);
    EXPECT_EQ(PreloadAtlasPackageConfig::sources->DatasByKey(key).Id(), key);
  }
  // 8 and 21 fall between stored keys, 43 lies above the last and -1 below the first, so the
  // search is tried at both ends and in the gaps.
  for (int absent : {8, 21, 43, -1}) EXPECT_FALSE(PreloadAtlasPackageConfig::TryGetByKey(absent, row)) << absent;

  // The row without fields sorts first: Id 0 and no name.
  ASSERT_TRUE(PreloadAtlasPackageConfig::TryGetByIndex(0, row));
  EXPECT_EQ(row.Id(), 0);
  // An absent name reads as nullopt, which keeps it apart from a stored empty string.
  EXPECT_EQ(row.PackageName(), std::nullopt);
  EXPECT_TRUE(row.GetPackageNameBytes().empty());
  EXPECT_EQ(row.GetPackageNameArray(), std::nullopt);

  ASSERT_TRUE(PreloadAtlasPackageConfig::TryGetByIndex(5, row));
  EXPECT_EQ(row.Id(), 42);
  auto bytes = row.GetPackageNameArray();
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "last");
  EXPECT_FALSE(PreloadAtlasPackageConfig::TryGetByIndex(6, row));
  EXPECT_FALSE(PreloadAtlasPackageConfig::TryGetByIndex(-1, row));
  // The accessor underneath also copes with an index past the end, by returning an empty row.
  EXPECT_TRUE(PreloadAtlasPackageConfig::sources->Datas(6).IsEmpty());

  // Rows read the shared buffer, not the bundle.
  PreloadAtlasPackageConfig::TryGetByKey(20, row);
  assets().UnloadAllBundles(true);
  EXPECT_EQ(row.PackageName(), "twenty");
}

TEST_F(LookupTableTest, DamagedFileLeavesTheTableEmpty) {
  std::string table = AtlasTable({{1, "a"}, {2, "b"}}, false);
  // Cutting the file in half leaves offsets that point past its end. Init() has to reject it as a
  // whole, log its path and stay invalid.
  table.resize(table.size() / 2);
  Packaged("configs/bytes", {{"SpriteIdToURL.bytes", table}});
  SpriteIdToURLConfig::Init();
  EXPECT_FALSE(SpriteIdToURLConfig::IsValid());
  EXPECT_TRUE(Logged(Engine::LogType::Error, "configs/bytes/SpriteIdToURL.bytes is not a valid lookup table"));
}

TEST_F(LookupTableTest, SpriteAddresses) {
  flatbuffers::FlatBufferBuilder fbb;
  // Key 9 comes before 4 on purpose, so finding it depends on the sorting done when the vector is
  // created.
  std::vector<flatbuffers::Offset<S::SpriteIdToURL>> rows{S::CreateSpriteIdToURLDirect(fbb, 9, "ui://pkg/nine"),
                                                          S::CreateSpriteIdToURLDirect(fbb, 4, "ui://pkg/four")};
  S::FinishSpriteIdToURLConfigBuffer(fbb, S::CreateSpriteIdToURLConfig(fbb, fbb.CreateVectorOfSortedTables(&rows)));
  Packaged("configs/bytes",
           {{"SpriteIdToURL.bytes", std::string(reinterpret_cast<const char*>(fbb.GetBufferPointer()), fbb.GetSize())}});
  SpriteIdToURLConfig::Init();
  SpriteIdToURL row;
  ASSERT_TRUE(SpriteIdToURLConfig::TryGetByKey(9, row));
  EXPECT_EQ(row.Url(), "ui://pkg/nine");
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(row.GetUrlBytes().data()), row.GetUrlBytes().size()),
            "ui://pkg/nine");
  EXPECT_FALSE(SpriteIdToURLConfig::TryGetByKey(5, row));
  // The atlas table was never initialised here, so loading the sprite table must not make it
  // valid.
  EXPECT_FALSE(PreloadAtlasPackageConfig::IsValid()) << "each table keeps its own state";
}

}  // namespace
