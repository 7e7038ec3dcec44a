#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Engine/Storage/Settings.h"
#include "tests/support/EngineFixture.h"

using Engine::Settings;

namespace {

class SettingsTest : public t7test::EngineTest {};

TEST_F(SettingsTest, TypedValuesSurviveAReopen) {
  Settings::SetString("LS_KEY_LANGUAGE_TYPE", "ru");
  Settings::SetInt("PHP.LastArea", 3);
  Settings::SetFloat("volume", 0.25f);
  Settings::SetString("quote'; DROP TABLE settings; --", "still a key");
  Settings::Close();

  Settings::Open(persistent.str());
  EXPECT_EQ(Settings::GetString("LS_KEY_LANGUAGE_TYPE"), "ru");
  EXPECT_EQ(Settings::GetInt("PHP.LastArea", -1), 3);
  EXPECT_FLOAT_EQ(Settings::GetFloat("volume"), 0.25f);
  EXPECT_EQ(Settings::GetString("quote'; DROP TABLE settings; --"), "still a key");
  EXPECT_TRUE(Settings::HasKey("PHP.LastArea"));
}

TEST_F(SettingsTest, DefaultsForMissingKeysAndOtherTypes) {
  EXPECT_EQ(Settings::GetInt("PHP.LastServerId", -1), -1);
  EXPECT_EQ(Settings::GetString("none", "dflt"), "dflt");
  Settings::SetString("n", "12");
  EXPECT_EQ(Settings::GetInt("n", 5), 5);  // a text is not an integer
  Settings::SetInt("n", 12);               // changing the type replaces the value
  EXPECT_EQ(Settings::GetInt("n"), 12);
  Settings::DeleteKey("n");
  EXPECT_FALSE(Settings::HasKey("n"));
  Settings::SetInt("a", 1);
  Settings::DeleteAll();
  EXPECT_FALSE(Settings::HasKey("a"));
}

TEST_F(SettingsTest, FileIsOwnerOnlyInThePersistentDirectory) {
  Settings::SetInt("x", 1);  // opens itself in the persistent directory on first use
  struct stat st {};
  ASSERT_EQ(::stat((persistent / "settings.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Settings::Path(), (persistent / "settings.db").string());
}

TEST_F(SettingsTest, AKilledWriterLeavesTheLastCommittedValue) {
  Settings::SetInt("counter", 1);
  Settings::Close();
  // The child reports every value once its commit has returned; it is killed once it has
  // committed a few, somewhere in the middle of the next.
  int reports[2];
  ASSERT_EQ(::pipe(reports), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(reports[0]);
    Settings::Open(persistent.str());
    for (int i = 2;; ++i) {
      Settings::SetInt("counter", i);
      if (::write(reports[1], &i, sizeof i) != sizeof i) ::_exit(2);
    }
  }
  ::close(reports[1]);
  int last = 1;
  bool endedEarly = false;
  while (last < 20 && !endedEarly) {
    int v = 0;
    endedEarly = ::read(reports[0], &v, sizeof v) != static_cast<ssize_t>(sizeof v);
    if (!endedEarly) last = v;
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  for (int v = 0; ::read(reports[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v);) last = v;
  ::close(reports[0]);
  ASSERT_FALSE(endedEarly) << "the writer ended before it was killed, status " << status;
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;

  Settings::Open(persistent.str());
  // Every reported commit is kept; at most the one in flight at the kill went further.
  const int stored = Settings::GetInt("counter", -1);
  EXPECT_GE(stored, last);
  EXPECT_LE(stored, last + 1);
  Settings::SetInt("counter", 0);  // and the store is still writable
  EXPECT_EQ(Settings::GetInt("counter", -1), 0);
}

}  // namespace
