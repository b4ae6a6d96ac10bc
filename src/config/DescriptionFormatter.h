#pragma once
// The one door from a text key to the user's language: the locale text of a
// key, with arguments filled into its placeholders, and skill descriptions
// whose numbers (cool-downs, durations, target counts, percentages, buff
// chances) come straight from the skill, skill-effect, skill-condition and buff
// records at the level of the described skill.
//
// A skill description names its numbers in rows of text (the skill record's
// description rows): placeholder number, table, record id, field number and
// flags. The records themselves live a layer above the tables, so the
// formatter reads them through SkillDescriptionSource, which the records
// implement over their cache.
//
// Main thread only. Nothing is kept between calls.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class RegionTextLoader;

namespace ZarnGamePlay {
class Hero;  // the hero whose skill is described: passed along, never read
}

// One argument of a text: a text, a number (written in its shortest exact
// decimal form) or null (which leaves its placeholder as it is).
class FormatArg {
public:
  FormatArg() = default;
  FormatArg(std::nullptr_t) noexcept {}
  FormatArg(const char* text) : text_(text ? std::optional<std::string>(text) : std::nullopt) {}
  FormatArg(std::string_view text) : text_(std::string(text)) {}
  FormatArg(std::string text) : text_(std::move(text)) {}
  template <class N>
  requires(std::is_arithmetic_v<N> && !std::is_same_v<N, bool> && !std::is_same_v<N, char>) FormatArg(N number)
      : text_(NumberText(static_cast<double>(number), std::is_same_v<N, float>)) {}

  [[nodiscard]] bool IsNull() const noexcept { return !text_; }
  // The text form; empty for null.
  [[nodiscard]] std::string_view Text() const noexcept { return text_ ? std::string_view(*text_) : std::string_view(); }

private:
  static std::string NumberText(double value, bool single);
  std::optional<std::string> text_;
};

// What a skill description reads: the described skill, and the records that
// its description rows name by id.
class SkillDescriptionSource {
public:
  // The numbers of the described skill's own record.
  struct SkillBaseNumbers {
    int TargetCount = 0;
    float AttackRange = 0;
    float EffectInterval = 0;
    int EffectCount = 0;
    float CDTime = 0;
    float CDTimeGrowRate = 0;
  };
  struct SkillEffectNumbers {
    int TargetCount = 0;
    float EffectDuration = 0;
    int EffectCount = 0;
  };
  struct BuffNumbers {
    float BuffDuration = 0;
    int EffectCount = 0;
    int MaxLayers = 0;
    int CanEffectiveCount = 0;
    std::vector<float> Chance;
    std::vector<std::vector<double>> Effects;  // effect rows: a buff effect code and its arguments
  };
  struct SkillConditionNumbers {
    int TargetCount = 0;
    double ConditionValue = 0;
    float Chance = 0;
  };

  virtual ~SkillDescriptionSource() = default;

  // The described skill: its current level and its current sing and guide
  // durations.
  [[nodiscard]] virtual int Level() const = 0;
  [[nodiscard]] virtual float SingDuration() const = 0;
  [[nodiscard]] virtual float GuideDuration() const = 0;
  // Its record's description rows and numbers.
  [[nodiscard]] virtual std::span<const std::vector<std::string>> DescriptionRows() const = 0;
  [[nodiscard]] virtual SkillBaseNumbers SkillBase() const = 0;

  // The records of the other tables by id; an id that the table lacks throws.
  [[nodiscard]] virtual SkillEffectNumbers SkillEffect(int id) const = 0;
  [[nodiscard]] virtual BuffNumbers Buff(int id) const = 0;
  [[nodiscard]] virtual SkillConditionNumbers SkillCondition(int id) const = 0;
};

class DescriptionFormatter {
public:
  using Hero = ZarnGamePlay::Hero;
  using Args = std::span<const FormatArg>;

  // The table names that description rows use.
  static constexpr std::string_view _skill_base = "skill_base";
  static constexpr std::string_view _skill_effect = "skill_effect";
  static constexpr std::string_view _skill_condition = "skill_condition";
  static constexpr std::string_view _buff_base = "buff_base";

  // The process-wide formatter, over the process-wide locale texts; created on
  // first use (also when two threads ask at once).
  [[nodiscard]] static DescriptionFormatter& Instance();

