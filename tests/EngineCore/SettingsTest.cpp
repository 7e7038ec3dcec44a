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
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Settings::Open(persistent.str());
    for (int i = 2;; ++i) Settings::SetInt("counter", i);  // killed somewhere in here
  }
  usleep(100 * 1000);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  Settings::Open(persistent.str());
  EXPECT_GE(Settings::GetInt("counter", -1), 1);
  Settings::SetInt("counter", 0);  // and the store is still writable
  EXPECT_EQ(Settings::GetInt("counter", -1), 0);
}

}  // namespace
