// Skeleton data read from JSON, and the animation state's completions and events in frame
// time.
#include <gtest/gtest.h>

#include "Engine/Skeleton/Skeleton.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using namespace Engine::Rig;

namespace {

// The numbers here feed the tests below. "body" starts at y = 2 and is turned 90 degrees, so its
// length of 3 points straight up. "hei" swaps "torso" for "torso_dark", and only "idle" has an
// event, halfway through its second.
const char* kHero = R"({
  "bones": [{"name": "root"}, {"name": "body", "parent": "root", "y": 2, "rotation": 90, "length": 3}],
  "slots": [{"name": "torso", "bone": "body", "attachment": "torso"}],
  "skins": {"default": {"torso": ["torso"]}, "hei": {"torso": ["torso_dark"]}},
  "animations": {"idle": {"duration": 1, "events": [{"time": 0.5, "name": "step"}]},
                 "die": {"duration": 0.5}}
})";

class SkeletonDataTest : public t7test::EngineTest {};

TEST_F(SkeletonDataTest, ReadsBonesSlotsSkinsAndAnimations) {
  auto d = SkeletonData::Parse(kHero, "hero.json");
  ASSERT_EQ(d->bones.size(), 2u);
  // Names in the JSON become indices into the bone list: "root" is bone 0, so the parent of "body"
  // is 0, and the slot on "body" holds 1.
  EXPECT_EQ(d->bones[1].parent, 0);
  EXPECT_EQ(d->slots[0].bone, 1);
  EXPECT_EQ(d->skins.at("hei").at("torso")[0], "torso_dark");
  ASSERT_NE(d->FindAnimation("die"), nullptr);
  EXPECT_FLOAT_EQ(d->FindAnimation("die")->duration, 0.5f);
  EXPECT_EQ(d->FindAnimation("walk"), nullptr);
  EXPECT_FLOAT_EQ(d->Height(), 5);  // origin at 2, tip 3 straight up
  Skeleton s(d);
  EXPECT_TRUE(s.SetSkin("hei"));
  // A skin name the data lacks is refused with false and leaves the current skin in place, so
  // "hei" is still set afterwards.
  EXPECT_FALSE(s.SetSkin("huang"));
  EXPECT_EQ(s.skin(), "hei");
}

// Each case breaks one rule, and the message must hold both the path of the faulty member and the
// document name given to Parse, so that a data author can find the spot.
TEST_F(SkeletonDataTest, DamagedDocumentsNameTheMember) {
  struct Case {
    const char* doc;
    const char* says;
  } cases[] = {
      {"[1]", "(top)"},
      {"{", "not a JSON document"},
      {R"({"bones": [{"name": "a", "parent": "b"}]})", "bones[0].parent"},
      {R"({"bones": [{"name": "a"}, {"name": "a"}]})", "bones[1].name"},
      {R"({"slots": [{"name": "s", "bone": "x"}]})", "slots[0].bone"},
      {R"({"animations": {"a": {"duration": -1}}})", "animations.a.duration"},
      {R"({"animations": {"a": {"duration": 1, "events": [{"time": 2, "name": "e"}]}}})", "events[0].time"},
      {R"({"skins": {"default": {"torso": "x"}}})", "skins.default.torso"},
  };
  for (auto& c : cases) {
    try {
      SkeletonData::Parse(c.doc, "bad.json");
      // Reached only when Parse accepts the document; without it, a check that had vanished would
      // pass unnoticed.
      ADD_FAILURE() << c.doc;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos);
    }
  }
  // The asset wraps the same parser but does not let the exception out: the caller gets null and
  // the log gets an error with the asset's name.
  SkeletonDataAsset asset;
  asset.name = "bad";
  asset.json = "{";
  EXPECT_EQ(asset.GetSkeletonData(), nullptr);
  EXPECT_TRUE(Logged(LogType::Error, "skeleton bad"));
}

TEST_F(SkeletonDataTest, CompletionsAndEventsFireAsTheirTimesAreCrossed) {
  auto d = SkeletonData::Parse(kHero, "hero.json");
  AnimationState state;
  // The two entries sit on separate tracks, so one Update advances both and neither replaces the
  // other.
  auto once = state.SetAnimation(0, *d->FindAnimation("die"), false);
  auto looping = state.SetAnimation(1, *d->FindAnimation("idle"), true);
  int onceDone = 0, loops = 0, steps = 0;
  once->AddComplete(std::make_shared<TrackEntry::Handler>([&](TrackEntry&) { ++onceDone; }));
  looping->AddComplete(std::make_shared<TrackEntry::Handler>([&](TrackEntry&) { ++loops; }));
  looping->AddEvent(std::make_shared<TrackEntry::EventHandler>([&](TrackEntry&, const EventData& e) {
    EXPECT_EQ(e.name, "step");
    ++steps;
  }));
  state.Update(0.4f);
  EXPECT_EQ(onceDone + loops + steps, 0);
  state.Update(0.2f);  // 0.6: the short one ends, the loop passes its event
  EXPECT_EQ(onceDone, 1);
  EXPECT_EQ(steps, 1);
  EXPECT_TRUE(once->IsComplete());
  // The loop moves from 0.6 to 2.6 in one step. It crosses its end at 1 and 2 and its event at 1.5
  // and 2.5, so every crossing has to be counted, not just one per Update: loops is 2 and steps is
  // 1 + 2 = 3.
  state.Update(2.0f);  // 2.6: two more loops, two more events; the short one stays done
  EXPECT_EQ(onceDone, 1);
  EXPECT_EQ(loops, 2);
  EXPECT_EQ(steps, 3);
}

}  // namespace
