/*
 * Pins down the results of the CtrlUtilities helpers, mostly with tables of inputs and expected
 * values: distances and angles on the ground, rounding, random draws, JSON numbers, texts by
 * language, quality tables and the shortening of labels. The effect areas are put together here
 * from the ground-plane helpers by InRectangle and InFan. Texts depend on services shared by the
 * whole class, which TextServices installs and removes again, so a language holds only while such
 * an object lives. The tests with random draws and labels create an engine first.
 */
#include "shell/CtrlUtilities.h"

#include "platform/engine/Engine.h"
#include "platform/io/Json.h"
#include "platform/ui/UILabel.h"

#include <gtest/gtest.h>

using ZarnAux::CtrlUtilities;
using zarn::engine::Quaternion;
using zarn::engine::Vector3;

namespace {

TEST(CtrlUtilities, DistancesOnTheGroundAreCutDownToOneDecimal) {
  // 3.05 becomes 30.5 tenths, which floor to 30 and give 3.0. The height of 7 plays no part.
  EXPECT_FLOAT_EQ(CtrlUtilities::DistanceForXZ({0, 0, 0}, {3.05f, 7, 0}), 3.0f);
  EXPECT_FLOAT_EQ(CtrlUtilities::DistanceForXZ({1, 0, 1}, {4, -2, 5}), 5.0f);  // heights ignored
  // The third argument is the number of decimals; the default of one would give 3.4 here.
  EXPECT_FLOAT_EQ(CtrlUtilities::DistanceForXZ({0, 0, 0}, {3.47f, 0, 0}, 2), 3.47f);
  EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(2.98f), 2.9f);
  EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(-0.05f), -0.1f);  // floor, not truncation
  // Decimals past the table of powers are held to its ends instead of reading past it.
  EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(1.2345678f, 9), CtrlUtilities::FormatFloat(1.2345678f, 6));
  // -1 counts as 0 decimals, so 2.5 floors to 2.
  EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(2.5f, -1), 2.0f);
  // Scaling gives 5000 * 10^6 = 5e9, while an int ends at 2147483647, so the scaled value must not
  // pass through an int.
  EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(5000.0f, 6), 5000.0f);  // past what an int holds
}

TEST(CtrlUtilities, AnglesAndTurnsOnTheGround) {
  // Without the heights, (1, 0, 0) and (0, 0, 2) remain, which are perpendicular whatever their
  // lengths.
  EXPECT_FLOAT_EQ(CtrlUtilities::AngleForXZ({1, 5, 0}, {0, -3, 2}), 90.0f);
  // A zero vector has no direction, and the answer is 0 instead of a NaN from dividing by its
  // length.
  EXPECT_FLOAT_EQ(CtrlUtilities::AngleForXZ({0, 5, 0}, {1, 0, 0}), 0.0f);  // nothing left of the first
  // The y part is z1*x2 - x1*z2 = 0*0 - 1*1 = -1. If the heights of 9 were kept, the result would
  // be (9, -1, 9).
  EXPECT_EQ(CtrlUtilities::CrossForXZ({1, 9, 0}, {0, 9, 1}), Vector3(0, -1, 0));
  // From the second point toward the first.
  Quaternion q = CtrlUtilities::LookRotationForXZ({5, 3, 0}, {1, 0, 0});
  EXPECT_TRUE(Vector3::Approximately(q * Vector3::Forward(), Vector3::Right()));
  // Both points share one spot on the ground, which leaves no direction to look in, so the result
  // is no rotation at all.
  EXPECT_EQ(CtrlUtilities::LookRotationForXZ({2, 0, 2}, {2, 4, 2}), Quaternion::Identity());  // height only
}

