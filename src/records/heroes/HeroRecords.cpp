// Construction of the hero, character, skin, attribute and quality records.
#include "records/heroes/HeroFields.h"

#include "records/PackedCell.h"
#include "records/RecordErrors.h"
#include "records/StaticConfigManager.h"

#include "config/Configs.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace ZarnGamePlay {

namespace {

// The sounds of a character or skin: the `characterAudio` entries "1" (birth)
// and "2" (death), 0 for a missing one.
template <class D> void ReadAudio(const RecordRow& row, int column, D& d) {
  // Entries are found by text key, "1" and "2", not by position. The map stays a named local
  // because the pointers Find returns are still read in the last two lines.
  const TableObject<int> audio = row.Map<int>(column);
  const int* birth = audio.Find("1");
  const int* death = audio.Find("2");
  d.BirthAudio = birth ? *birth : 0;
  d.DeathAudio = death ? *death : 0;
}

// The entry state and behaviour of a character: elements 0 and 1 of the text
// list `InitialAnimation` when it has two or more, else none.
void ReadInitialAnimation(const RecordRow& row, HeroCharacterItemData& d) {
  const std::vector<std::string> animation = row.List<std::string>(HeroCharacterIndexMapper::InitialAnimation);
  // A list of zero or one element is not an error: both fields keep their defaults, and a lone
  // element is not even checked for being a number.
  if (animation.size() < 2) return;
  const std::string& state = animation[0];
  int code = 0;
  // The parser skips no blanks, takes no leading plus and stops at the first character that is not
  // a digit, so the end position has to be checked as well. "3" and "-3" pass; "3a" parses 3 but
  // stops early and throws, as do " 3" and "+3". A number too large for int is reported through
  // error.
  const auto [end, error] = std::from_chars(state.data(), state.data() + state.size(), code);
  if (state.empty() || error != std::errc() || end != state.data() + state.size())
    throw MalformedCell(
        fmt::format("{}, InitialAnimation: element 0 \"{}\" is not a decimal integer", row.Name(), state));
  d.InitialState = static_cast<CharacterInitialState>(code);
  d.InitialBehaviour = animation[1];
}

// The skill modifiers of a quality grade: one entry per `skillMod` row, keyed
// by its first number truncated toward zero.
void ReadSkillMod(const RecordRow& row, HeroQualityItemData& d) {
  const std::vector<std::vector<float>> rows = row.Rows<float>(HeroQualityIndexMapper::skillMod);
  // Carries the row and column name along with the numbers, so that a row lacking its first number
  // is rejected by At. That check also keeps begin() + 1 below within the row.
  const PackedCell cell(row, "skillMod", rows);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const float first = cell.At(k, 0);
    // The bound is 2 to the 31st. It has to come before the conversion, since turning a float
    // outside int into an int is undefined. Writing the test negated also catches NaN, for which
    // the comparison is false.
    if (!(std::fabs(first) < 2147483648.0f))
      throw MalformedCell(fmt::format("{}, skillMod: row {} starts with {}, not a skill slot", row.Name(), k, first));
    const int slot = Truncate(first);
    // Uniqueness is judged after truncation: rows starting with 2.0 and 2.9 both give slot 2, and
    // the second one throws. A row {2.0, 0.5, 10} stores {0.5, 10} under slot 2; a row holding
    // only its slot stores an empty list.
    if (!d.SkillMod.Add(slot, std::vector<float>(rows[k].begin() + 1, rows[k].end())))
      throw TableDuplicateKey(fmt::format("{}, skillMod: skill slot {} occurs twice", row.Name(), slot));
  }
}

using D = HeroCharacterItemData;
using S = HeroCharacterSkinItemData;

// The character's own value for skin id 0, else the skin record's (from the cache).
template <class T> T BySkin(const HeroCharacterItem& character, int skinId, T D::*own, T S::*skin) {
  // T is deduced from both member pointers, so a field must have the same type in the character
  // and the skin data. The result is returned by value and does not depend on the skin record
  // afterwards. A skin's empty field comes back empty, without falling back to the character's.
  if (skinId == 0) return (*character).*own;
  return (*StaticConfigManager::GetInstance().GetHeroCharacterSkinItemByItemID(skinId)).*skin;
}

}  // namespace

