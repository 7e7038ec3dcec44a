// The protocol traffic overlay, headless: switching it on, the counters, "Clear", the
// fold button, and the contents of an entry formatted once when first opened.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BRXGame/DebugProtocolsUI.h"
#include "BRXGame/ProtocolsListener.h"
#include "Engine/Core/ProcessState.h"
#include "Engine/DebugGui/Gui.h"
#include "Engine/DebugGui/Input.h"
#include "Engine/Lua/Env.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine::DebugGui;
using BRXGame::DebugProtocolsUI;
using BRXGame::ProtocolsListener;
using T7Framework::ForScript::LuaManager;

// Drives the overlay through recorded GUI passes and queued input instead of a window. Messages
// enter through Watch, frames are run to draw them, and the tests then read the widgets of the
// last pass. The flag, the list and the view hook are static, so TearDown resets them for the next
// test.
class ProtocolsViewTest : public t7test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    env = std::make_shared<Engine::Lua::Env>();
    LuaManager::Instance().Env = env;
    LuaManager::protocolList.clear();
    // Every message by name, held weakly: gone once nothing else holds it.
    env->Run("messages = setmetatable({}, {__mode = 'v'})", "setup");
  }
  void TearDown() override {
    Engine::ResetProcessState({"Scene"});
    ProtocolsListener::enabled = false;
    LuaManager::protocolViewEnabled = nullptr;
    LuaManager::protocolList.clear();
    LuaManager::Instance().Env.reset();
    env->Dispose();
    EngineTest::TearDown();
  }

  // A message as the scripts record it: a table whose class names its type.
  void Watch(const std::string& name, int sid = 7) {
    // The message is a Lua local that is also entered in the weak table, so once this chunk
    // returns only the handle t and whatever Watch stores keep it alive. A strong global here
    // would make MessageAlive report true for good.
    auto t = env->Eval<Engine::Lua::Table>("local m = {class = {__cname = '" + name +
                                               "'}, account = 'ann', level = 3, items = {10, 20}} messages['" + name +
                                               "'] = m return m",
                                           "msg");
    LuaManager::Instance().Watch(sid, t);
  }
  // Whether the scripts' table of a message still exists after a full collection.
  bool MessageAlive(const std::string& name) {
    // A weak entry disappears only when the collector runs, so a full collection has to come
    // before the lookup.
    env->FullGc();
    return env->Eval<bool>("return messages['" + name + "'] ~= nil", "alive");
  }
  // Searches the pass already drawn, so a change shows up here only after another frame has run.
  // The result is null when no widget matches.
  const WidgetRecord* Find(WidgetKind kind, const std::string& text) {
    return Gui::LastPass().Find(kind, text);
  }
  // Aims at the centre of the widget as last drawn, then presses and releases in separate frames
  // so that the GUI sees both edges. The second frame after the release lets the pass that callers
  // read reflect the click. The assertion leaves only this helper when the widget is missing; the
  // calling test goes on.
  void Click(WidgetKind kind, const std::string& text) {
    auto* w = Find(kind, text);
    ASSERT_NE(w, nullptr) << text;
    Engine::Input::QueueMove(w->rect.center().x, w->rect.center().y);
    Engine::Input::QueueButton(0, true);
    Frames(1);
    Engine::Input::QueueButton(0, false);
    Frames(2);
  }
  // Null stands for none as well as for more than one, so a non-null result proves that exactly
  // one overlay exists in the active scene.
  DebugProtocolsUI* Overlay() {
    auto all = Engine::Scene::Active().FindObjectsOfType<DebugProtocolsUI>();
    return all.size() == 1 ? all[0] : nullptr;
  }

  std::shared_ptr<Engine::Lua::Env> env;
};

TEST_F(ProtocolsViewTest, EnableMakesOneOverlayAndRecordingFollowsTheFlag) {
  // Nothing has been enabled yet, so this message must be dropped, not kept for later.
  Watch("R_001_002_Login");
  EXPECT_TRUE(LuaManager::protocolList.empty()) << "off by default";

  env->Run("BRXGame.ProtocolsListener.Enable() BRXGame.ProtocolsListener.Enable()", "test");
  EXPECT_TRUE(env->Eval<bool>("return BRXGame.ProtocolsListener.enabled", "test"));
  ASSERT_NE(Overlay(), nullptr);

  // Scripts pause recording by writing the flag; switching on again keeps the one overlay.
  env->Run("BRXGame.ProtocolsListener.enabled = false", "test");
  Watch("R_001_002_Login");
  EXPECT_TRUE(LuaManager::protocolList.empty());
  ProtocolsListener::Enable();
  EXPECT_NE(Overlay(), nullptr);
  Watch("R_001_002_Login");
  EXPECT_EQ(LuaManager::protocolList.size(), 1u);

  // It survives a scene change.
  Engine::Scene::LoadScene("next");
  Frames(1);
  EXPECT_NE(Overlay(), nullptr);
}

