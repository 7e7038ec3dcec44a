/*
 * Checks that named reset handlers, registered by static objects, run stage by stage, and that a
 * request holding an unknown name is refused as a whole. The handlers append to one shared list,
 * so its contents show which of them ran and in what order; each test clears it before it triggers
 * a reset.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/Core/ProcessState.h"

namespace {

std::vector<std::string> g_ran;

// Registered out of stage order, as translation units may come in any order.
const Engine::ProcessStateReset g_core{"test.core", Engine::ResetStage::Core, [] { g_ran.push_back("core"); }};
const Engine::ProcessStateReset g_work{"test.work", Engine::ResetStage::Work, [] { g_ran.push_back("work"); }};
const Engine::ProcessStateReset g_service{"test.service", Engine::ResetStage::Services,
                                          [] { g_ran.push_back("service"); }};

TEST(ProcessState, ResetsRunStageByStageWhateverTheRegistrationOrder) {
  g_ran.clear();
  Engine::ResetProcessState({"test.core", "test.service", "test.work"});
  EXPECT_EQ(g_ran, (std::vector<std::string>{"work", "service", "core"}));

  g_ran.clear();
  Engine::ResetProcessState({"test.service"});
  EXPECT_EQ(g_ran, std::vector<std::string>{"service"});

  g_ran.clear();
  Engine::ResetProcessState();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"work", "service", "core"}));
}

TEST(ProcessState, AnUnknownNameResetsNothingAndListsTheRegisteredOnes) {
  g_ran.clear();
  try {
    // The known name comes first, so running handlers while names are still being checked would
    // leave "work" in g_ran.
    Engine::ResetProcessState({"test.work", "test.missing"});
    FAIL() << "an unknown name was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("\"test.missing\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("test.work"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(g_ran.empty());
}

}  // namespace
