#pragma once
// Language table files for tests (real SQLite databases with one table per language code)
// and a clean language service per test.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Storage/Settings.h"
#include "T7Framework/ForScreen/Language.h"
#include "T7Framework/Config/GameConfig.h"
#include "tests/support/EngineFixture.h"

namespace t7test {

using Rows = std::vector<std::pair<std::string, std::optional<std::string>>>;  // nullopt = NULL text
using Tables = std::map<std::string, Rows>;

inline void WriteLanguageTable(const std::filesystem::path& file, const Tables& tables) {
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::remove(file);
  SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  SQLite::Transaction tx(db);
  for (auto& [name, rows] : tables) {
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    db.exec("CREATE TABLE " + quoted + " (Id TEXT PRIMARY KEY, Langugae TEXT)");
    SQLite::Statement ins(db, "INSERT INTO " + quoted + " VALUES (?, ?)");
    for (auto& [id, text] : rows) {
      ins.bind(1, id);
      if (text)
        ins.bind(2, *text);
      else
        ins.bind(2);
      ins.exec();
      ins.reset();
    }
  }
  tx.commit();
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// English by default, from asset bundles. Language bundles here are the database bytes
// themselves; the reader records what it was asked for, which is all the service knows
// about bundles.
class LanguageTest : public EngineTest {
 protected:
  using Language = T7Framework::ForScreen::Language;

  void SetUp() override {
    EngineTest::SetUp();
    T7Framework::GameConfig::DefaultLanguage = T7Framework::EnumLanguage::en;
    T7Framework::GameConfig::AssetLoadMode = T7Framework::EnumAssetLoadMode::AssetBundle;
    Language::bundleAssetReader = [this](const std::string& bundle, const std::string& asset) {
      reads.emplace_back(bundle, asset);
      return ReadBytes(bundle);
    };
  }

  // The full table file of `file` (a lower-cased code), as downloaded into the persistent
  // data directory or shipped in the packaged one.
  void Downloaded(const std::string& file, const Tables& tables) {
    WriteLanguageTable(persistent / "languages" / file, tables);
  }
  void Shipped(const std::string& file, const Tables& tables) {
    WriteLanguageTable(streaming / "languages" / file, tables);
  }
  void Store(const std::string& code) { Engine::Settings::SetString(Language::LS_KEY_LANGUAGE_TYPE, code); }

  int CountLogs(Engine::LogType type, const std::string& text) const {
    int n = 0;
    for (auto& l : logs)
      if (l.type == type && l.condition.find(text) != std::string::npos) ++n;
    return n;
  }

  std::vector<std::pair<std::string, std::string>> reads;
};

}  // namespace t7test
