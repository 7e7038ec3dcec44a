/*
 * Keeps typed values in one SQLite table behind a single process-wide store guarded by a mutex.
 * Writers go through Put and readers through Get, and both reach the database through Db, which
 * opens it on demand. Close, IsOpen, Path and Save work on the store as it stands and never open
 * it.
 */
#include "Engine/Storage/Settings.h"

#include "Engine/Core/ProcessState.h"
#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "Engine/Core/Application.h"

namespace Engine {
namespace {

// Values keep their type: a text read as an integer gives the default, as the stores that
// scripts are written against do.
enum Kind { kText = 0, kInt = 1, kFloat = 2 };

struct Store {
  std::recursive_mutex mutex;
  std::unique_ptr<SQLite::Database> db;
  std::string path;
};

Store& S() {
  static Store s;
  return s;
}

void OpenLocked(Store& s, const std::string& directory) {
  if (directory.empty()) throw std::runtime_error("settings: no persistent data directory set");
  std::filesystem::create_directories(directory);
  std::string path = (std::filesystem::path(directory) / "settings.db").string();
  // Create the file owner-only before SQLite opens it, so it never exists with wider rights.
  int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("settings: cannot create " + path);
  ::fchmod(fd, 0600);
  ::close(fd);
  auto db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  db->exec("PRAGMA journal_mode=WAL");
  db->exec("PRAGMA synchronous=NORMAL");
  // The value column has no declared type, so SQLite applies no conversion to it: text "12" stays
  // text, and kind records which reader may have it.
  db->exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
  s.db = std::move(db);
  s.path = path;
}

// After Close or a failed Open, the next access lands here and uses the application's directory,
// not the one last given to Open.
SQLite::Database& Db(Store& s) {
  if (!s.db) OpenLocked(s, Application::persistentDataPath());
  return *s.db;
}

template <class T>
void Put(const std::string& key, Kind kind, const T& value) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  // A second write to a key replaces both kind and value: SetInt after SetString leaves an
  // integer, and GetString then gives its default.
  SQLite::Statement st(Db(s), "INSERT INTO settings(key, kind, value) VALUES(?, ?, ?) "
                              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  st.bind(1, key);
  st.bind(2, static_cast<int>(kind));
  st.bind(3, value);
  st.exec();
}

// Empty when the key is missing or holds another kind. The reader must return an owned value,
// since the column belongs to a statement that ends with this call.
template <class Fn>
auto Get(const std::string& key, Kind kind, Fn read) -> std::optional<decltype(read(std::declval<SQLite::Column>()))> {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  SQLite::Statement st(Db(s), "SELECT kind, value FROM settings WHERE key = ?");
  st.bind(1, key);
  if (!st.executeStep()) return std::nullopt;
  if (st.getColumn(0).getInt() != kind) return std::nullopt;
  return read(st.getColumn(1));
}

}  // namespace

void Settings::Open(const std::string& directory) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.db.reset();
  s.path.clear();
  OpenLocked(s, directory);
}

void Settings::Close() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.db.reset();
  s.path.clear();
}

bool Settings::IsOpen() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.db != nullptr;
}

std::string Settings::Path() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.path;
}

std::string Settings::GetString(const std::string& key, const std::string& defaultValue) {
  return Get(key, kText, [](const SQLite::Column& c) { return c.getString(); }).value_or(defaultValue);
}
int Settings::GetInt(const std::string& key, int defaultValue) {
  return Get(key, kInt, [](const SQLite::Column& c) { return c.getInt(); }).value_or(defaultValue);
}
float Settings::GetFloat(const std::string& key, float defaultValue) {
  return Get(key, kFloat, [](const SQLite::Column& c) { return static_cast<float>(c.getDouble()); })
      .value_or(defaultValue);
}

void Settings::SetString(const std::string& key, const std::string& value) { Put(key, kText, value); }
void Settings::SetInt(const std::string& key, int value) { Put(key, kInt, value); }
void Settings::SetFloat(const std::string& key, float value) { Put(key, kFloat, static_cast<double>(value)); }

// True for a key of any kind, so it can be true while GetInt still gives its default.
bool Settings::HasKey(const std::string& key) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  SQLite::Statement st(Db(s), "SELECT 1 FROM settings WHERE key = ?");
  st.bind(1, key);
  return st.executeStep();
}

void Settings::DeleteKey(const std::string& key) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  SQLite::Statement st(Db(s), "DELETE FROM settings WHERE key = ?");
  st.bind(1, key);
  st.exec();
}

void Settings::DeleteAll() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  Db(s).exec("DELETE FROM settings");
}

void Settings::Save() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  // A passive checkpoint copies what it can from the journal into the main file without waiting
  // for other connections.
  if (s.db) s.db->exec("PRAGMA wal_checkpoint(PASSIVE)");
}

namespace {
// The store is reopened from the persistent directory on next use.
const ProcessStateReset g_reset{"Settings", ResetStage::EngineObjects, &Settings::Close};
}  // namespace

}  // namespace Engine
