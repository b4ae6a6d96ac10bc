#include "battle/heroes/Hero.h"

#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/HeroJson.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "records/StaticConfigManager.h"
#include "shell/NotificationCenter.h"

#include <string_view>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::JsonNode;

namespace {

// Guide-trigger events of the player's heroes.
constexpr int kLevelSetEvent = 6000;
constexpr int kDisplayHeroSetEvent = 6110;

}  // namespace

Hero::Hero(int id) : InstanceDataObject(id) {}

void Hero::LoadData() {
  _battleManager = BattleAttributeManager::GetInstance().BattleFacts();
  InstanceDataObject::LoadData();
  InitAttributesData();
  SkillSet = HeroSkillSet::MakeFor(*this);
}

void Hero::InitAttributesData() {
  _level = 1;
  for (AttributeArray* array : {&QualityAttributes, &EquipmentsAttributes, &TalentAttributes, &FriendshipAttributes,
                                &SuitAttributes, &HolyStoneAttributes, &SkinAttributes, &HieronAttributes, &Attributes,
                                &BattleStartAttributes, &BattleAttributes, &FutureAttributes})
    *array = MakeAttributeArray();
  _teamAttributes = MakeAttributeArray();
  _needHolyStoneAttr = true;
}

BattleModules Hero::CurrentModule() const { return _battleManager->CurrentBattleModule(); }

void Hero::PostGuideEvent(int eventId) const {
  if (_isMyHero) ZarnNotification::NotificationCenter::GetInstance().PostIGBEvents(eventId, zarn::io::Json(CharacterId()));
}

bool Hero::SetHeroData(const JsonNode& data, bool isMyHero) {
  // Every required key is looked at before anything changes.
  std::vector<std::string_view> required{"heroId", "battlePoint", "attrs", "level", "qualityId", "soulId"};
  if (isMyHero) required.push_back("plate");
  for (std::string_view key : required) {
    const JsonNode value = data.Get(key);
    const bool ok = key == "attrs" ? value.IsArray() : key == "plate" ? static_cast<bool>(value) : JsonInt(value).has_value();
    if (!ok) {
      Log::Error("hero {}: the server's hero record has no valid \"{}\"; the hero is left unchanged", InstanceID(), key);
      return false;
    }
  }
  const int heroId = *JsonInt(data.Get("heroId"));
  HeroItem item = StaticConfigManager::GetInstance().GetHeroItemByItemID(heroId);

  _isMyHero = isMyHero;
  _itemId = heroId;
  Item = item;
  CharacterItem = Item->CharacterItem;
  if (auto xp = JsonInt(data.Get("xp"))) XP_ = *xp;
  _battlePoint = *JsonInt(data.Get("battlePoint"));
  SetAttributes(data.Get("attrs"));
  SetLevel(*JsonInt(data.Get("level")));
  if (SkillSet) SkillSet->BuildSkillSet(zarn::io::JsonNode::Missing());
  SetHeroQuality(*JsonInt(data.Get("qualityId")));
  _skinId = JsonInt(data.Get("skin")).value_or(0);
  SetSkin();
  if (const int soulId = *JsonInt(data.Get("soulId")); soulId != 0) {
    SuitId_ = soulId;
    CalculateDivineSoulEffect();
  }
  if (_isMyHero) {
    HolyPlate_ = data.Get("plate");
    CalculateHolyStoneAttributes();
  }
  return true;
}

void Hero::SetItem(int heroId) {
  Item = StaticConfigManager::GetInstance().GetHeroItemByItemID(heroId);
  _itemId = heroId;
  CharacterItem = Item->CharacterItem;
  if (_isMyHero) BattleAttributeManager::GetInstance().CalculateSingleHeroHieronAttrbuteByHeroCid(CharacterId());
  PostGuideEvent(kDisplayHeroSetEvent);
  if (SkillSet) SkillSet->BuildSkillSet(zarn::io::JsonNode::Missing());
}

void Hero::SetAttributes(const JsonNode& attrs) {
  std::vector<float>& target = *Attributes;
  const std::size_t count = std::min(attrs.Size(), target.size());
  if (attrs.Size() > target.size())
    Log::Warning("hero {}: {} attribute values, only the first {} are kept", InstanceID(), attrs.Size(), target.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (auto value = JsonFloat(*attrs.Element(i))) target[i] = *value;
    else Log::Warning("hero {}: attribute value {} is not a number; kept as it was", InstanceID(), i);
  }
}

void Hero::SetLevel(int level) {
  _level = level;
  PostGuideEvent(kLevelSetEvent);
}

}  // namespace ZarnGamePlay