  // A formatter over other texts (tests).
  explicit DescriptionFormatter(RegionTextLoader& texts) noexcept : texts_(&texts) {}
  DescriptionFormatter(const DescriptionFormatter&) = delete;
  DescriptionFormatter& operator=(const DescriptionFormatter&) = delete;

  // The locale text of the key; the empty text for an unknown key.
  [[nodiscard]] std::string DescFormat(std::string_view key);
  // The locale text of the key with its placeholders filled (Format).
  [[nodiscard]] std::string DescFormat(std::string_view key, Args args);
  [[nodiscard]] std::string DescFormatWithArrayArg(std::string_view key, Args args) { return DescFormat(key, args); }

  // Replaces every "{1}" by the first argument, "{2}" by the second and so on,
  // in argument order over the whole text, so a placeholder that an earlier
  // argument brought in is filled by a later one. Null arguments, placeholders
  // beyond the arguments and "{0}" stay as they are. Empty text stays empty.
  [[nodiscard]] static std::string Format(std::string_view desc, Args args);
  [[nodiscard]] static std::string FormatWithArrayArg(std::string_view desc, Args args) { return Format(desc, args); }

  // Replaces each single-digit "{0}" ... "{9}" by that argument (0-based),
  // scanning left to right. A placeholder that names no argument, or whose
  // middle character is not a digit, stays in the text as it is: a damaged
  // downloaded text still shows. The source is logged first.
  [[nodiscard]] static std::string TextFormat(std::string_view source, Args args);

  // Copies count characters of source from srcIndex into destination from
  // desIndex; nothing for count <= 0. Throws std::out_of_range when either
  // range does not fit.
  static void StringCopy(std::string_view source, int srcIndex, std::span<char> destination, int desIndex, int count);

  // The skill's description of the key's locale text at the skill's current
  // level, or at `level`.
  [[nodiscard]] std::string SkillDescFormat(const Hero* hero, const SkillDescriptionSource& skill,
                                            std::string_view key);
  [[nodiscard]] std::string SkillDescFormat(const Hero* hero, const SkillDescriptionSource& skill, std::string_view key,
                                            int level);
  // Fills a description from the skill's description rows; level -1 is the
  // skill's current level. A malformed row (fewer than four entries, an entry
  // that is not a decimal integer, a placeholder number above 1024, an effect
  // row or value outside the buff's rows) throws std::invalid_argument or
  // std::out_of_range; rows whose placeholder numbers do not rise are logged
  // and skipped.
  [[nodiscard]] std::string SkillDescFormatByDesc(const Hero* hero, const SkillDescriptionSource& skill,
                                                  std::string_view description, int level);

  // The numbers that description rows name, by table and field number; 1e-8
  // (shown as 0) for a field number that the table does not have. The id of
  // GetSkillBaseFormatParam and the buffEffectType of GetBuffBaseFormatParam
  // are not used.
  [[nodiscard]] static float GetSkillBaseFormatParam(const Hero* hero, const SkillDescriptionSource& skill, int id,
                                                     int field, int level);
  [[nodiscard]] static float GetSkillEffectFormatParam(const Hero* hero, const SkillDescriptionSource& skill, int id,
                                                       int field);
  [[nodiscard]] static float GetBuffBaseFormatParam(const Hero* hero, const SkillDescriptionSource& skill, int level,
                                                    int id, int field, int buffEffectType);
  [[nodiscard]] static float GetSkillConditionFormatParam(const Hero* hero, const SkillDescriptionSource& skill, int id,
                                                          int field);

  // The magnitude rounded to a whole number (halves to even), as a
  // percentage ("16%" for 0.155) or plain ("2" for 2.5).
  [[nodiscard]] static std::string FormatValueByPercentage(bool isPercentage, float value);

  // The text of one buff effect row at a skill level: damage, healing and
  // shields as "35%+120", other known codes as a number, "" for the rest.
  // Throws std::out_of_range for a row shorter than its code reads.
  [[nodiscard]] static std::string CalculateEffectsValue(const Hero* hero, int skillLevel,
                                                         std::span<const double> effects, bool isPercentage,
                                                         int position);

private:
  RegionTextLoader* texts_;
};
