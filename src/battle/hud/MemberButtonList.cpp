/*
 * Lays out one team's member list and hands its actors to the buttons. OnCreated collects the
 * buttons and parts; InitData then picks a layout from the map type, sets the title and binds
 * actor i to button i. The shorter InitData only finds the map type and passes it on to the longer
 * one, which does the work.
 */
#include "battle/hud/MemberButtonList.h"

#include "battle/flow/BattleManager.h"
#include "battle/hud/HudParts.h"
#include "battle/hud/MemberButton.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "records/maps/MapLevelItem.h"

#include <algorithm>

namespace ZarnGameUI {

ZARN_COMPONENT(MemberButtonList);

using ZarnGamePlay::MapLevelTypes;

void MemberButtonList::OnCreated() {
  memberButtons = Object().GetComponentsInChildren<MemberButton>(true);
  _name = PartOf<zarn::ui::UILabel>(Object(), "Name");
  _nameFor15 = PartOf<zarn::ui::UILabel>(Object(), "NameFor15");
  _bgSprite = PartOf<zarn::ui::UISprite>(Object(), "BgSprite");
}

// Without a battle manager the type is None, which gets the turned, short layout. With one, its
// current map level must already be set, because the type is read from it here.
void MemberButtonList::InitData(const std::vector<ZarnGamePlay::Actor*>& actors, const std::string& name) {
  const ZarnGamePlay::BattleManager* manager = ZarnGamePlay::BattleManager::Instance.Get();
  InitData(actors, name, manager ? manager->CurrentMapLevelItem()->MapType : MapLevelTypes::None);
}

void MemberButtonList::InitData(const std::vector<ZarnGamePlay::Actor*>& actors, const std::string& name,
                                MapLevelTypes mapType) {
  zarn::ui::UILabel* title = _name.Get();
  zarn::ui::UILabel* title15 = _nameFor15.Get();
  zarn::ui::UISprite* background = _bgSprite.Get();
  const bool fivePlayerMap = mapType == MapLevelTypes::Map_AllianceTeam || mapType == MapLevelTypes::Map_Team5p_Instance ||
                             mapType == MapLevelTypes::Map_Team5p_Challenge;
  const bool upright = mapType == MapLevelTypes::Map_Team_Instance || mapType == MapLevelTypes::Map_Team3p_Instance ||
                       mapType == MapLevelTypes::Map_EndlessChallenge || mapType == MapLevelTypes::Map_Profession;
  if (fivePlayerMap) {
    if (title15) {
      title15->SetText(name);
      title15->Object().SetActive(true);
    }
    if (title) title->SetText(std::string());
    if (background) background->SetAlpha(0);
  } else {
    if (upright) {
      if (background) background->SetHeight(kTallBackground);
    } else {
      // Negating x and y turns the list half a turn about its own origin: a child at (10, 5)
      // appears at (-10, -5).
      GetTransform().SetLocalScale({-1, -1, 1});
      if (background) background->SetHeight(kShortBackground);
    }
    if (title) title->SetText(name);
    if (title15) title15->Object().SetActive(false);
  }
  // With 2 actors and 5 buttons, 2 are shown and buttons 2 to 4 are switched off. With 5 actors
  // and 3 buttons, the last 2 actors are left out.
  const std::size_t shown = std::min(actors.size(), memberButtons.size());
  for (std::size_t i = 0; i < memberButtons.size(); ++i) {
    MemberButton* button = memberButtons[i];
    if (i >= shown) {
      button->Object().SetActive(false);
      continue;
    }
    button->Object().SetActive(true);
    // A null entry in actors still takes up a button: the object stays active but is made
    // transparent as an empty slot.
    button->InitData(actors[i]);
    if (fivePlayerMap) {
      // Has to follow the button's InitData, which writes the hero's name into this same label.
      if (auto* label = PartOf<zarn::ui::UILabel>(button->Object(), "NameLabel")) label->SetText(std::string());
    }
  }
}

}  // namespace ZarnGameUI