// The error has to reach Lua as one that pcall can catch. A string and a number stand in for the
// class table; the chunk returns the error text, or 'no error' if the call went through, which
// fails the search below.
TEST_F(ProtocolsViewTest, AWatchedMessageWhoseClassIsNoTableIsACatchableError) {
  env->Run("BRXGame.ProtocolsListener.Enable()", "test");
  for (const char* cls : {"'x'", "5"}) {
    auto reason = env->Eval<std::string>(
        std::string("local ok, e = pcall(function() T7Framework.ForScript.LuaManager.Instance:Watch(1, {class = ") +
            cls + "}) end)\nreturn ok and 'no error' or e",
        "test");
    EXPECT_NE(reason.find("bad field 'class' (table expected, got "), std::string::npos) << reason;
  }
  // The rejected messages must leave no half-made entry behind, and a well-formed one must still
  // be recorded afterwards.
  EXPECT_TRUE(LuaManager::protocolList.empty());
  Watch("R_001_002_Login");
  EXPECT_EQ(LuaManager::protocolList.size(), 1u);
}

// The name's prefix decides the counter: the one R_ message counts as sent, while the A_ and N_
// messages both count as received, giving 1 and 2.
TEST_F(ProtocolsViewTest, CountsAndClear) {
  ProtocolsListener::Enable();
  Watch("R_001_002_Login");
  Watch("A_001_002_LoginAck");
  Watch("N_002_009_Notice");
  Frames(1);
  EXPECT_NE(Find(WidgetKind::Label, "SendNum:1"), nullptr);
  EXPECT_NE(Find(WidgetKind::Label, "RecvNum:2"), nullptr);
  EXPECT_EQ(Find(WidgetKind::Label, "Time"), nullptr) << "folded at first";

  Click(WidgetKind::Button, "[+]");
  EXPECT_NE(Find(WidgetKind::Button, "[-]"), nullptr);
  EXPECT_NE(Find(WidgetKind::Label, "MainID"), nullptr);
  // One toggle is drawn for each recorded entry, so three messages give three.
  EXPECT_EQ(Gui::LastPass().FindAll(WidgetKind::Toggle).size(), 3u);

  Click(WidgetKind::Button, "Clear");
  EXPECT_NE(Find(WidgetKind::Label, "SendNum:0"), nullptr);
  EXPECT_NE(Find(WidgetKind::Label, "RecvNum:0"), nullptr);
  EXPECT_TRUE(Gui::LastPass().FindAll(WidgetKind::Toggle).empty());
  EXPECT_TRUE(LuaManager::protocolList.empty());

  // Clearing leaves the list unfolded, which is why the button still reads [-] and this click
  // folds it.
  Click(WidgetKind::Button, "[-]");
  EXPECT_EQ(Find(WidgetKind::Label, "MainID"), nullptr);
}

TEST_F(ProtocolsViewTest, EntriesNewestFirstAndContentsFormattedOnce) {
  ProtocolsListener::Enable();
  Watch("R_001_002_Login", 3);
  Watch("A_001_002_LoginAck", 4);
  Frames(1);
  Click(WidgetKind::Button, "[+]");
  auto* older = Find(WidgetKind::Toggle, "R_001_002_Login");
  auto* newer = Find(WidgetKind::Toggle, "A_001_002_LoginAck");
  ASSERT_TRUE(older && newer);
  // A smaller y is higher up, so the message recorded last is listed above the earlier one.
  EXPECT_LT(newer->rect.y, older->rect.y);
  EXPECT_NE(Find(WidgetKind::Label, "001"), nullptr);
  EXPECT_NE(Find(WidgetKind::Label, "002"), nullptr);
  // This is the sid given to Watch for the second message; 001 and 002 above come from the middle
  // parts of the names.
  EXPECT_NE(Find(WidgetKind::Label, "4"), nullptr);

  auto* view = Overlay();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->translations(), 0) << "nothing formatted before it is opened";
  Click(WidgetKind::Toggle, "A_001_002_LoginAck");
  auto areas = Gui::LastPass().FindAll(WidgetKind::TextArea);
  ASSERT_EQ(areas.size(), 1u);
  // Copied because the areas are fetched again after later clicks, and the text is compared with
  // this first result at the end.
  std::string shown = areas[0]->text;
  // A search that may only match at position 0 makes this a test of the prefix.
  EXPECT_EQ(shown.rfind("A_001_002_LoginAck = {\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("account : ann"), std::string::npos) << shown;
  EXPECT_EQ(shown.back(), '}');
  EXPECT_EQ(view->translations(), 1);
  // Formatting replaces the table with text, so the overlay's entry must drop its handle or the
  // Lua message would stay alive as long as the entry does.
  EXPECT_FALSE(view->protocols.back()->table.Valid()) << "the table is let go once formatted";
  // Nothing else holds it either: the recorded list keeps only the summary.
  EXPECT_FALSE(MessageAlive("A_001_002_LoginAck"));
  EXPECT_TRUE(MessageAlive("R_001_002_Login")) << "an entry not yet opened keeps its message";
  ASSERT_EQ(LuaManager::protocolList.size(), 2u);
  EXPECT_EQ(LuaManager::protocolList.back().protocolName, "A_001_002_LoginAck");

  // The first click closes the entry and the next reopens it. Its table is gone by then, so the
  // same text with the count still at 1 shows that the stored text is reused.
  Click(WidgetKind::Toggle, "A_001_002_LoginAck");
  EXPECT_TRUE(Gui::LastPass().FindAll(WidgetKind::TextArea).empty());
  Click(WidgetKind::Toggle, "A_001_002_LoginAck");
  areas = Gui::LastPass().FindAll(WidgetKind::TextArea);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0]->text, shown);
  EXPECT_EQ(view->translations(), 1);
}

}  // namespace