// The effect areas as the skill code tests them, with origin P, its rotation
// R and a candidate T: built from the ground-plane helpers and the rotations.
bool InRectangle(Vector3 p, Quaternion r, float width, float length, float near, float turn, Vector3 t) {
  // An extra turn about the vertical, on top of the rotation the caster already has.
  Quaternion q = Quaternion::AngleAxis(turn, Vector3::Up());
  Vector3 d = r * q * Vector3::Forward();
  // The middle of the near edge, which may lie some way in front of the origin.
  Vector3 b = p + d * near;
  // The two ends of the near edge; f below is the middle of the far edge.
  Vector3 lc = b + (q * r) * Vector3::Left() * (width / 2);
  Vector3 rc = b + (q * r) * Vector3::Right() * (width / 2);
  Vector3 f = b + d * length;
  // The dot product drops what lies behind the near edge. At each side point and at the far point,
  // an angle of at most 90 degrees between the candidate and b means the candidate is on the inner
  // side. With width 2 and the candidate (1.1, 0, 5), rc is (1, 0, 0), so (0.1, 0, 5) meets (-1,
  // 0, 0) at just over 90 degrees and the candidate is outside.
  return Vector3::Dot(d, t - b) >= 0 && CtrlUtilities::AngleForXZ(t - lc, b - lc) <= 90 &&
         CtrlUtilities::AngleForXZ(t - rc, b - rc) <= 90 && CtrlUtilities::AngleForXZ(t - f, b - f) <= 90;
}

// The angle has no sign, so comparing it with half the opening covers both sides of the axis. An
// inner radius above 0 cuts the fan down to a part of a ring. The distance is already cut to one
// decimal, which lets the outer edge reach almost 0.1 further.
bool InFan(Vector3 p, Quaternion r, float angle, float outer, float inner, Vector3 t) {
  float d = CtrlUtilities::DistanceForXZ(p, t);
  Vector3 axis = r * Vector3::Forward();
  return d >= inner && d <= outer && CtrlUtilities::AngleForXZ(axis, t - p) <= angle / 2;
}

// The candidate is given for a caster at the origin facing +Z; the test moves it for the other
// position.
struct AreaCase {
  const char* name;
  Vector3 candidate;
  bool inside;
};

class Rectangle : public ::testing::TestWithParam<AreaCase> {};

