#pragma once
// A hero skin (table "hero_character_skin"): the names, pictures, models,
// actions, sounds and lines that replace a character's own, and the effect
// rows that the hero applies while the skin is set.
#include "records/ValueRecord.h"

#include <string>
#include <vector>

namespace ZarnGamePlay {

struct HeroCharacterSkinItemData {
  int ItemID = 0;
  int SortId = 0;
  std::string Name;
  std::string Desc;
  std::string GetWayDesc;
  std::string Picture;
  std::string Icon;
  std::string TemplateURL;
  std::string HighTemplateURL;
  std::string ShowActionPath;
  std::string RelaxActionPath;
  std::vector<std::string> EvolveTemplateURL;
  std::vector<std::vector<float>> Effect;
  std::vector<std::vector<float>> Material;
  int BirthAudio = 0;  // the `characterAudio` entry "1", else 0
  int DeathAudio = 0;  // the `characterAudio` entry "2", else 0
  int SkinType = 0;
  int HeroCid = 0;
  std::vector<int> UpgradeLines;
  std::vector<int> DisplayLines;
};

class HeroCharacterSkinItem : public ValueRecord<HeroCharacterSkinItemData> {
public:
  HeroCharacterSkinItem() = default;
  explicit HeroCharacterSkinItem(int id);
};

}  // namespace ZarnGamePlay
