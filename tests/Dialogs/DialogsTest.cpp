// The launch's confirm dialog and update prompt, built from the sample game's launch UI
// package, with their texts from a real language table.
#include <gmock/gmock.h>

#include "Engine/Core/Application.h"
#include "Engine/UI/UI.h"
#include "T7Framework/ForScript/LuaManager.h"
#include "T7Framework/Network/PHP/PHP_NoticeVersion.h"
#include "T7Framework/launch/ConfirmDialog.h"
#include "T7Framework/launch/UpdatePrompt.h"
#include "tests/support/LanguageFixture.h"

using namespace T7Framework;
using ::testing::HasSubstr;

namespace {

// Gives each dialog test the sample's UI package, a small English table with the captions, and a
// notice text. Tests that need a missing or broken package set the directories again.
class DialogsTest : public t7test::LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    // The second folder is the one the UI package is found in; the persistent folder stands in for
    // the others.
    Engine::Application::SetDirectories(persistent.str(), (t7test::SourceDir() / "samples/demo/packaged").string(),
                                        persistent.str());
    // The expected captions in the tests below come from these rows, so a changed text here has to
    // be changed there too.
    Downloaded("en", {{"en",
                       {{"common_btn_cancel", "Cancel"},
                        {"common_btn_confirm", "OK"},
                        {"txt_tips_j", "You can update later"},
                        {"notice_title_btn4", "Later"},
                        {"notice_title_btn3", "Store"},
                        {"notice_title_updatereward", "Update for a reward"},
                        {"notice_title_tipsupdate", "New version"}}}});
    // The update prompt shows this static text as its content; it is set directly, without a
    // query.
    Network::PHP::PHP_NoticeVersion::Content = "Version 2 is out";
  }
  void TearDown() override {
    LanguageTest::TearDown();
  }

  // Opening an address is observed through its log line, so the count covers what has been logged
  // in this test.
  int OpenedUrls() const { return CountLogs(Engine::LogType::Log, "open url: "); }
};

// ---- CommonComfirm ----

TEST_F(DialogsTest, ConfirmShowsTextsPagesAndDefaultCaptions) {
  int right = 0;
  // The numbers 2 and 0 select the pages of `sizeCtrl` and `btnNumCtrl`. No captions are passed,
  // so the buttons take theirs from the language table.
  CommonComfirm::Open("Tips", "Download 12.50MB?", 2, 0, nullptr, [&] { ++right; });
  auto& d = *CommonComfirm::instance;
  ASSERT_TRUE(d.isShowing());
  EXPECT_EQ(d.labelTitle->title(), "Tips");
  EXPECT_EQ(d.txtContent->text(), "Download 12.50MB?");
  EXPECT_EQ(d.sizeCtrl->selectedIndex(), 2);
  EXPECT_EQ(d.btnNumCtrl->selectedIndex(), 0);
  EXPECT_EQ(d.maskClickCtrl->selectedIndex(), 1);
  EXPECT_EQ(d.btnLeft->title(), "Cancel");
  EXPECT_EQ(d.btnRight->title(), "OK");

  d.btnRight->FireClick();
  EXPECT_FALSE(d.isShowing());
  EXPECT_EQ(right, 1);
  d.btnRight->FireClick();  // hidden: its handlers are gone
  EXPECT_EQ(right, 1);
}

// The left button has no action: pressing it must close the dialog and must not fall through to
// the right button's action.
TEST_F(DialogsTest, ConfirmButtonWithoutActionOnlyCloses) {
  int right = 0;
  CommonComfirm::Open("t", "c", 1, 1, nullptr, [&] { ++right; }, "No", "Yes");
  auto& d = *CommonComfirm::instance;
  EXPECT_EQ(d.btnLeft->title(), "No");
  EXPECT_EQ(d.btnRight->title(), "Yes");
  d.btnLeft->FireClick();
  EXPECT_FALSE(d.isShowing());
  EXPECT_EQ(right, 0);
}

TEST_F(DialogsTest, ConfirmIsReusedAndEachOpenReplacesWhatIsShown) {
  std::vector<std::string> ran;
  CommonComfirm::Open("first", "one", 1, 0, nullptr, [&] { ran.push_back("first"); }, "", "Go");
  // A raw pointer is enough here: it serves to show that the next Open reuses the same object,
  // which `instance` keeps alive.
  auto* dialog = CommonComfirm::instance.get();
  // Opened again while on screen: the second texts and action replace the first.
  CommonComfirm::Open("second", "two", 2, 1, [&] { ran.push_back("second-left"); }, [&] { ran.push_back("second"); });
  EXPECT_EQ(CommonComfirm::instance.get(), dialog);
  EXPECT_EQ(dialog->labelTitle->title(), "second");
  EXPECT_EQ(dialog->txtContent->text(), "two");
  EXPECT_EQ(dialog->btnRight->title(), "OK");  // the caption of the first Open does not stick
  EXPECT_EQ(dialog->sizeCtrl->selectedIndex(), 2);
  // One handler per button after two Opens shows that handlers are replaced and not added up;
  // otherwise one click would run the first action as well.
  EXPECT_EQ(dialog->btnLeft->onClick.count(), 1u);
  EXPECT_EQ(dialog->btnRight->onClick.count(), 1u);
  dialog->btnRight->FireClick();
  EXPECT_THAT(ran, ::testing::ElementsAre("second"));

  // An action that opens the dialog again leaves the new one on screen.
  CommonComfirm::Open("a", "b", 1, 0, nullptr, [&] {
    CommonComfirm::Open("again", "c", 1, 0, nullptr, [&] { ran.push_back("again"); });
  });
  dialog->btnRight->FireClick();
  ASSERT_TRUE(dialog->isShowing());
  EXPECT_EQ(dialog->labelTitle->title(), "again");
  dialog->btnRight->FireClick();
  EXPECT_THAT(ran, ::testing::ElementsAre("second", "again"));
  // Closing only hides the confirm dialog, which is what allows the next Open to use it again.
  EXPECT_FALSE(dialog->isDisposed());
}

