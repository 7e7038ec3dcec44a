#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "T7Framework/Asset/PreloadAtlasPackage_generated.h"
#include "T7Framework/Asset/SpriteIdToURL_generated.h"
#include "tools/pack/Pack.h"

namespace Tools::Pack {

namespace fs = std::filesystem;
namespace S = T7Framework::Asset::Schema;

namespace {

struct Row {
  std::int32_t id = 0;
  std::optional<std::string> text;
};

// {"Datas": [{"Id": 1, "<field>": "..."}, ...]} — the JSON form flatc reads for these
// schemas, so a table can also be checked with flatc by hand.
std::vector<Row> ReadRows(const fs::path& file, const std::string& field, Faults& faults) {
  auto doc = ParseJson(file, ReadFile(file));
  if (!doc.is_object() || !doc.contains("Datas") || !doc["Datas"].is_array())
    throw PackError(file.string() + ": expected an object with the array \"Datas\"");
  for (auto& [key, value] : doc.items())
    if (key != "Datas") throw PackError(file.string() + ": unknown member \"" + key + "\"");
  std::vector<Row> rows;
  std::set<std::int32_t> ids;
  std::size_t index = 0;
  for (auto& item : doc["Datas"])
    faults.Check([&] {
      std::string where = file.string() + ": row " + std::to_string(index++);
      if (!item.is_object()) throw PackError(where + " is not an object");
      Row row;
      for (auto& [key, value] : item.items()) {
        if (key == "Id") {
          // Read as what the parser holds: an unsigned value above the signed range (such
          // as 2^64-1) would wrap when read as a signed one and pass as -1.
          bool fits =
              value.is_number_unsigned()
                  ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                  : value.is_number_integer() &&
                        value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                        value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
          if (!fits) throw PackError(where + ": \"Id\" must be a 32-bit integer, not " + value.dump());
          row.id = static_cast<std::int32_t>(value.get<std::int64_t>());
        } else if (key == field) {
          if (!value.is_string()) throw PackError(where + ": \"" + field + "\" must be a string");
          row.text = value.get<std::string>();
        } else {
          throw PackError(where + ": unknown member \"" + key + "\" (expected \"Id\" and \"" + field + "\")");
        }
      }
      // Lookups binary-search by Id: a repeated one would hide a row.
      if (!ids.insert(row.id).second) throw PackError(where + ": Id " + std::to_string(row.id) + " repeats");
      rows.push_back(std::move(row));
    });
  return rows;
}

Bytes Finish(flatbuffers::FlatBufferBuilder& fbb) {
  return Bytes(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
}

Bytes BuildAtlasTable(const std::vector<Row>& rows) {
  flatbuffers::FlatBufferBuilder fbb;
  std::vector<flatbuffers::Offset<S::PreloadAtlasPackage>> offsets;
  for (auto& r : rows)
    offsets.push_back(S::CreatePreloadAtlasPackage(fbb, r.id, r.text ? fbb.CreateString(*r.text) : 0));
  S::FinishPreloadAtlasPackageConfigBuffer(fbb, S::CreatePreloadAtlasPackageConfig(fbb, fbb.CreateVectorOfSortedTables(&offsets)));
  return Finish(fbb);
}

Bytes BuildSpriteTable(const std::vector<Row>& rows) {
  flatbuffers::FlatBufferBuilder fbb;
  std::vector<flatbuffers::Offset<S::SpriteIdToURL>> offsets;
  for (auto& r : rows) offsets.push_back(S::CreateSpriteIdToURL(fbb, r.id, r.text ? fbb.CreateString(*r.text) : 0));
  S::FinishSpriteIdToURLConfigBuffer(fbb, S::CreateSpriteIdToURLConfig(fbb, fbb.CreateVectorOfSortedTables(&offsets)));
  return Finish(fbb);
}

}  // namespace

std::map<std::string, Bytes> BuildTables(const fs::path& tablesDir, Faults& faults) {
  std::map<std::string, Bytes> out;
  for (auto& file : FilesBelow(tablesDir))
    faults.Check([&] {
      std::string name = RelativeText(file, tablesDir);
      if (name == "PreloadAtlasPackage.json")
        out["PreloadAtlasPackage.bytes"] = BuildAtlasTable(ReadRows(file, "PackageName", faults));
      else if (name == "SpriteIdToURL.json")
        out["SpriteIdToURL.bytes"] = BuildSpriteTable(ReadRows(file, "Url", faults));
      else
        throw PackError(file.string() +
                        ": not a table source (expected PreloadAtlasPackage.json or SpriteIdToURL.json)");
    });
  return out;
}

std::map<std::string, Bytes> BuildTables(const fs::path& tablesDir) {
  Faults faults;
  auto out = BuildTables(tablesDir, faults);
  faults.ThrowIfAny();
  return out;
}

}  // namespace Tools::Pack
