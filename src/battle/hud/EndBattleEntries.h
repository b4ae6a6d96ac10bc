#pragma once
// Two entries of a battle result panel, each filled by one call: a hero
// with its level, its experience within the level (a bar: its XP over the
// "xp" of its level's row in the hero level table) and the experience it
// gained ("EXP+" and the gain); a reward item with its count in plain
// decimal. Borders come from the quality (counted from 1), icons from the
// records' icon paths.
//
// Parts: "QualityBg" (sprite), "HeroIcon" / "ItemIcon" (texture), "XpBar"
// (slider), "LevelLabel", "ExpLabel" and "CountLabel" (labels).
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include <functional>
#include <memory>

namespace ZarnGamePlay {
class Hero;
}
namespace zarn::ui {
class UILabel;
class UIProgressBar;
class UISprite;
class UITexture;
}  // namespace zarn::ui

namespace ZarnGameUI {

class EndBattleHeroInfo : public zarn::engine::Component {
public:
  // The experience that fills a level; the hero level table's "xp" unless set.
  std::function<int(int level)> LevelXp;

  void InitInfo(std::shared_ptr<ZarnGamePlay::Hero> hero, int exp);

protected:
  void OnCreated() override;

private:
  zarn::engine::Handle<zarn::ui::UISprite> QualityBg;
  zarn::engine::Handle<zarn::ui::UITexture> HeroIcon;
  zarn::engine::Handle<zarn::ui::UIProgressBar> XpBar;
  zarn::engine::Handle<zarn::ui::UILabel> LevelLabel;
  zarn::engine::Handle<zarn::ui::UILabel> ExpLabel;
  std::shared_ptr<ZarnGamePlay::Hero> _hero;
  int _exp = 0;
};

class EndBattleItemInfo : public zarn::engine::Component {
public:
  void InitInfo(int itemid, int count);

protected:
  void OnCreated() override;

private:
  zarn::engine::Handle<zarn::ui::UISprite> QualityBg;
  zarn::engine::Handle<zarn::ui::UITexture> ItemIcon;
  zarn::engine::Handle<zarn::ui::UILabel> CountLabel;
  int _itemId = 0;
  int _count = 0;
};

}  // namespace ZarnGameUI