TEST_F(DialogsTest, ConfirmCloseAndBadPages) {
  // Closing before the first Open must be harmless and must not create the dialog as a side
  // effect.
  CommonComfirm::Close();  // never opened
  EXPECT_EQ(CommonComfirm::instance, nullptr);

  CommonComfirm::Open("t", "c", 1, 0, nullptr, nullptr);
  CommonComfirm::Close();
  // `instance` is still set after Close, unlike that of the update prompt, which is cleared when
  // it closes.
  EXPECT_FALSE(CommonComfirm::instance->isShowing());
  CommonComfirm::Close();  // already hidden

  // Page 7 does not exist in the package, and the error reaches the caller of Open.
  EXPECT_THROW(CommonComfirm::Open("t", "c", 7, 0, nullptr, nullptr), std::out_of_range);
}

TEST_F(DialogsTest, ConfirmHideAnimationRunsBeforeRemoval) {
  CommonComfirm::Open("t", "c", 1, 0, nullptr, nullptr);
  auto& d = *CommonComfirm::instance;
  // With a duration set, Close first puts the dialog into the hiding state, and the frames run
  // below let the animation finish and the removal happen.
  d.hideAnimationDuration = 0.2;
  CommonComfirm::Close();
  EXPECT_TRUE(d.isHiding());
  Frames(30);
  EXPECT_FALSE(d.isShowing());

  // Reopened while fading out: it stays, showing the new texts.
  CommonComfirm::Open("t", "c", 1, 0, nullptr, nullptr);
  CommonComfirm::Close();
  CommonComfirm::Open("back", "c", 1, 0, nullptr, nullptr);
  // Runs as many frames as completed the earlier fade, so a removal still pending from the Close
  // would have taken effect by now.
  Frames(30);
  EXPECT_TRUE(d.isShowing());
  EXPECT_EQ(d.labelTitle->title(), "back");
  EXPECT_EQ(d.btnRight->onClick.count(), 1u);
}

// ---- RecommendedUpdate ----

TEST_F(DialogsTest, ForcedUpdateOnlyOffersTheStore) {
  int closes = 0;
  // False makes the update mandatory: page 0, no visible Later button and an empty close tip.
  RecommendedUpdate::Open(false, [&](bool) { ++closes; });
  auto& p = *RecommendedUpdate::instance;
  EXPECT_EQ(p.ctrlType->selectedIndex(), 0);
  EXPECT_FALSE(p.btnLater->visible());
  EXPECT_EQ(p.txtCloseTip->text(), "");
  EXPECT_EQ(p.labTitle->text(), "New version");
  EXPECT_EQ(p.btnGoto->title(), "Store");
  EXPECT_EQ(p.btnLater->title(), "Later");
  EXPECT_EQ(p.txtTips->text(), "Update for a reward");
  EXPECT_EQ(p.txtContent->text(), "Version 2 is out");

  // `FireClick` reaches the button although it is invisible, which shows that Later is without
  // effect here and not merely hidden.
  p.btnLater->FireClick();
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(p.isShowing());

  // Pressed twice to show that the prompt stays open and usable after sending the player to the
  // store: each click logs one address.
  p.btnGoto->FireClick();
  p.btnGoto->FireClick();
  EXPECT_EQ(OpenedUrls(), 2);
  EXPECT_TRUE(p.isShowing());
  EXPECT_EQ(RecommendedUpdate::instance.get(), &p);
}

