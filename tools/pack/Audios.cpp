#include <nlohmann/json.hpp>

#include "T7Framework/Utils/FileUtility.h"
#include "tools/pack/Pack.h"

namespace Tools::Pack {

namespace fs = std::filesystem;

void PlanAudios(const fs::path& content, std::vector<OutputFile>& files, PackSummary& summary, Faults& faults) {
  const fs::path dir = content / "audios";
  auto sources = FilesBelow(dir);
  if (sources.empty()) return;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (auto& file : sources)
    faults.Check([&] {
      std::string rel = RelativeText(file, dir);
      if (rel == "version.json") throw PackError(file.string() + ": audios/version.json is written by the pack");
      Bytes bytes = ReadFile(file);
      nlohmann::ordered_json entry;
      entry["relativePath"] = rel;
      entry["crc"] = T7Framework::Utils::FileUtility::CalculateCRC32(std::span<const std::uint8_t>(bytes));
      list.push_back(std::move(entry));
      files.push_back({"audios/" + rel, std::move(bytes)});
      ++summary.audioFiles;
    });
  nlohmann::ordered_json doc;
  doc["list"] = std::move(list);
  std::string text = doc.dump();
  files.push_back({"audios/version.json", Bytes(text.begin(), text.end())});
}

}  // namespace Tools::Pack
