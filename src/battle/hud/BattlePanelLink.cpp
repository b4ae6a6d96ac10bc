/*
 * Passes the battle flow's calls on to the battle panel. The forwarding methods ask Panel() at the
 * moment of the call and do nothing when it gives null, so the flow need not know whether a panel
 * is there. The two effect calls differ: without a panel they run the callback themselves. PanelOf
 * leads the other way, from a battle manager to its panel.
 */
#include "battle/hud/BattlePanelLink.h"

#include "battle/hud/ArtifactSkillButton.h"
#include "battle/flow/BattleManager.h"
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
void BattlePanelLink::RefreshBattleMainUI(ZarnGamePlay::BattleTypes battleType, ZarnGamePlay::BattleStates state,
                                          bool isBossBattle) {
  if (auto* p = Panel()) p->RefreshBattleMainUI(battleType, state, isBossBattle);
}
// The panel takes over the callback. Without a panel it runs at once, so a flow that waits for it
// goes on; an empty one is not called.
void BattlePanelLink::PlayBattleStartEffect(std::function<void()> callBack) {
  if (auto* p = Panel()) p->PlayBattleStartEffect(std::move(callBack));
  else if (callBack) callBack();
}
void BattlePanelLink::PlayNemesisIncomingEffect(std::function<void()> callBack) {
  if (auto* p = Panel()) p->PlayNemesisIncomingEffect(std::move(callBack));
  else if (callBack) callBack();
}
void BattlePanelLink::DeactiveBattleUI() {
  if (auto* p = Panel()) p->DeactiveBattleUI();
}
void BattlePanelLink::SetSkillHintAlpha(float alpha) {
  if (auto* p = Panel()) p->SetSkillHintAlpha(alpha);
}
void BattlePanelLink::ShowMembersContainer(float seconds) {
  if (auto* p = Panel()) p->ShowMembersContainer(seconds);
}
void BattlePanelLink::ShowReleaseSkillHint() {
  if (auto* p = Panel()) p->ShowReleaseSkillHint();
}
// The panel compares this number with each button's SkillId.
void BattlePanelLink::DisableSkillButtons(int skillInstanceId) {
  if (auto* p = Panel()) p->DisableSkillButtons(skillInstanceId);
}
void BattlePanelLink::EnableSkillButtons() {
  if (auto* p = Panel()) p->EnableSkillButtons();
}
void BattlePanelLink::InsertSkillButtons(const std::vector<ZarnGamePlay::Actor*>& actors) {
  if (auto* p = Panel()) p->InsertSkillButtons(actors);
}
// False also when there is no panel or no button for the skill.
bool BattlePanelLink::IsArtifactSkillDisabled(int skillId) const {
  const auto* p = Panel();
  const ArtifactSkillButton* button = p ? p->GetArtifactSkillButton(skillId) : nullptr;
  return button && button->Status() == ArtifactSkillButton::SkillStatus::Disable;
}
void BattlePanelLink::RefreshMemberButtons() {
  if (auto* p = Panel()) p->RefreshMemberButtons();
}
void BattlePanelLink::InsertMemberButtons(const std::vector<ZarnGamePlay::Actor*>& actors) {
  if (auto* p = Panel()) p->InsertMemberButtons(actors);
}

// Null when the manager has no battle UI or one that is not a BattlePanelLink.
ZarnGameUI::BattleMainUI* BattlePanelLink::PanelOf(ZarnGamePlay::BattleManager& manager) {
  const auto link = std::dynamic_pointer_cast<BattlePanelLink>(manager.BattleUI());
  return link ? link->Panel() : nullptr;
}

}  // namespace ZarnGameUI