TEST_F(DialogsTest, RecommendedUpdateCanBeDismissed) {
  std::vector<bool> closes;
  RecommendedUpdate::Open(true, [&](bool v) { closes.push_back(v); });
  // Holds a second reference, because dismissing clears `instance` and the disposed object is
  // still examined below.
  std::shared_ptr<RecommendedUpdate> p = RecommendedUpdate::instance;
  EXPECT_EQ(p->ctrlType->selectedIndex(), 1);
  EXPECT_TRUE(p->btnLater->visible());
  EXPECT_EQ(p->txtCloseTip->text(), "You can update later");

  p->btnLater->FireClick();
  // The handler runs once and is given false when the player picks Later.
  EXPECT_THAT(closes, ::testing::ElementsAre(false));
  EXPECT_EQ(RecommendedUpdate::instance, nullptr);
  EXPECT_TRUE(p->isDisposed());
  EXPECT_FALSE(p->isShowing());
  EXPECT_TRUE(Engine::UI::Root::Instance().windows().empty());

  RecommendedUpdate::Close();  // nothing left to close
  RecommendedUpdate::Open(true, nullptr);
  // `p` still keeps the old prompt alive, so the new one cannot have been given the same address
  // and the comparison is meaningful.
  EXPECT_NE(RecommendedUpdate::instance, p);
  RecommendedUpdate::instance->btnLater->FireClick();  // no handler to tell
  EXPECT_EQ(RecommendedUpdate::instance, nullptr);
}

TEST_F(DialogsTest, MissingPackageIsNamed) {
  // Points every directory at the persistent folder, which holds no UI package, so the error must
  // name the path that was looked for.
  Engine::Application::SetDirectories(persistent.str(), persistent.str(), persistent.str());
  try {
    CommonComfirm::Open("t", "c", 1, 0, nullptr, nullptr);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("Loading/ui/EntranceLoading"));
  }
}

TEST_F(DialogsTest, PackageWithoutAPartIsNamed) {
  t7test::TempDir pkg;
  // The package and the component exist, but the component has only `btnLater`. Opening therefore
  // gets as far as looking up its parts, and the message must name the missing one.
  pkg.Write("Loading/ui/EntranceLoading.json", R"({"name": "EntranceLoading", "id": "entl", "components": {
      "RecommendedUpdate": {"size": [100, 100], "controllers": [{"name": "ctrType", "pages": ["a", "b"]}],
                            "children": [{"type": "label", "name": "btnLater"}]}}})");
  Engine::Application::SetDirectories(persistent.str(), pkg.str(), persistent.str());
  try {
    RecommendedUpdate::Open(true, nullptr);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("no label \"btnGoto\""));
  }
}

// ---- from the scripts ----

class DialogsLuaTest : public DialogsTest {
 protected:
  // The script environment is started after the directories and the language table are in place.
  void SetUp() override {
    DialogsTest::SetUp();
    ForScript::LuaManager::Instance().Init();
  }
  // The order matters: the dialogs release their script functions first, then the count of live
  // references must be 0, and only then is the environment disposed. A count above 0 means that
  // something on the C++ side still holds a script function.
  void TearDown() override {
    DialogsTest::TearDown();  // the dialogs let go of their script actions
    EXPECT_EQ(ForScript::LuaManager::Instance().Env->LiveRefs(), 0);
    ForScript::LuaManager::Instance().Dispose();
  }
  void Run(const std::string& text) { ForScript::LuaManager::Instance().Env->Run(text, "test"); }
  template <class R>
  R Eval(const std::string& text) {
    return ForScript::LuaManager::Instance().Env->Eval<R>(text, "test");
  }
};

TEST_F(DialogsLuaTest, ScriptActionsRunAndTheirErrorsAreLogged) {
  // The left caption is nil and falls back to the language table, while the right one is given as
  // 'Quit'.
  Run(R"(
    pressed = {}
    T7Framework.CommonComfirm.Open('Tips', 'Quit?', 1, 1,
      function() error('left failed') end,
      function() pressed[#pressed + 1] = 'right' end, nil, 'Quit'))");
  auto& d = *CommonComfirm::instance;
  EXPECT_EQ(d.btnLeft->title(), "Cancel");
  EXPECT_EQ(d.btnRight->title(), "Quit");
  d.btnRight->FireClick();
  EXPECT_EQ(Eval<std::string>("return table.concat(pressed, ',')"), "right");

  Run("T7Framework.CommonComfirm.Open('Tips', 'Again?', 1, 1, function() error('left failed') end, nil)");
  // The script error must not escape from the click into the engine; it is logged as an exception,
  // and the dialog closes all the same.
  EXPECT_NO_THROW(d.btnLeft->FireClick());
  EXPECT_TRUE(Logged(Engine::LogType::Exception, "left failed"));
  EXPECT_FALSE(d.isShowing());
  Run("T7Framework.CommonComfirm.Close()");
}

TEST_F(DialogsLuaTest, UpdatePromptFromScripts) {
  // The script's function stores its argument in a global, which is how the test reads back what
  // the prompt passed.
  Run("later = nil; T7Framework.RecommendedUpdate.Open(true, function(v) later = v end)");
  RecommendedUpdate::instance->btnLater->FireClick();
  EXPECT_FALSE(Eval<bool>("return later"));
  EXPECT_EQ(RecommendedUpdate::instance, nullptr);
  // A nil handler is accepted from scripts, and a mandatory prompt can still be closed by code
  // though the player cannot dismiss it.
  Run("T7Framework.RecommendedUpdate.Open(false, nil); T7Framework.RecommendedUpdate.Close()");
  EXPECT_EQ(RecommendedUpdate::instance, nullptr);
}

}  // namespace
