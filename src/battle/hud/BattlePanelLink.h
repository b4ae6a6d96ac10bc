#pragma once
// The battle panel as the battle flow holds it: the flow's BattleMainUI
// interface over a handle of the panel component, so that a panel destroyed
// with its scene turns every call into nothing instead of a dangling call.
#include "battle/flow/BattleMainUI.h"
#include "platform/engine/Handle.h"

namespace ZarnGamePlay {
class BattleManager;
}

namespace ZarnGameUI {

class BattleMainUI;

class BattlePanelLink final : public ZarnGamePlay::BattleMainUI {
public:
  explicit BattlePanelLink(ZarnGameUI::BattleMainUI* panel);

  // The panel, or null once it is gone.
  [[nodiscard]] ZarnGameUI::BattleMainUI* Panel() const;
  // The panel that the coordinator holds, or null.
  [[nodiscard]] static ZarnGameUI::BattleMainUI* PanelOf(ZarnGamePlay::BattleManager& manager);

  void RefreshBattleStar() override;
  void RefreshContainerState() override;
  void RefreshBattleMainUI(ZarnGamePlay::BattleTypes battleType, ZarnGamePlay::BattleStates state, bool isBossBattle) override;
  void DeactiveBattleUI() override;
  void PlayBattleStartEffect(std::function<void()> callBack) override;
  void PlayNemesisIncomingEffect(std::function<void()> callBack) override;
  void ShowReleaseSkillHint() override;
  void DisableSkillButtons(int skillInstanceId) override;
  void SetSkillHintAlpha(float alpha) override;
  void EnableSkillButtons() override;
  void RefreshMemberButtons() override;
  void InsertMemberButtons(const std::vector<ZarnGamePlay::Actor*>& actors) override;
  void ShowMembersContainer(float seconds) override;
  void InsertSkillButtons(const std::vector<ZarnGamePlay::Actor*>& actors) override;
  [[nodiscard]] bool IsArtifactSkillDisabled(int skillId) const override;

private:
  zarn::engine::Handle<ZarnGameUI::BattleMainUI> panel_;
};

}  // namespace ZarnGameUI