HeroItem::HeroItem(int id)
    : ValueRecord(
          ReadRecord<DataType>(Configs::HeroBase, id, hero_fields::hero::kFields, [](const RecordRow&, DataType& d) {
            // The hook needs the table fields already filled: the default replaces a zero that was
            // read, and ItemCID must be known before the lookup.
            if (d.ScalingSize == 0) d.ScalingSize = 1;
            // This lookup may build the character, whose own hook may in turn build its quality
            // grade, so the cache is entered again while a hero is under construction. The chain
            // ends there, as the quality hook looks up no other record.
            d.CharacterItem = StaticConfigManager::GetInstance().GetHeroCharacterItemByItemID(d.ItemCID);
          })) {}

HeroCharacterItem::HeroCharacterItem(int id)
    : ValueRecord(ReadRecord<DataType>(
          Configs::HeroCharacter, id, hero_fields::character::kFields, [](const RecordRow& row, DataType& d) {
            ReadAudio(row, HeroCharacterIndexMapper::characterAudio, d);
            ReadInitialAnimation(row, d);
            // A Quality of 0 means no grade: the lookup is skipped and MaxStarLevel is left
            // untouched.
            if (d.Quality != 0)
              d.MaxStarLevel = StaticConfigManager::GetInstance().GetHeroQualityItemByItemID(d.Quality)->MaxStarLevel;
          })) {}

std::string HeroCharacterItem::NameBySkin(int skinId) const { return BySkin(*this, skinId, &D::Name, &S::Name); }
std::string HeroCharacterItem::HighTemplateURLBySkin(int skinId) const {
  return BySkin(*this, skinId, &D::HighTemplateURL, &S::HighTemplateURL);
}
std::string HeroCharacterItem::TemplateURLBySkin(int skinId) const {
  return BySkin(*this, skinId, &D::TemplateURL, &S::TemplateURL);
}
// Gives the same text as TemplateURLBySkin but overwrites the caller's string, which lets a string
// reused over many calls keep its buffer.
void HeroCharacterItem::CopyTemplateURLBySkin(int skinId, std::string& into) const {
  if (skinId == 0) {
    into.assign((*this)->TemplateURL);
    return;
  }
  // The skin record is taken from the cache and kept while its text is copied.
  const HeroCharacterSkinItem skin = StaticConfigManager::GetInstance().GetHeroCharacterSkinItemByItemID(skinId);
  into.assign(skin->TemplateURL);
}
std::vector<std::string> HeroCharacterItem::EvolveTemplateURLBySkin(int skinId) const {
  return BySkin(*this, skinId, &D::EvolveTemplateURL, &S::EvolveTemplateURL);
}
int HeroCharacterItem::BirthAudioBySkin(int skinId) const {
  return BySkin(*this, skinId, &D::BirthAudio, &S::BirthAudio);
}
// With a skin whose audio map lacks "2" this returns 0, even when the character itself has a death
// sound.
int HeroCharacterItem::DeathAudioBySkin(int skinId) const {
  return BySkin(*this, skinId, &D::DeathAudio, &S::DeathAudio);
}
std::string HeroCharacterItem::PictureBySkin(int skinId) const {
  return BySkin(*this, skinId, &D::Picture, &S::Picture);
}
std::string HeroCharacterItem::ShowActionPathBySkin(int skinId) const {
  return BySkin(*this, skinId, &D::ShowActionPath, &S::ShowActionPath);
}
std::string HeroCharacterItem::RelaxActionPathBySkin(int skinId) const {
  return BySkin(*this, skinId, &D::RelaxActionPath, &S::RelaxActionPath);
}
std::vector<int> HeroCharacterItem::UpgradeLinesBySkin(int skinId) const {
  return BySkin(*this, skinId, &D::UpgradeLines, &S::UpgradeLines);
}
std::vector<int> HeroCharacterItem::DisplayLinesBySkin(int skinId) const {
  return BySkin(*this, skinId, &D::DisplayLines, &S::DisplayLines);
}

HeroCharacterSkinItem::HeroCharacterSkinItem(int id)
    : ValueRecord(ReadRecord<DataType>(
          Configs::HeroCharacterSkin, id, hero_fields::skin::kFields,
          [](const RecordRow& row, DataType& d) { ReadAudio(row, HeroCharacterSkinIndexMapper::characterAudio, d); })) {
}

HeroAttributeItem::HeroAttributeItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::HeroAttribute, id, hero_fields::attribute::kFields)) {}

// An exception from ReadSkillMod leaves the constructor, so no object with half of its modifiers
// comes into being.
HeroQualityItem::HeroQualityItem(int id)
    : ValueRecord(ReadRecord<DataType>(Configs::HeroQuality, id, hero_fields::quality::kFields, &ReadSkillMod)) {}

}  // namespace ZarnGamePlay
