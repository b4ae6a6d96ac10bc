#include "battle/hud/BattlePanelLink.h"

#include "battle/hud/BattleMainUI.h"

namespace ZarnGameUI {

BattlePanelLink::BattlePanelLink(ZarnGameUI::BattleMainUI* panel) : panel_(panel) {}

ZarnGameUI::BattleMainUI* BattlePanelLink::Panel() const { return panel_.Get(); }

void BattlePanelLink::RefreshBattleStar() {
  if (auto* p = Panel()) p->RefreshBattleStar();
}
void BattlePanelLink::RefreshContainerState() {
  if (auto* p = Panel()) p->RefreshContainerState();
}
void BattlePanelLink::SetSkillHintAlpha(float alpha) {
  if (auto* p = Panel()) p->SetSkillHintAlpha(alpha);
}
void BattlePanelLink::ShowMembersContainer(float seconds) {
  if (auto* p = Panel()) p->ShowMembersContainer(seconds);
}
// The skill buttons and the member buttons are groups of the panel built on
// their own; until then these calls change nothing on the screen.
void BattlePanelLink::ShowReleaseSkillHint() {}
void BattlePanelLink::DisableSkillButtons(int) {}
void BattlePanelLink::EnableSkillButtons() {}
void BattlePanelLink::RefreshMemberButtons() {}
void BattlePanelLink::InsertMemberButtons(const std::vector<ZarnGamePlay::Actor*>&) {}
void BattlePanelLink::InsertSkillButtons(const std::vector<ZarnGamePlay::Actor*>&) {}

}  // namespace ZarnGameUI