TEST_P(Rectangle, WidthTwoLengthSixFromTheCaster) {
  const AreaCase& c = GetParam();
  // Facing +Z...
  EXPECT_EQ(InRectangle({0, 0, 0}, Quaternion::Identity(), 2, 6, 0, 0, c.candidate), c.inside);
  // ...and the same area turned to face +X from (10, 0, 10): (x, z) -> (10 + z, 10 - x).
  Quaternion facingX = CtrlUtilities::LookRotationForXZ({20, 1, 10}, {10, 0, 10});
  // For example (0.9, 0, 5) becomes (15, 0, 9.1): 5 ahead along +X and 0.9 to the right, which is
  // toward -Z when facing +X. The expected result stays the same.
  Vector3 turned{10 + c.candidate.z, 0, 10 - c.candidate.x};
  EXPECT_EQ(InRectangle({10, 0, 10}, facingX, 2, 6, 0, 0, turned), c.inside);
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(Areas, Rectangle,
                         ::testing::Values(AreaCase{"InsideNearTheEdge", {0.9f, 0, 5}, true},
                                           AreaCase{"PastTheSide", {1.1f, 0, 5}, false},
                                           AreaCase{"PastTheFarEnd", {0, 0, 6.5f}, false},
                                           AreaCase{"Behind", {0, 0, -0.5f}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Candidates stand 4 away at a chosen angle. A fan of 90 degrees reaches 45 to each side, so 40
// and -40 are inside and 50 is not. With an outer radius of 3, even the one straight ahead is too
// far.
TEST(Fan, NinetyDegreesOutToFive) {
  auto at = [](float degrees) { return Quaternion::AngleAxis(degrees, Vector3::Up()) * Vector3::Forward() * 4; };
  EXPECT_TRUE(InFan({0, 0, 0}, Quaternion::Identity(), 90, 5, 0, at(40)));
  EXPECT_TRUE(InFan({0, 0, 0}, Quaternion::Identity(), 90, 5, 0, at(-40)));
  EXPECT_FALSE(InFan({0, 0, 0}, Quaternion::Identity(), 90, 5, 0, at(50)));
  EXPECT_FALSE(InFan({0, 0, 0}, Quaternion::Identity(), 90, 3, 0, at(0)));
  // Circle of radius 3: 3.05 counts as 3.0 and is inside, 3.2 is not.
  EXPECT_LE(CtrlUtilities::DistanceForXZ({0, 0, 0}, {0, 0, 3.05f}), 3.0f);
  EXPECT_GT(CtrlUtilities::DistanceForXZ({0, 0, 0}, {0, 0, 3.2f}), 3.0f);
}

}  // namespace

namespace {

using ZarnAux::LanguageType;

// Texts as "key(arg1,arg2)", in a language the test chooses.
struct TextServices {
  // The services are set for the whole class, and the destructor puts empty ones back, so the
  // object has to be a named variable that lives as long as the texts are being made.
  explicit TextServices(LanguageType language = LanguageType::ZH_CN) {
    ZarnAux::CtrlUtilitiesServices services;
    services.descFormat = [](std::string_view key, const std::vector<std::string>& args) {
      std::string text(key);
      text += "(";
      for (std::size_t i = 0; i < args.size(); ++i) text += (i ? "," : "") + args[i];
      return text + ")";
    };
    services.gameLanguage = [language] { return language; };
    CtrlUtilities::SetServices(std::move(services));
  }
  ~TextServices() { CtrlUtilities::SetServices({}); }
};

struct RoundCase {
  float number;
  int point;
  float floored;
  float rounded;
};

TEST(CtrlUtilitiesNumbers, FloorAndHalfToEvenByDecimals) {
  // The value is scaled, made whole and scaled back. For 0.75 that is 7.5 tenths: floor takes 7,
  // and the tie goes to the even 8. For 0.25 both take 2. For -0.05, -0.5 floors to -1 but rounds
  // to 0. Decimals are held between 0 and 6, so 9 acts as 6 and -3 as 0.
  const RoundCase cases[] = {
      {2.98f, 1, 2.9f, 3.0f},   {-0.05f, 1, -0.1f, 0.0f},  {-0.15f, 1, -0.2f, -0.2f}, {0.25f, 1, 0.2f, 0.2f}, {0.75f, 1, 0.7f, 0.8f},
      {2.5f, 0, 2.0f, 2.0f},    {3.5f, 0, 3.0f, 4.0f},     {-2.5f, 0, -3.0f, -2.0f}, {1.2345f, 3, 1.234f, 1.234f},
      {7.0f, 6, 7.0f, 7.0f},    {2.5f, 9, 2.5f, 2.5f},     {2.5f, -3, 2.0f, 2.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloat(c.number, c.point), c.floored) << c.number << " " << c.point;
    EXPECT_FLOAT_EQ(CtrlUtilities::FormatFloatByRoundMode(c.number, c.point), c.rounded) << c.number << " " << c.point;
  }
}

TEST(CtrlUtilitiesNumbers, AttributeFormats) {
  // Format 1 gives whole numbers with ties away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
  // Formats 2, 3 and 4 keep one, two and three decimals, and the ties shown go down, as 0.125 to
  // 0.12. The formats on either side, 0 and 5, give 0.
  struct Case {
    float value;
    int format;
    float expected;
  } cases[] = {{2.5f, 1, 3.0f},  {-2.5f, 1, -3.0f}, {1.49f, 1, 1.0f}, {0.25f, 2, 0.2f},  {0.125f, 3, 0.12f},
               {0.0625f, 4, 0.062f}, {12.7f, 0, 0.0f}, {12.7f, 5, 0.0f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(CtrlUtilities::FormatAttributesValue(c.value, c.format), c.expected) << c.value << " " << c.format;
}

TEST(CtrlUtilitiesNumbers, ParticleScalesCodesAndArrays) {
  zarn::engine::Engine engine;  // the random draws come from the engine's simulation stream
  // The scale is twice the radius for the smaller values, but 2.0 gives 3.0 and not 4.0.
  const std::pair<float, float> scales[] = {{0.5f, 1.0f}, {0.3f, 0.6f}, {0.9f, 1.8f}, {2.0f, 3.0f}, {0.35f, 0.7f}};
  for (auto [radius, scale] : scales) EXPECT_FLOAT_EQ(CtrlUtilities::GetParticleFxScale(radius), scale) << radius;
  // A packed code is 1000000 plus the color times 1000 plus the effect, so 1012003 holds color 12
  // and effect 3. A small code such as 35 is itself the color and has effect 0, while 1000000
  // already counts as packed and gives color 0.
  EXPECT_EQ(CtrlUtilities::GetColorIdWithCode(1000000 + 12 * 1000 + 3), 12);
  EXPECT_EQ(CtrlUtilities::GetSpecialEffectIdWithCode(1000000 + 12 * 1000 + 3), 3);
  EXPECT_EQ(CtrlUtilities::GetColorIdWithCode(35), 35);
  EXPECT_EQ(CtrlUtilities::GetSpecialEffectIdWithCode(35), 0);
  EXPECT_EQ(CtrlUtilities::GetColorIdWithCode(1000000), 0);
  // Fractions are cut toward zero, and 3e10 is held at the largest int, because converting a float
  // beyond the int range is undefined in C++.
  EXPECT_EQ(CtrlUtilities::ConvertFloatArrayToIntArray({1.9f, -1.9f, 0.0f, 3e10f}),
            (std::vector<int>{1, -1, 0, 2147483647}));
  for (int i = 0; i < 50; ++i) {
    float pm = CtrlUtilities::RandomPOM1();
    EXPECT_TRUE(pm == -1.0f || pm == 1.0f) << pm;
    Vector3 p = CtrlUtilities::GenerateRandomPositionInCircle({10, 2, -4}, 3);
    EXPECT_EQ(p.y, 2.0f);
    // Measured with three decimals, since the default of one would let a point almost 0.1 outside
    // the circle pass.
    EXPECT_LE(CtrlUtilities::DistanceForXZ(p, {10, 0, -4}, 3), 3.0f);
  }
}

TEST(CtrlUtilitiesNumbers, JsonNumbersFromNumbersAndTexts) {
  using zarn::io::Json;
  EXPECT_FLOAT_EQ(CtrlUtilities::ConvertJsondataToFloat(Json(1.5)), 1.5f);
  EXPECT_FLOAT_EQ(CtrlUtilities::ConvertJsondataToFloat(Json(7)), 7.0f);
  // A leading blank is skipped, but the rest of the text has to be a number to its end: "2.5x"
  // below throws instead of giving 2.5. A boolean is refused too.
  EXPECT_FLOAT_EQ(CtrlUtilities::ConvertJsondataToFloat(Json(" 2.25")), 2.25f);
  EXPECT_DOUBLE_EQ(CtrlUtilities::ConvertJsondataToDouble(Json("-0.1")), -0.1);
  EXPECT_THROW((void)CtrlUtilities::ConvertJsondataToFloat(Json("2.5x")), std::invalid_argument);
  EXPECT_THROW((void)CtrlUtilities::ConvertJsondataToDouble(Json(true)), std::invalid_argument);
  Json object = Json::parse(R"({"a": 1, "b": 2})");
  CtrlUtilities::RemoveJsonDataByKey(object, "a");
  // Removing a key that is not there leaves the object as it was.
  CtrlUtilities::RemoveJsonDataByKey(object, "missing");
  EXPECT_EQ(object, Json::parse(R"({"b": 2})"));
}

// Supplies just the position and the radius that DistanceForActors asks for.
struct FakeActor : ZarnAux::GroundFootprint {
  FakeActor(Vector3 p, float r) : position(p), radius(r) {}
  Vector3 FootprintPosition() const override { return position; }
  float ActorRadius() const override { return radius; }
  Vector3 position;
  float radius;
};

TEST(CtrlUtilitiesNumbers, ActorDistanceTakesBothRadiiOffTheCutDistance) {
  FakeActor a({0, 0, 0}, 0.5f), b({3.47f, 9, 0}, 0.6f);
  // The distance of 3.47 is cut to 3.4, and taking off 0.5 and 0.6 leaves 2.3; the height of 9
  // does not count. The tolerance allows for float subtraction.
  EXPECT_NEAR(CtrlUtilities::DistanceForActors(a, b), 3.4f - 0.5f - 0.6f, 1e-6);
  FakeActor c({0.5f, 0, 0}, 0.6f);
  // 0.5 - 0.5 - 0.6 is about -0.6: the result is not held at zero, so a negative distance tells of
  // an overlap.
  EXPECT_LT(CtrlUtilities::DistanceForActors(a, c), 0.0f);  // overlapping
}

TEST(CtrlUtilitiesTexts, Durations) {
  TextServices texts;
  // Seconds are cut, not rounded, so 59.9 stays below a minute. The hours appear from 3600 on:
  // 3725 is 1 * 3600 + 2 * 60 + 5. They do not wrap at a day, and a negative duration carries its
  // sign in the seconds.
  const std::pair<float, const char*> cases[] = {{59.9f, "00:59"},       {0, "00:00"},          {61, "01:01"},
                                                 {3599, "59:59"},        {3600, "01:00:00"},    {3725, "01:02:05"},
                                                 {102 * 3600.0f, "102:00:00"}, {-5, "00:-05"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(CtrlUtilities::FormatDurationToMinute(seconds), text) << seconds;
  // The arguments are the minute within the hour and the padded seconds: 3725 gives 2, not 62, and
  // the hour is left out.
  EXPECT_EQ(CtrlUtilities::FormatDurationToMinuteWithLanguage(3725), "ui_duration_to_minute(2,05)");
  EXPECT_EQ(CtrlUtilities::FormatDurationToMinuteWithLanguage(59.9f), "ui_duration_to_minute(0,59)");
}

TEST(CtrlUtilitiesTexts, LargeNumbersByLanguage) {
  // English counts in thousands and millions, Chinese and Korean in ten thousands from 10000 on.
  // The division cuts the rest away, so 999999 gives 999 and 123456 gives 12. Negative numbers
  // come out plain.
  struct Case {
    LanguageType language;
    int number;
    const char* text;
  } cases[] = {
      {LanguageType::EN_US, 999, "999"},          {LanguageType::EN_US, 1500, "ui_thousand(1)"},
      {LanguageType::EN_US, 999999, "ui_thousand(999)"}, {LanguageType::EN_US, 2500000, "ui_million(2)"},
      {LanguageType::EN_US, -5000, "-5000"},      {LanguageType::ZH_CN, 9999, "9999"},
      {LanguageType::ZH_CN, 123456, "ui_tenThousand(12)"}, {LanguageType::Korean, 10000, "ui_tenThousand(1)"},
      {LanguageType::VN, -123456, "-123456"},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so the row's language is in force for this one check and is removed
    // after it.
    TextServices texts(c.language);
    EXPECT_EQ(CtrlUtilities::FormatNumber(c.number), c.text) << c.number;
  }
}

TEST(CtrlUtilitiesTexts, DiscountsByLanguage) {
  // The input is the part of the price still paid. Chinese and Vietnamese show it in tenths, so
  // 0.8 is 8 and 0.75 is 7.5, with at most six decimals. Korean shows the percentage taken off, 20
  // for 0.8, and English puts a minus before it, except that no discount gives a plain 0.
  struct Case {
    LanguageType language;
    float discount;
    const char* text;
  } cases[] = {
      {LanguageType::ZH_CN, 0.8f, "8"},   {LanguageType::Korean, 0.8f, "20"}, {LanguageType::EN_US, 0.8f, "-20"},
      {LanguageType::VN, 0.75f, "7.5"},   {LanguageType::ZH_CN, 0.123456789f, "1.234568"},
      {LanguageType::EN_US, 1.0f, "0"},   {LanguageType::Korean, 0.35f, "65"},
  };
  for (const auto& c : cases) {
    TextServices texts(c.language);
    EXPECT_EQ(CtrlUtilities::FormatDiscount(c.discount), c.text) << c.discount;
  }
}

TEST(CtrlUtilitiesTexts, WithoutAFormatterTheKeyStands) {
  // No TextServices lives here, so neither a formatter nor a language is set. The text is the bare
  // key without its argument, and the grouping is by ten thousands.
  EXPECT_EQ(CtrlUtilities::FormatNumber(20000), "ui_tenThousand");
}

TEST(CtrlUtilitiesTexts, EmojiAndUtf16Lengths) {
  // Lengths are in UTF-16 units, so a code point above U+FFFF counts as 2 and a malformed byte as
  // 1. The emoji check covers more than pictures: the control character U+0001 and U+FFFF count as
  // well, but tab, line breaks and U+FFFD do not.
  struct Case {
    const char* text;
    bool emoji;
    float units;
  } cases[] = {
      {"Hero", false, 4},          {"a\tb\r\n", false, 5}, {"\xE8\x8B\xB1\xE9\x9B\x84", false, 2},  // 英雄
      {"\xF0\x9F\x98\x80", true, 2},                                                               // U+1F600, a pair
      {"a\x01", true, 2},          {"", false, 0},         {"\xEF\xBF\xBF", true, 1},              // U+FFFF
      {"\xEF\xBF\xBD", false, 1},  {"\xFF", false, 1},                                              // malformed: U+FFFD
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CtrlUtilities::ContainsEmoji(c.text), c.emoji) << c.text;
    EXPECT_EQ(CtrlUtilities::GetStringLength(c.text), c.units) << c.text;
  }
}

TEST(CtrlUtilitiesTexts, BytesBecomeUtf8Text) {
  // 0xC3 0xA9 is a valid pair and stays, while 0xFF can never occur in UTF-8 and becomes U+FFFD,
  // three bytes long. The original byte is then lost, so only valid text survives the way there
  // and back.
  const std::uint8_t bytes[] = {'o', 'k', 0xC3, 0xA9, 0xFF};
  EXPECT_EQ(CtrlUtilities::ByteArrayToString(bytes), "ok\xC3\xA9\xEF\xBF\xBD");
  EXPECT_EQ(CtrlUtilities::StringToByteArray("ok\xC3\xA9"), (zarn::io::Bytes{'o', 'k', 0xC3, 0xA9}));
}

TEST(CtrlUtilitiesQuality, HeroQualityTable) {
  // The suffix counts the steps since the color began: purple starts at 7, so 12 is "+5". The
  // border's name ends in the same number, while the background and the name color stay the same
  // within a color.
  struct Row {
    int quality;
    const char* border;
    const char* bg;
    ZarnAux::CtrlUtilities::Color color;
    const char* suffix;
  } rows[] = {
      {1, "hero_white", "bg_white", CtrlUtilities::WHITE, ""},
      {2, "hero_green", "bg_green", CtrlUtilities::GREEN, ""},
      {3, "hero_green1", "bg_green", CtrlUtilities::GREEN, "+1"},
      {4, "hero_blue", "bg_blue", CtrlUtilities::BLUE, ""},
      {6, "hero_blue2", "bg_blue", CtrlUtilities::BLUE, "+2"},
      {7, "hero_purple", "bg_purple", CtrlUtilities::PURPLE, ""},
      {12, "hero_purple5", "bg_purple", CtrlUtilities::PURPLE, "+5"},
      {13, "hero_orange", "bg_orange", CtrlUtilities::ORANGE, ""},
      {14, "hero_orange1", "bg_orange", CtrlUtilities::ORANGE, "+1"},
      // Out of range: the first entry everywhere, never past the table.
      {0, "hero_white", "bg_white", CtrlUtilities::WHITE, ""},
      {15, "hero_white", "bg_white", CtrlUtilities::WHITE, ""},
      {-3, "hero_white", "bg_white", CtrlUtilities::WHITE, ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(CtrlUtilities::GetHeroBorder(r.quality), r.border) << r.quality;
    EXPECT_EQ(CtrlUtilities::GetBorderBG(r.quality), r.bg) << r.quality;
    EXPECT_EQ(CtrlUtilities::GetHeroNameColor(r.quality), r.color) << r.quality;
    EXPECT_EQ(CtrlUtilities::GetNameQuality(r.quality), r.suffix) << r.quality;
  }
}

TEST(CtrlUtilitiesQuality, ItemQualityAndMaterials) {
  // Item quality has one step per color, from 1 to 5, unlike the hero table: 3 is blue here but
  // green for a hero. Values on either side fall back to white.
  EXPECT_EQ(CtrlUtilities::GetBorderBoxColor(1), "white");
  EXPECT_EQ(CtrlUtilities::GetBorderBoxColor(5), "orange");
  EXPECT_EQ(CtrlUtilities::GetBorderBoxColor(6), "white");
  EXPECT_EQ(CtrlUtilities::GetNameColor(3), CtrlUtilities::BLUE);
  EXPECT_EQ(CtrlUtilities::GetNameColor(0), CtrlUtilities::WHITE);
  using ZarnAux::EquipMaterialLevel;
  EXPECT_EQ(CtrlUtilities::GetEquipMaterialColor(EquipMaterialLevel::Green), zarn::engine::Color(0, 1, 0, 1));
  EXPECT_EQ(CtrlUtilities::GetEquipMaterialColor(EquipMaterialLevel::Purple), zarn::engine::Color(0.74509805f, 0, 1, 1));
  // A level outside the enum gives a color with all parts 0, alpha included, so it is fully
  // transparent.
  EXPECT_EQ(CtrlUtilities::GetEquipMaterialColor(static_cast<EquipMaterialLevel>(9)), zarn::engine::Color(0, 0, 0, 0));
  EXPECT_EQ(CtrlUtilities::GetGraphicsDeviceTypeKey(11), "OpenGLES3");
  // An unlisted number gives no key at all, so a caller has to check before using it.
  EXPECT_EQ(CtrlUtilities::GetGraphicsDeviceTypeKey(5), std::nullopt);
}

}  // namespace

namespace {

TEST(LabelText, ATextThatDoesNotFitEndsInAnEllipsis) {
  zarn::engine::Engine engine;
  auto& label = *zarn::engine::SceneObject::Create("L").AddComponent<zarn::ui::UILabel>();
  label.SetFontSize(10);  // a character 5 wide, a line 10 high
  // The width stays fixed and the height grows with the text, so a text's height tells whether it
  // is within the limit.
  label.SetOverflow(zarn::ui::UILabel::Overflow::ResizeHeight);
  label.SetWidth(20);
  EXPECT_EQ(CtrlUtilities::GetUILabelLimitHeightText(label, "abc", 20), "abc");
  // At 20 wide a line takes four characters, and a height of 20 takes two lines, so there is room
  // for 8 of the 10. Seven are kept, and the ellipsis follows them.
  EXPECT_EQ(CtrlUtilities::GetUILabelLimitHeightText(label, "abcdefghij", 20), "abcdefg...");
  // A limit of 5 is less than one line of 10, so even a short text is reduced to the ellipsis
  // alone.
  EXPECT_EQ(CtrlUtilities::GetUILabelLimitHeightText(label, "abc", 5), "...");  // nothing fits
}

}  // namespace
