/*
 * Fills the hero and item rows of a battle result panel. OnCreated looks up the parts below each
 * object by name, and one InitInfo call then copies a record's icon, quality border and numbers
 * into them. Each part is checked before it is written, so a row lacking one still shows the rest.
 */
#include "battle/hud/EndBattleEntries.h"

#include "battle/heroes/Hero.h"
#include "battle/hud/HudParts.h"
#include "config/BinLoader.h"
#include "config/Configs.h"
#include "config/IndexMappers.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIProgressBar.h"
#include "platform/ui/UISprite.h"
#include "records/StaticConfigManager.h"
#include "records/items/ItemRecords.h"
#include "shell/CtrlUtilities.h"

#include <exception>

namespace ZarnGameUI {

ZARN_COMPONENT(EndBattleHeroInfo);
ZARN_COMPONENT(EndBattleItemInfo);

using zarn::ui::UILabel;
using zarn::ui::UISprite;
using zarn::ui::UITexture;

namespace {
// Reads the experience column of the row whose id is the level; InitInfo catches what a failed
// lookup throws.
int TableLevelXp(int level) {
  return BinLoader::Instance().GetIntFieldAsId(Configs::HeroLevel, level, HeroLevelIndexMapper::xp);
}
}  // namespace

void EndBattleHeroInfo::OnCreated() {
  QualityBg = PartOf<UISprite>(Object(), "QualityBg");
  HeroIcon = PartOf<UITexture>(Object(), "HeroIcon");
  XpBar = PartOf<zarn::ui::UIProgressBar>(Object(), "XpBar");
  LevelLabel = PartOf<UILabel>(Object(), "LevelLabel");
  ExpLabel = PartOf<UILabel>(Object(), "ExpLabel");
}

// Keeps a share of the hero. A null hero is stored too, but returns before any part is touched, so
// the row keeps the look it had.
void EndBattleHeroInfo::InitInfo(std::shared_ptr<ZarnGamePlay::Hero> hero, int exp) {
  _hero = std::move(hero);
  _exp = exp;
  if (!_hero) return;
  if (UITexture* icon = HeroIcon.Get()) icon->texture = _hero->CharacterItem->Icon;
  if (UISprite* border = QualityBg.Get()) border->spriteName = ZarnAux::CtrlUtilities::GetBorderBoxColor(_hero->Quality);
  const int level = _hero->Level();
  if (UILabel* label = LevelLabel.Get()) label->SetText(std::to_string(level));
  if (zarn::ui::UIProgressBar* bar = XpBar.Get()) {
    // Stays 0 when either source throws, so a missing row costs only an error line and an empty
    // bar, and the gain label below is still written. With 30 XP in a level of 120 the bar stands
    // at 0.25.
    int full = 0;
    try {
      full = LevelXp ? LevelXp(level) : TableLevelXp(level);
    } catch (const std::exception& e) {
      zarn::engine::Log::Error("hero level {}: no experience row ({})", level, e.what());
    }
    // A level without experience to fill shows an empty bar.
    bar->SetValue(full > 0 ? static_cast<float>(_hero->XP()) / static_cast<float>(full) : 0.0f);
  }
  if (UILabel* label = ExpLabel.Get()) label->SetText("EXP+" + std::to_string(exp));
}

void EndBattleItemInfo::OnCreated() {
  QualityBg = PartOf<UISprite>(Object(), "QualityBg");
  ItemIcon = PartOf<UITexture>(Object(), "ItemIcon");
  CountLabel = PartOf<UILabel>(Object(), "CountLabel");
}

// Needs an id the static config knows, since the record supplies both the icon and the border.
void EndBattleItemInfo::InitInfo(int itemid, int count) {
  _itemId = itemid;
  _count = count;
  const ZarnGamePlay::ItemItem item = ZarnGamePlay::StaticConfigManager::GetInstance().GetItemItemByItemID(itemid);
  if (UITexture* icon = ItemIcon.Get()) icon->texture = item->Icon;
  if (UISprite* border = QualityBg.Get()) border->spriteName = ZarnAux::CtrlUtilities::GetBorderBoxColor(item->Quality);
  if (UILabel* label = CountLabel.Get()) label->SetText(std::to_string(count));
}

}  // namespace ZarnGameUI
