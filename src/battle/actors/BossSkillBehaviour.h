#pragma once
// Boss behaviour added to a skill action's template: its StartPerforming runs
// at each start of the action's performance. The dice boss's behaviour rolls
// up to three dice when its skill starts, shows them on the screen 2.5 s
// later through the HUD's dice display, and keeps a dial of 12 positions, 30
// degrees apart, that the dice totals advance; the ranged action fires the
// first bullet of each job in the dial's direction (GetBulletPos). The dial
// carries over from one cast to the next. Main thread only.
#include "platform/engine/Component.h"
#include "platform/engine/Vector3.h"

#include <vector>

namespace ZarnGamePlay {

class SkillBehaviour;

class BossSkillBehaviour : public zarn::engine::Component {
public:
  // Called by the sibling SkillBehaviour when a performance starts.
  virtual void StartPerforming() {}

protected:
  void OnFirstFrame() override;
  [[nodiscard]] SkillBehaviour* Performance() const noexcept { return _skillBehaviour.Get(); }

private:
  zarn::engine::Handle<SkillBehaviour> _skillBehaviour;
};

class GamblerSkillBehaviour : public BossSkillBehaviour {
public:
  static constexpr float ROLLING_START_DELAY = 2.5f;
  static constexpr float DICE_POS_Y = 100.0f;
  static constexpr float FAN_ANGLE = 30.0f;
  static constexpr int kDialSteps = 12;
  static constexpr const char* kPlusDiceTemplate = "ZarnTemplates/Skills/Boss/Gambler/DiceContainer_Plus";
  static constexpr const char* kMinusDiceTemplate = "ZarnTemplates/Skills/Boss/Gambler/DiceContainer_Minus";

  void StartPerforming() override { ConfigDicePips(); }
  // The point one unit from `attacker` in the dial's direction (the world
  // forward is the dial's zero); with signed dice it also moves the dial on.
  [[nodiscard]] zarn::engine::Vector3 GetBulletPos(const zarn::engine::Vector3& attacker);
  // Takes `dice` as the current roll and moves the dial after it (the roll of
  // a performance draws its dice and comes here).
  void ApplyRoll(const std::vector<int>& dice);
  // The dial position after the roll alone, from the one before it.
  void FormatDiceFlag();
  void InitGVControl() {}
  void StartRollingSceneNumbers() {}

  [[nodiscard]] int DiceValue() const noexcept { return _diceValue; }
  [[nodiscard]] int DiceCount() const noexcept { return _diceCount; }
  [[nodiscard]] int CurrentDiceFlag() const noexcept { return _currentDiceFlag; }
  [[nodiscard]] int LastDiceFlag() const noexcept { return _lastDiceFlag; }
  [[nodiscard]] const std::vector<int>& DiceList() const noexcept { return _diceList; }
  // The screen position of die `index` of `count` dice `spacing` apart.
  [[nodiscard]] static zarn::engine::Vector3 DicePosition(int index, int count, float spacing);

private:
  void ConfigDicePips();
  [[nodiscard]] int RandomDiceInfo() const;
  void StartRolling();
  void PlayDiceParticle(const zarn::engine::Vector3& position, int pips, bool needFake);
  zarn::engine::Routine WaitForRollingDice();
  zarn::engine::Routine WaitForRollingEnd();

  int _diceValue = 0;
  int _diceCount = 0;
  float _seperateDis = 300;
  int _currentDiceFlag = 1;
  int _lastDiceFlag = 1;
  int _diceType = 0;
  bool _needFake = false;
  std::vector<int> _diceList;
};

}  // namespace ZarnGamePlay
