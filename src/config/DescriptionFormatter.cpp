/*
 * Turns text keys into display text. The loader supplies a key's text, and Format or TextFormat
 * writes the arguments into its placeholders. For a skill, SkillDescFormatByDesc walks the
 * description rows in order, gets a number for each through one of the FormatParam methods or
 * CalculateEffectsValue, rounds it to whole-number text and collects the texts by placeholder
 * number for one final call of Format. The formatter's only state is its pointer to the loader;
 * the level and the records come in as arguments.
 */
#include "config/DescriptionFormatter.h"

#include "config/RegionTextLoader.h"
#include "platform/engine/Log.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

using zarn::engine::Log;

namespace {

// Small enough to be shown as 0 even after the factor 100 of a percentage: 1e-8 becomes 1e-6 and
// rounds to 0%.
constexpr float kUnknownField = 1e-8f;
// The highest placeholder number a description row may name. The skipped
// numbers below it are filled with nulls, so a row from a damaged table must
// not make the working list grow without bound.
constexpr int kMaxPlaceholder = 1024;

// A float or double truncated toward zero, as a table number is taken as a
// code; values outside int (and NaN) give int's minimum instead of undefined
// behaviour.
int Truncate(double value) noexcept {
  // The test asks whether the value is inside and negates the answer, because ordered comparisons
  // with NaN are false and NaN must take this branch. The limits lie one beyond int's ends, since
  // -2147483648.5 still truncates to a valid int.
  if (!(value > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
        value < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
    return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The whole number nearest value, halves to the even neighbour (the default
// rounding mode).
double RoundHalfEven(double value) noexcept { return std::nearbyint(value); }

std::string WholeText(double value) { return fmt::format("{:.0f}", value); }

// A decimal integer as the tables write them: surrounding blanks and a sign
// allowed, nothing else.
int ParseInt(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars accepts a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so 12a yields 12 with end before the a;
  // comparing end with the end of the text rejects it. A number too large for int sets error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw std::invalid_argument(fmt::format("\"{}\" is not a decimal integer", text));
  return value;
}

template <class T> const T& At(std::span<const T> values, std::size_t index, std::string_view what) {
  if (index >= values.size())
    throw std::out_of_range(fmt::format("{} has no element {} (it has {})", what, index, values.size()));
  return values[index];
}

template <class T> const T& At(const std::vector<T>& values, long long index, std::string_view what) {
  // Refused before the cast, which would turn -1 into a huge unsigned index and put that into the
  // message.
  if (index < 0) throw std::out_of_range(fmt::format("{} has no element {}", what, index));
  return At(std::span<const T>(values), static_cast<std::size_t>(index), what);
}

// Replaces every occurrence of `from` in text, left to right; the inserted
// text is not searched again.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so an argument that contains its own placeholder
  // cannot loop. An empty from would match at every position and never finish.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// A float arrives here widened to double; narrowing it again prints 0.1f as 0.1, where the double
// would print as 0.10000000149011612.
std::string FormatArg::NumberText(double value, bool single) {
  return single ? fmt::format("{}", static_cast<float>(value)) : fmt::format("{}", value);
}

DescriptionFormatter& DescriptionFormatter::Instance() {
  static DescriptionFormatter instance(RegionTextLoader::Instance());
  return instance;
}

std::string DescriptionFormatter::DescFormat(std::string_view key) { return texts_->GetDescripton(key); }

std::string DescriptionFormatter::DescFormat(std::string_view key, Args args) { return Format(DescFormat(key), args); }

std::string DescriptionFormatter::Format(std::string_view desc, Args args) {
  std::string text(desc);
  if (text.empty()) return text;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Null is not the same as an empty text, which does replace the placeholder and so removes it.
    if (args[i].IsNull()) continue;
    // Doubled braces are literal in fmt, so i = 0 gives {1}. With the arguments {2} and 7, {1}+{2}
    // becomes {2}+{2} in the first pass and 7+7 in the second.
    ReplaceAll(text, fmt::format("{{{}}}", i + 1), args[i].Text());
  }
  return text;
}

std::string DescriptionFormatter::TextFormat(std::string_view source, Args args) {
  // The source is passed as an argument because its own braces would be read as fields in a format
  // string.
  Log::Message("{}", source);
  std::string text;
  text.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    // The bound keeps both look-ahead reads inside the text. {12} does not match, since the
    // character two places on is 2.
    if (source[i] == '{' && i + 2 < source.size() && source[i + 2] == '}') {
      const int index = source[i + 1] - '0';
      if (index >= 0 && static_cast<std::size_t>(index) < args.size()) {
        // The output is separate from the source, so inserted text is not scanned again. A null
        // argument adds nothing and its placeholder disappears, unlike in Format.
        text += args[static_cast<std::size_t>(index)].Text();
        i += 2;
        continue;
      }
    }
    text += source[i];
  }
  return text;
}

void DescriptionFormatter::StringCopy(std::string_view source, int srcIndex, std::span<char> destination, int desIndex,
                                      int count) {
  if (count <= 0) return;
  // Negative indexes are ruled out before the casts, and the sums are made in size_t because two
  // large ints could overflow int.
  if (srcIndex < 0 || desIndex < 0 ||
      static_cast<std::size_t>(srcIndex) + static_cast<std::size_t>(count) > source.size() ||
      static_cast<std::size_t>(desIndex) + static_cast<std::size_t>(count) > destination.size())
    throw std::out_of_range("StringCopy: range outside the source or the destination");
  // Copies exactly count characters and writes no terminating zero.
  source.copy(destination.data() + desIndex, static_cast<std::size_t>(count), static_cast<std::size_t>(srcIndex));
}

std::string DescriptionFormatter::SkillDescFormat(const Hero* hero, const SkillDescriptionSource& skill,
                                                  std::string_view key) {
  return SkillDescFormatByDesc(hero, skill, DescFormat(key), -1);
}

std::string DescriptionFormatter::SkillDescFormat(const Hero* hero, const SkillDescriptionSource& skill,
                                                  std::string_view key, int level) {
  return SkillDescFormatByDesc(hero, skill, DescFormat(key), level);
}

std::string DescriptionFormatter::SkillDescFormatByDesc(const Hero* hero, const SkillDescriptionSource& skill,
                                                        std::string_view description, int level) {
  if (description.empty()) return {};
  if (level == -1) level = skill.Level();

  std::vector<FormatArg> params;  // entry k fills placeholder k + 1
  // Lives outside the loop because a row with an unrecognised table reuses it. In a first row it
  // is still empty, and its placeholder is replaced by nothing.
  std::string value;
  // Zero-based number of the previous row's placeholder; -1 lets a first row for placeholder 1
  // give d = 1, with no gap.
  long long last = -1;
  for (const std::vector<std::string>& row : skill.DescriptionRows()) {
    const auto entry = [&row](std::size_t k) {
      return ParseInt(At(row, static_cast<long long>(k), "description row"));
    };
    const int p = entry(0);
    if (p > kMaxPlaceholder)
      throw std::out_of_range(fmt::format("description row names placeholder {} (at most {})", p, kMaxPlaceholder));
    const std::string& table = At(row, 1, "description row");
    // Parsed before the table name is compared, so a row with fewer than four entries throws
    // whatever table it names.
    const int id = entry(2);
    const int field = entry(3);
    const bool isPercentage = row.size() >= 5 && entry(4) != 0;

    if (table == _skill_base) {
      value = FormatValueByPercentage(isPercentage, GetSkillBaseFormatParam(hero, skill, id, field, level));
    } else if (table == _skill_effect) {
      value = FormatValueByPercentage(isPercentage, GetSkillEffectFormatParam(hero, skill, id, field));
    } else if (table == _buff_base && field >= 2) {
      // Fields from 2 up are single numbers of the buff; lower ones fall through to the next
      // branch, which reads the effect rows.
      value = FormatValueByPercentage(isPercentage, GetBuffBaseFormatParam(hero, skill, level, id, field, 0));
    } else if (table == _buff_base) {
      // Buff returns its record by value; the local keeps the rows alive while At hands out
      // references into them.
      const std::vector<std::vector<double>> effects = skill.Buff(id).Effects;
      const bool isEffect = row.size() >= 6 && entry(5) != 0;
      // Entries 6 and 7 count from 1 and default to the first element; a 0 becomes -1 and At
      // throws. Without the computed flag, entries 6 = 1 and 7 = 3 read effects[0][2], and 0.25
      // there shows as 25% or, as a plain number, 0.
      const long long r = row.size() >= 7 ? static_cast<long long>(entry(6)) - 1 : 0;
      const long long v = row.size() >= 8 ? static_cast<long long>(entry(7)) - 1 : 0;
      const int position = row.size() >= 9 ? entry(8) : 1;
      if (isEffect) {
        // Entry 7, not entry 6, chooses the effect row of a computed value.
        value = CalculateEffectsValue(hero, level, At(effects, v, "buff effects"), isPercentage, position);
      } else {
        value = FormatValueByPercentage(isPercentage,
                                        static_cast<float>(At(At(effects, r, "buff effects"), v, "effect row")));
      }
    } else if (table == _skill_condition) {
      value = FormatValueByPercentage(isPercentage, GetSkillConditionFormatParam(hero, skill, id, field));
    }
    // Any other table repeats the value of the row before.

    const long long d = (static_cast<long long>(p) - 1) - last;
    // Skipped placeholders get null arguments and so stay visible. Rows for 1 and 3 give d = 1 and
    // then d = 2: one null is added before the second value, which lands at index 2 and fills {3}.
    if (d >= 1) {
      params.resize(params.size() + static_cast<std::size_t>(d - 1));
      params.emplace_back(value);
    } else {
      Log::Error("Parameters error at {}", row[0]);
    }
    last = static_cast<long long>(p) - 1;
  }
  // The values hold no braces, so filling one placeholder cannot create another.
  return Format(description, params);
}

float DescriptionFormatter::GetSkillBaseFormatParam(const Hero*, const SkillDescriptionSource& skill, int, int field,
                                                    int level) {
  const SkillDescriptionSource::SkillBaseNumbers item = skill.SkillBase();
  switch (field) {
    case 1: return static_cast<float>(item.TargetCount);
    case 2: return skill.SingDuration();
    case 3: return skill.GuideDuration();
    case 4: return item.AttackRange;
    case 5: return item.EffectInterval;
    case 6: return static_cast<float>(item.EffectCount);
    case 7: return item.CDTime - item.CDTimeGrowRate * static_cast<float>(level - 1);
    // Level 1 has the full cool-down and each further level takes off the rate: 12 with a rate of
    // 0.5 gives 12 - 0.5 * 4 = 10 at level 5.
    default: return kUnknownField;
  }
}

float DescriptionFormatter::GetSkillEffectFormatParam(const Hero*, const SkillDescriptionSource& skill, int id,
                                                      int field) {
  const SkillDescriptionSource::SkillEffectNumbers effect = skill.SkillEffect(id);
  switch (field) {
    case 1: return static_cast<float>(effect.TargetCount);
    case 2: return effect.EffectDuration;
    case 3: return static_cast<float>(effect.EffectCount);
    default: return kUnknownField;
  }
}

float DescriptionFormatter::GetBuffBaseFormatParam(const Hero*, const SkillDescriptionSource& skill, int level, int id,
                                                   int field, int) {
  const SkillDescriptionSource::BuffNumbers buff = skill.Buff(id);
  switch (field) {
    case 2: return buff.BuffDuration;
    case 3: return static_cast<float>(buff.EffectCount);
    case 4: return static_cast<float>(buff.MaxLayers);
    case 5: return static_cast<float>(buff.CanEffectiveCount);
    case 6:
      // Base chance plus growth per level above 1: 0.2 and 0.05 give 0.3 at level 3. Both elements
      // must exist even at level 1, where the growth counts for nothing.
      return At(buff.Chance, 0, "buff chance") + At(buff.Chance, 1, "buff chance") * static_cast<float>(level - 1);
    default: return kUnknownField;
  }
}

float DescriptionFormatter::GetSkillConditionFormatParam(const Hero*, const SkillDescriptionSource& skill, int id,
                                                         int field) {
  const SkillDescriptionSource::SkillConditionNumbers condition = skill.SkillCondition(id);
  switch (field) {
    case 1: return static_cast<float>(condition.TargetCount);
    case 2: return static_cast<float>(condition.ConditionValue);
    case 3: return condition.Chance;
    default: return kUnknownField;
  }
}

std::string DescriptionFormatter::FormatValueByPercentage(bool isPercentage, float value) {
  // The sign is dropped, so -0.3 shows as 30% and the surrounding text has to say whether it is a
  // loss. A half goes to the even neighbour: 0.125 becomes 12.5 and then 12%.
  if (isPercentage) return WholeText(RoundHalfEven(std::fabs(value * 100.0f))) + "%";
  return WholeText(RoundHalfEven(std::fabs(value)));
}

std::string DescriptionFormatter::CalculateEffectsValue(const Hero*, int skillLevel, std::span<const double> effects,
                                                        bool isPercentage, int position) {
  const auto e = [effects](std::size_t k) { return At(effects, k, "effect row"); };
  // Level steps above the first, so level 1 shows the base values without growth.
  const double a = static_cast<double>(skillLevel) - 1.0;
  const auto number = [isPercentage](double sum) {
    return FormatValueByPercentage(isPercentage, static_cast<float>(sum));
  };
  const int code = Truncate(e(0));
  switch (code) {
    case 101:
    case 102:
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 108:
    case 501: {
      // Ratio from elements 1 and 3, flat amount from 2 and 4; isPercentage plays no part. With
      // 1.2, 50, 0.1 and 10 at level 3, the ratio is 1.4 and the amount 70, which gives 140%+70.
      const double p = RoundHalfEven(std::fabs(static_cast<float>(e(1) + e(3) * a) * 100.0f));
      const double f = RoundHalfEven(std::fabs(static_cast<float>(e(2) + e(4) * a)));
      if (p != 0 && f != 0) return WholeText(p) + "%+" + WholeText(f);
      // Both parts are tested after rounding, so a ratio of 0.004 counts as zero and is left out.
      // When both are zero the text is 0.
      if (p == 0) return WholeText(f);
      return WholeText(p) + "%";
    }
    case 124:
    case 125:
    case 129: return number(e(2) + e(3) * a);
    case 130: return number(e(2) + e(4) * a);
    case 515: return number(e(1) + e(2) * a);
    case 521:
    case 532:
    // The growth element is optional: a row ending at element 2 has the same value at every level.
    // With 30 and a growth of 5, level 3 gives 40.
    case 600: return number(effects.size() < 4 ? e(2) : e(2) + e(3) * a);
    case 541: {
      // This code carries two numbers, and position chooses between them: 1, the default for short
      // description rows, takes elements 3 and 7, anything else 6 and 8.
      if (position != 1) return number(e(6) + e(8) * a);
      const double sum = e(3) + e(7) * a;
      Log::Message("{} {} {}", static_cast<float>(sum), e(3), e(7));
      return number(sum);
    }
    case 544: return number(effects.size() < 5 ? e(3) : e(3) + e(4) * a);
    // The empty text is not a null argument, so Format removes the placeholder.
    default: return {};
  }
}
