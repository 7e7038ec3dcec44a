/*
 * Writes language tables as SQLite files, one table per language code with a text for each key,
 * and reads files back as raw bytes so that tests can compare or serve them.
 */
#pragma once
// Language table files for tests: real SQLite databases with one table per language code.
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace t7test {

using Rows = std::vector<std::pair<std::string, std::optional<std::string>>>;  // nullopt = NULL text
using Tables = std::map<std::string, Rows>;

inline void WriteLanguageTable(const std::filesystem::path& file, const Tables& tables) {
  std::filesystem::create_directories(file.parent_path());
  // An existing file is replaced as a whole, so tables from an earlier call do not remain.
  std::filesystem::remove(file);
  SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  SQLite::Transaction tx(db);
  for (auto& [name, rows] : tables) {
    db.exec("CREATE TABLE \"" + name + "\" (Id TEXT PRIMARY KEY, Langugae TEXT)");
    SQLite::Statement ins(db, "INSERT INTO \"" + name + "\" VALUES (?, ?)");
    for (auto& [id, text] : rows) {
      ins.bind(1, id);
      // An absent text is bound as NULL, which is stored differently from an empty string.
      if (text)
        ins.bind(2, *text);
      else
        ins.bind(2);
      ins.exec();
      // The statement must be reset before its parameters can be bound for the next row.
      ins.reset();
    }
  }
  tx.commit();
}

inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace t7test
