#pragma once
// The key-value settings store: typed text, integer and float values by key, kept in an
// SQLite file in the persistent data directory. Every change is committed at once (SQLite's
// journal makes a crash mid-write leave the previous value), so Save only exists for
// callers written against stores that buffer.
#include <memory>
#include <mutex>
#include <string>

namespace SQLite {
class Database;
}

namespace Engine {

class Settings {
 public:
  // Opens (creating, owner-only) "settings.db" under `directory`. Until Open is called the
  // store opens itself in Application::persistentDataPath() on first use.
  static void Open(const std::string& directory);
  static void Close();
  static bool IsOpen();

  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetString(const std::string& key, const std::string& value);
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();

  // The file in use (empty when closed).
  static std::string Path();
};

}  // namespace Engine
