#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cctype>

#include "Engine/Bundle/BundleBuilder.h"
#include "Engine/Core/Ascii.h"
#include "T7Framework/Config/Enums.h"
#include "tools/pack/Pack.h"

namespace Tools::Pack {

namespace fs = std::filesystem;

namespace {

// The client opens the table named by the language code, with the columns Id and
// Langugae, and looks keys up in lower case: a database that breaks this would silently
// fall back to the default language or show keys instead of texts.
void CheckDatabase(const fs::path& file, const std::string& code) {
  try {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    SQLite::Statement columns(db, "SELECT name FROM pragma_table_info(?)");
    columns.bind(1, code);
    bool id = false, text = false;
    while (columns.executeStep()) {
      std::string c = columns.getColumn(0).getString();
      id = id || c == "Id";
      text = text || c == "Langugae";
    }
    if (!id || !text) throw PackError(file.string() + ": needs a table \"" + code + "\" with the columns Id and Langugae");
    SQLite::Statement upper(db, "SELECT Id FROM \"" + code + "\" WHERE Id <> lower(Id) LIMIT 1");
    if (upper.executeStep())
      throw PackError(file.string() + ": key \"" + upper.getColumn(0).getString() +
                      "\" is not lower case (the client looks keys up in lower case)");
  } catch (const SQLite::Exception& e) {
    throw PackError(file.string() + ": not a readable SQLite database (" + e.what() + ")");
  }
}

}  // namespace

void PlanLanguages(const fs::path& content, std::vector<OutputFile>& files, PackSummary& summary, Faults& faults) {
  const fs::path dir = content / "languages";
  for (auto& file : FilesBelow(dir))
    faults.Check([&] {
      std::string name = RelativeText(file, dir);
      if (name == "version.txt") {
        files.push_back({"languages/version.txt", ReadFile(file)});
        return;
      }
      std::string code = file.stem().string();
      auto lang = T7Framework::ParseEnum<T7Framework::EnumLanguage>(code);
      if (file.extension() != ".db" || file.parent_path() != dir || !lang || *lang == T7Framework::EnumLanguage::NONE)
        throw PackError(file.string() + ": expected version.txt or <language code>.db with a code such as en or zh_CN");
      CheckDatabase(file, code);
      // A language file is a bundle holding the database as "language_<code>.bytes", named
      // by the lower-case code ("zh_cn" for zh_CN).
      Engine::Bundle::BundleBuilder bundle;
      bundle.Add("language_" + code + ".bytes", ReadFile(file));
      files.push_back({"languages/" + Engine::Ascii::ToLower(code), bundle.Build()});
      ++summary.languages;
    });
}

}  // namespace Tools::Pack
