/*
 * Rolls the dice of a boss skill and derives from their sum the point given for its bullet.
 * ConfigDicePips reads the dice settings from the skill's special arguments and rolls at once; the
 * dice appear only after a delay, showing the stored roll. GetBulletPos uses the same roll, so
 * ApplyRoll must come before it. For dice types other than 1, a dial number carries over from one
 * roll to the next.
 */
#include "battle/actors/BossSkillBehaviour.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorServices.h"
#include "battle/actors/SkillBehaviour.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"

#include <cmath>

namespace ZarnGamePlay {

using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;
using zarn::engine::WaitSeconds;

ZARN_COMPONENT(BossSkillBehaviour);
ZARN_COMPONENT(GamblerSkillBehaviour);

void BossSkillBehaviour::OnFirstFrame() { _skillBehaviour = GetComponent<SkillBehaviour>(); }

namespace {

// The integer part of value 0 of special-argument row `row`; 0 when the
// record has no such row (a dice boss's record must give rows 1 to 3).
int SpecialInt(const SkillBehaviour* performance, std::size_t row) {
  // A missing behaviour or an unbuilt record also reads as 0: no dice outside the preview, signed
  // pips and no fake die.
  if (!performance || !performance->GetSkillItem().IsBuilt()) return 0;
  const auto& rows = performance->GetSkillItem()->SpecialArgs;
  return row < rows.size() && !rows[row].empty() ? static_cast<int>(rows[row][0]) : 0;
}

// Wraps a number onto the dial, which counts from 1: 0 becomes kDialSteps, and kDialSteps + 2
// becomes 2.
int OnDial(int flag) {
  while (flag > GamblerSkillBehaviour::kDialSteps) flag -= GamblerSkillBehaviour::kDialSteps;
  while (flag < 1) flag += GamblerSkillBehaviour::kDialSteps;
  return flag;
}

// The point one unit from `from`, turned from the world's +z axis and not from the attacker's
// facing.
Vector3 Ahead(const Vector3& from, float degrees) { return from + Quaternion::Euler(0, degrees, 0) * Vector3(0, 0, 1); }

}  // namespace

void GamblerSkillBehaviour::ConfigDicePips() {
  const SkillBehaviour* performance = Performance();
  _diceType = SpecialInt(performance, 2);
  _needFake = SpecialInt(performance, 3) != 0;
  const int count = performance && performance->IsInPreView ? 3 : SpecialInt(performance, 1);
  std::vector<int> dice;
  for (int i = 0; i < count; ++i) dice.push_back(RandomDiceInfo());
  // Stored before the routines start, because StartRolling reads the list later.
  ApplyRoll(dice);
  StartRoutine(WaitForRollingDice());
  StartRoutine(WaitForRollingEnd());
}

int GamblerSkillBehaviour::RandomDiceInfo() const {
  zarn::engine::RandomStream& random = Actor::Services().Battle->Random();
  // Type 1 skips the sign draw and so takes one number per die from the battle's stream where
  // other types take two. Changing the order or number of draws shifts what later users of that
  // stream get.
  const bool positive = _diceType == 1 || random.Range(-1, 1) == 0;
  return positive ? random.Range(1, 7) : random.Range(-6, 0);
}

void GamblerSkillBehaviour::ApplyRoll(const std::vector<int>& dice) {
  _diceList = dice;
  _diceCount = static_cast<int>(dice.size());
  _diceValue = 0;
  for (int pips : dice) _diceValue += pips;
  // Needs the new sum, so it comes last. The last dial number stays as it was until GetBulletPos
  // takes over the new one.
  FormatDiceFlag();
}

void GamblerSkillBehaviour::FormatDiceFlag() { _currentDiceFlag = OnDial(_lastDiceFlag + _diceValue); }

Vector3 GamblerSkillBehaviour::GetBulletPos(const Vector3& attacker) {
  // Type 1 has just two directions: straight ahead for an even sum, one fan step aside for an odd
  // one. The dial is not moved.
  if (_diceType == 1) return Ahead(attacker, _diceValue % 2 != 0 ? FAN_ANGLE : 0.0f);
  // The angle counts steps from dial number 1 and is not wrapped: from number 3, a roll of -4
  // gives 3 - 1 - 4 = -2 steps.
  const float angle = static_cast<float>(_lastDiceFlag - 1) * FAN_ANGLE + static_cast<float>(_diceValue) * FAN_ANGLE;
  // Moves the dial on, so a second call for the same roll would start from the new number.
  _lastDiceFlag = _currentDiceFlag;
  return Ahead(attacker, angle);
}

Vector3 GamblerSkillBehaviour::DicePosition(int index, int count, float spacing) {
  const float sign = index % 2 == 0 ? 1.0f : -1.0f;
  const float i = static_cast<float>(index);
  // Dice alternate around the middle. Three stand at 0, -spacing and +spacing, two at +spacing/2
  // and -spacing/2. The index is a float because 1/2 as integers would be 0 and put die 1 onto die
  // 0.
  const float x = count % 2 != 0 ? std::ceil(i / 2) * spacing * sign : std::ceil((i + 1) / 2) * (spacing / 2) * sign;
  return {x, DICE_POS_Y, 0};
}

zarn::engine::Routine GamblerSkillBehaviour::WaitForRollingDice() {
  co_await WaitSeconds(ROLLING_START_DELAY);
  StartRolling();
}

zarn::engine::Routine GamblerSkillBehaviour::WaitForRollingEnd() { co_await WaitSeconds(6); }

void GamblerSkillBehaviour::StartRolling() {
  // Which die shows fake pips changes only what the screen shows.
  const int fake = _needFake && _diceCount > 0 ? zarn::engine::Random::Cosmetic().Range(0, _diceCount) : -1;
  // When no fake die is wanted, `fake` is -1 and matches no index.
  for (int i = 0; i < static_cast<int>(_diceList.size()); ++i) {
    PlayDiceParticle(DicePosition(i, _diceCount, _seperateDis), _diceList[static_cast<std::size_t>(i)], i == fake);
  }
}

void GamblerSkillBehaviour::PlayDiceParticle(const Vector3& position, int pips, bool needFake) {
  ActorAvatarSource* source = Actor::Services().Avatars.get();
  if (!source) return;
  // The callback captures plain values and not `this`, so it does not depend on this behaviour
  // when the die arrives.
  source->Instantiate(pips < 1 ? kMinusDiceTemplate : kPlusDiceTemplate, Vector3(), Quaternion::Identity(), nullptr, true,
                      [position, pips, needFake](SceneObject* dice) {
                        if (!dice) return;
                        dice->GetTransform().SetLocalScale(Vector3(1, 1, 1));
                        dice->GetTransform().SetLocalPosition(position);
                        Actor::Services().Hud->StartRollingDice(*dice, pips, needFake);
                      });
}

}  // namespace ZarnGamePlay
