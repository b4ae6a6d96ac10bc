/*
 * Creates a hero's shared state and fills it from the server's record. LoadData must run first: it
 * sets the battle manager pointer, the attribute arrays and the skill set that the other methods
 * use. SetHeroData then checks the whole record, stores the basic values and derives skills,
 * quality, skin, suit and holy stone effects from them. SetItem switches an existing hero to
 * another hero record and leaves its level and attributes alone. Guide events are posted for the
 * player's own heroes and ignored for others.
 */
#include "battle/heroes/Hero.h"

#include "battle/heroes/BattleAttributeManager.h"
#include "battle/heroes/HeroJson.h"
#include "platform/engine/Log.h"
#include "platform/io/Json.h"
#include "records/StaticConfigManager.h"
#include "shell/NotificationCenter.h"

#include <array>
#include <string_view>

namespace ZarnGamePlay {

using zarn::engine::Log;
using zarn::io::JsonNode;

namespace {

// Guide-trigger events of the player's heroes.
constexpr int kLevelSetEvent = 6000;
// Posted by SetItem once the new record is in place.
constexpr int kDisplayHeroSetEvent = 6110;

}  // namespace

Hero::Hero(int id) : InstanceDataObject(id) {}

void Hero::LoadData() {
  // CurrentModule follows this pointer without a test, so it is set before anything else in
  // loading.
  _battleManager = BattleAttributeManager::GetInstance().BattleFacts();
  InstanceDataObject::LoadData();
  InitAttributesData();
  SkillSet = HeroSkillSet::MakeFor(*this);
}

void Hero::InitAttributesData() {
  _level = 1;
  // The thirteen array objects share one block and its count, so that a hero
  // makes fourteen allocations for them instead of twenty-six (an array handed
  // on elsewhere keeps the block, and its siblings, alive).
  constexpr std::size_t kArrays = 13;
  auto block = std::make_shared<std::array<std::vector<float>, kArrays>>();
  // The count, this list and the block must agree: a new attribute array needs a larger kArrays
  // and an entry here, or its pointer stays null.
  const std::array<AttributeArray*, kArrays> arrays{&QualityAttributes, &EquipmentsAttributes, &TalentAttributes,
                                                    &FriendshipAttributes, &SuitAttributes, &HolyStoneAttributes,
                                                    &SkinAttributes, &HieronAttributes, &Attributes,
                                                    &BattleStartAttributes, &BattleAttributes, &FutureAttributes,
                                                    &_teamAttributes};
  for (std::size_t i = 0; i < kArrays; ++i) {
    (*block)[i].assign(kAttributesCount, 0.0f);
    *arrays[i] = AttributeArray(block, &(*block)[i]);
  }
  _needHolyStoneAttr = true;
}

BattleModules Hero::CurrentModule() const { return _battleManager->CurrentBattleModule(); }

void Hero::PostGuideEvent(int eventId) const {
  if (_isMyHero) ZarnNotification::NotificationCenter::GetInstance().PostIGBEvents(eventId, zarn::io::Json(CharacterId()));
}

// Applies a server record completely or not at all: false means that a required key was missing or
// invalid and no member was touched.
bool Hero::SetHeroData(const JsonNode& data, bool isMyHero) {
  // Every required key is looked at before anything changes; each member is
  // found once. The two nodes are held, not pointed at: the events posted
  // below run scripts, which may change the record.
  const auto number = [&data](std::string_view key) -> std::optional<int> {
    // Gives nothing both for a missing key and for a value that is not a whole number, so the
    // check below handles the two alike.
    const JsonNode* value = data.Member(key);
    return value ? JsonInt(*value) : std::nullopt;
  };
  const JsonNode attrs = data.Get("attrs");
  const JsonNode plate = data.Get("plate");
  const auto heroId = number("heroId"), battlePoint = number("battlePoint"), level = number("level"),
             qualityId = number("qualityId"), soulId = number("soulId");
  // Names the first invalid key for the log. The plate is required for the player's own heroes
  // alone, and an empty name means that the record passed.
  const std::string_view invalid = !heroId              ? "heroId"
                                   : !battlePoint       ? "battlePoint"
                                   : !attrs.IsArray()   ? "attrs"
                                   : !level             ? "level"
                                   : !qualityId         ? "qualityId"
                                   : !soulId            ? "soulId"
                                   : isMyHero && !plate ? "plate"
                                                        : std::string_view();
  if (!invalid.empty()) {
    Log::Error("hero {}: the server's hero record has no valid \"{}\"; the hero is left unchanged", InstanceID(), invalid);
    return false;
  }
  // Looked up into a local before the first member is written, so the members change together
  // afterwards.
  HeroItem item = StaticConfigManager::GetInstance().GetHeroItemByItemID(*heroId);

  _isMyHero = isMyHero;
  _itemId = *heroId;
  Item = std::move(item);
  CharacterItem = Item->CharacterItem;
  // The xp is optional; without it the hero keeps its earlier value.
  if (auto xp = number("xp")) XP_ = *xp;
  _battlePoint = *battlePoint;
  SetAttributes(attrs);
  SetLevel(*level);
  if (SkillSet) SkillSet->BuildSkillSet(zarn::io::JsonNode::Missing());
  SetHeroQuality(*qualityId);
  // A missing skin becomes 0 instead of keeping the old one, so SetSkin runs for either case.
  _skinId = number("skin").value_or(0);
  SetSkin();
  // A soul id of 0 means no suit, and then neither SuitId_ nor the suit effect is touched.
  if (*soulId != 0) {
    SuitId_ = *soulId;
    CalculateDivineSoulEffect();
  }
  if (_isMyHero) {
    // The plate has to be stored before the holy stone calculation, and other players' heroes skip
    // both.
    HolyPlate_ = plate;
    CalculateHolyStoneAttributes();
  }
  return true;
}

void Hero::SetItem(int heroId) {
  Item = StaticConfigManager::GetInstance().GetHeroItemByItemID(heroId);
  _itemId = heroId;
  CharacterItem = Item->CharacterItem;
  // The hieron bonus depends on the members' star levels, so it is recalculated after Item has
  // changed.
  if (_isMyHero) BattleAttributeManager::GetInstance().CalculateSingleHeroHieronAttrbuteByHeroCid(CharacterId());
  PostGuideEvent(kDisplayHeroSetEvent);
  if (SkillSet) SkillSet->BuildSkillSet(zarn::io::JsonNode::Missing());
}

void Hero::SetAttributes(const JsonNode& attrs) {
  std::vector<float>& target = *Attributes;
  // Copies no more than both sides hold. A shorter list leaves the remaining attributes as they
  // were.
  const std::size_t count = std::min(attrs.Size(), target.size());
  if (attrs.Size() > target.size())
    Log::Warning("hero {}: {} attribute values, only the first {} are kept", InstanceID(), attrs.Size(), target.size());
  for (std::size_t i = 0; i < count; ++i) {
    // A bad value costs just its own position; the later ones still land at their proper indices.
    if (auto value = JsonFloat(*attrs.Element(i))) target[i] = *value;
    else Log::Warning("hero {}: attribute value {} is not a number; kept as it was", InstanceID(), i);
  }
}

void Hero::SetLevel(int level) {
  // The level is stored before the event goes out, so a script that reacts to it reads the new
  // one.
  _level = level;
  PostGuideEvent(kLevelSetEvent);
}

}  // namespace ZarnGamePlay
