#include <gtest/gtest.h>

#include <stdexcept>

#include "T7Framework/Utils/EngineUtils.h"
#include "T7Framework/Utils/RegexUtility.h"
#include "T7Framework/Utils/SerializablePropDictionary.h"

using namespace T7Framework::Utils;

namespace {

TEST(RegexUtility, GetColorsInUBB) {
  using V = std::vector<std::string>;
  EXPECT_EQ(RegexUtility::GetColorsInUBB("[color=#FF0000]red[/color] and [color=#00ff00]green[/color]"),
            (V{"#FF0000", "#00ff00"}));
  EXPECT_EQ(RegexUtility::GetColorsInUBB("##abc #g #12Z"), (V{"#abc", "#12"}));
  EXPECT_EQ(RegexUtility::GetColorsInUBB(""), V{});
  EXPECT_EQ(RegexUtility::GetColorsInUBB("no colours"), V{});
}

TEST(RegexUtility, IsSpecialChar) {
  for (const char* special : {"a b", " ", "name_1", "x-y", "[", "a.b", "q?", "a'b", "a\"b", "{}", "`",
                              "\xC3\x97",        // ×
                              "\xEF\xBC\x81",    // ！
                              "\xE3\x80\x82",    // 。
                              "\xE2\x80\x9C",    // “
                              "\xE2\x80\xA6",    // …
                              "\xEF\xBF\xA5"})   // ￥
    EXPECT_TRUE(RegexUtility::IsSpecialChar(special)) << special;
  for (const char* plain : {"", "abcXYZ019", "\xE4\xBD\xA0\xE5\xA5\xBD", "\xD0\xAF", "a\\b", "a|b", "\xC3\xA9"})
    EXPECT_FALSE(RegexUtility::IsSpecialChar(plain)) << plain;
}

TEST(EngineUtils, IsNullAndReplace) {
  EXPECT_TRUE(EngineUtils::IsNull(std::monostate{}));
  EXPECT_TRUE(EngineUtils::IsNull(std::string("null")));
  EXPECT_TRUE(EngineUtils::IsNull(std::string("Null")));
  EXPECT_FALSE(EngineUtils::IsNull(std::string("NULL")));
  EXPECT_FALSE(EngineUtils::IsNull(std::string("")));
  EXPECT_FALSE(EngineUtils::IsNull(std::int64_t{0}));
  EXPECT_FALSE(EngineUtils::IsNull(false));

  EXPECT_TRUE(EngineUtils::IsObjNull(nullptr));
  Engine::Object live;
  EXPECT_FALSE(EngineUtils::IsObjNull(&live));

  EXPECT_EQ(EngineUtils::Replace("a.b.c", ".", "::"), "a::b::c");
  EXPECT_EQ(EngineUtils::Replace("aaa", "aa", "b"), "ba");
  EXPECT_EQ(EngineUtils::Replace("abc", "x", "y"), "abc");
  EXPECT_EQ(EngineUtils::Replace("abc", "b", ""), "ac");
  EXPECT_THROW(EngineUtils::Replace("abc", "", "y"), std::invalid_argument);
}

TEST(SerializablePropDictionary, KeepsKeysAndPropertiesInStep) {
  SerializablePropDictionary d;
  Property speed;
  speed.NumberValue = 2.5f;
  d.Add("speed", speed);
  auto name = std::make_shared<Property>();
  name->Type = PropertyValueType::Text;
  name->TextValue = "hero";
  d.Add("name", name);

  ASSERT_EQ(d.Count(), 2);
  auto held = d.Get("speed");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->Key, "speed");
  EXPECT_EQ(held->NumberValue, 2.5f);
  EXPECT_EQ(d["missing"], nullptr);
  EXPECT_EQ(d.Get("name"), name);  // the same property, not a copy

  auto faster = std::make_shared<Property>();
  faster->NumberValue = 4;
  d.Set("speed", faster);  // replaces in place
  auto color = std::make_shared<Property>();
  color->Type = PropertyValueType::Color;
  color->ColorValue = {255, 0, 0, 255};
  d.Set("tint", color);  // adds
  EXPECT_EQ(d.keys, (std::vector<std::string>{"speed", "name", "tint"}));
  EXPECT_EQ(d.Get("speed")->NumberValue, 4.0f);
  EXPECT_EQ(faster->Key, "speed");
  EXPECT_EQ(color->Key, "tint");
  EXPECT_EQ(held->NumberValue, 2.5f);  // a property handed out earlier stays valid

  d.Remove("name");
  d.Remove("absent");
  EXPECT_EQ(d.keys, (std::vector<std::string>{"speed", "tint"}));
  std::vector<std::string> order;
  for (const auto& p : d) order.push_back(p->Key);
  EXPECT_EQ(order, d.keys);

  d.keys.push_back("orphan");  // scripts may write the lists out of step
  EXPECT_EQ(d.Get("orphan"), nullptr);
  d.Remove("orphan");
  EXPECT_EQ(d.Count(), 2);
  EXPECT_THROW(d.Add("x", SerializablePropDictionary::PropertyPtr{}), std::invalid_argument);
  EXPECT_EQ(d.Count(), 2);
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
  EXPECT_TRUE(d.properties.empty());
}

}  // namespace
