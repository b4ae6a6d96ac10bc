#pragma once
// The battle panel as the battle flow drives it. The HUD module implements it
// with its widgets (BattlePanelLink, connected at start-up); where no HUD is
// connected RecordingBattleMainUI stands in and keeps the calls it received,
// in order, so a battle without a HUD can be followed and tested.
#include "battle/flow/BattleEnums.h"

#include <functional>
#include <string>
#include <vector>

namespace ZarnGamePlay {

class Actor;

class BattleMainUI {
public:
  virtual ~BattleMainUI() = default;
  // Redraws the battle stars from BattleManager::CurrentBattleStar.
  virtual void RefreshBattleStar() = 0;
  // Shows or hides the panel's containers for the running battle's kind.
  virtual void RefreshContainerState() = 0;
  // The fighting has started: the skill bars, the wave and, in a boss
  // battle, the boss information are revealed.
  virtual void RefreshBattleMainUI(BattleTypes battleType, BattleStates state, bool isBossBattle) {
    (void)battleType;
    (void)state;
    (void)isBossBattle;
  }
  // The manual choice of a skill target: the release hint, the casting
  // skill's button marked (the others disabled), the skill-hint container's
  // alpha, the buttons back, and the member buttons redrawn.
  virtual void ShowReleaseSkillHint() = 0;
  virtual void DisableSkillButtons(int skillInstanceId) = 0;
  virtual void SetSkillHintAlpha(float alpha) = 0;
  virtual void EnableSkillButtons() = 0;
  virtual void RefreshMemberButtons() = 0;
  // Actors inserted into a running battle: their member buttons (mode B) and
  // the members container faded in, or their skill buttons (mode A).
  virtual void InsertMemberButtons(const std::vector<Actor*>& actors) = 0;
  virtual void ShowMembersContainer(float seconds) = 0;
  virtual void InsertSkillButtons(const std::vector<Actor*>& actors) = 0;
  // The start effects of a battle; `callBack` once they are over (at once
  // where no panel plays them).
  virtual void PlayBattleStartEffect(std::function<void()> callBack) {
    if (callBack) callBack();
  }
  virtual void PlayNemesisIncomingEffect(std::function<void()> callBack) {
    if (callBack) callBack();
  }
  // Hides the panel at the end of the battle.
  virtual void DeactiveBattleUI() {}
  // The artifact button of the skill exists and is spent (status Disable).
  [[nodiscard]] virtual bool IsArtifactSkillDisabled(int skillId) const {
    (void)skillId;
    return false;
  }
};

class RecordingBattleMainUI final : public BattleMainUI {
public:
  void RefreshBattleStar() override { Calls.emplace_back("RefreshBattleStar"); }
  void RefreshContainerState() override { Calls.emplace_back("RefreshContainerState"); }
  void RefreshBattleMainUI(BattleTypes battleType, BattleStates state, bool isBossBattle) override {
    Calls.push_back("RefreshBattleMainUI " + std::to_string(static_cast<int>(battleType)) + " " +
                    std::to_string(static_cast<int>(state)) + (isBossBattle ? " boss" : ""));
  }
  void DeactiveBattleUI() override { Calls.emplace_back("DeactiveBattleUI"); }
  void PlayBattleStartEffect(std::function<void()> callBack) override {
    Calls.emplace_back("PlayBattleStartEffect");
    if (callBack) callBack();
  }
  void PlayNemesisIncomingEffect(std::function<void()> callBack) override {
    Calls.emplace_back("PlayNemesisIncomingEffect");
    if (callBack) callBack();
  }
  void ShowReleaseSkillHint() override { Calls.emplace_back("ShowReleaseSkillHint"); }
  void DisableSkillButtons(int skillInstanceId) override {
    Calls.push_back("DisableSkillButtons " + std::to_string(skillInstanceId));
  }
  void SetSkillHintAlpha(float alpha) override { Calls.push_back("SetSkillHintAlpha " + std::to_string(static_cast<int>(alpha))); }
  void EnableSkillButtons() override { Calls.emplace_back("EnableSkillButtons"); }
  void RefreshMemberButtons() override { Calls.emplace_back("RefreshMemberButtons"); }
  void InsertMemberButtons(const std::vector<Actor*>& actors) override {
    Calls.push_back("InsertMemberButtons " + std::to_string(actors.size()));
  }
  void ShowMembersContainer(float seconds) override {
    Calls.push_back("ShowMembersContainer " + std::to_string(static_cast<int>(seconds * 10)));
  }
  void InsertSkillButtons(const std::vector<Actor*>& actors) override {
    Calls.push_back("InsertSkillButtons " + std::to_string(actors.size()));
  }

  std::vector<std::string> Calls;
};

}  // namespace ZarnGamePlay
