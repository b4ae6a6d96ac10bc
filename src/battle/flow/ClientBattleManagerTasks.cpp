// The map level's tasks: what they count during a client battle and whether
// they are met. Tasks are scanned in the order of the level's task list.
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"

#include "battle/actors/Actor.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Log.h"
#include "records/maps/MapLevelItem.h"
#include "records/vocabulary/MapLevelTypes.h"

namespace ZarnGamePlay {

using zarn::engine::Log;

namespace {

// The enumerators are unscoped so that they compare directly with the plain int Type of a task
// record. Their numbers must stay equal to the values in the level data.
enum TaskKind : int { kInterruptSkill = 1, kKeepHp = 3, kStartSkillInWindow = 4, kKillEnemies = 5 };

}  // namespace

// Ids without a record in TaskData are dropped, so callers may use TaskData.at on each id returned
// here. The level's order is kept, which makes front() the first such task of the level.
std::vector<int> ClientBattleManager::TaskIdsOfType(int type) const {
  std::vector<int> ids;
  for (int id : MapLevel()->MapTask) {
    const auto found = TaskData.find(id);
    if (found != TaskData.end() && found->second->Type == type) ids.push_back(id);
  }
  return ids;
}

// Does nothing outside teach maps, so callers need not check the map type first.
void ClientBattleManager::TellTeacher() const {
  if (MapLevel()->MapType != MapLevelTypes::Map_Teach) return;
  if (const BattleManager* coordinator = coordinator_ ? coordinator_ : BattleManager::Instance.Get()) {
    coordinator->Services().Environment->CallScript("TeacherRefreshTaskValue");
  }
}

void ClientBattleManager::ResetTask() {
  // Only counters that already exist are zeroed; a task that was never counted gets no entry here.
  for (int id : MapLevel()->MapTask) {
    if (TaskValue.contains(id)) TaskValue[id] = 0;
  }
}

void ClientBattleManager::AddInterruptCount(const Skill& skill) {
  if (IsInTeachGuide) return;
  for (int id : TaskIdsOfType(kInterruptSkill)) {
    if (!TaskData.at(id)->InterruptSkill.Contains(skill.ItemID())) continue;
    ++TaskValue[id];
    // On a teach map the first matching task takes the count and the script is told at once. On
    // other maps every matching task counts the same interrupt.
    if (MapLevel()->MapType == MapLevelTypes::Map_Teach) {
      TellTeacher();
      return;
    }
  }
}

void ClientBattleManager::AddStartSkillCount(const Skill& skill) {
  for (int id : TaskIdsOfType(kStartSkillInWindow)) {
    const MapTaskItem& task = TaskData.at(id);
    // Read below as: the started skill, the enemy's monster id, the skill that enemy must be
    // performing, and the two ends of the time window.
    const std::vector<int>& v = task->Value;
    if (v.size() < 5) {
      Log::Error("client battle: task {} needs five values, it has {}", id, v.size());
      continue;
    }
    if (v[0] != skill.ItemID()) continue;
    const Actor* enemy = GetEnemyByMonsterId(v[1]);
    if (!enemy) return;
    const SkillBehaviour* performance = enemy->CurrentSkillBehaviour();
    if (!performance || !performance->GetSkillItem().IsBuilt() || performance->GetSkillItem()->ItemID != v[2]) continue;
    const float counter = performance->TimeCounter();
    // Both ends are exclusive: with a window of 2 to 4, a counter of 3.0 counts, while 2.0 and 4.0
    // do not.
    if (static_cast<float>(v[3]) < counter && counter < static_cast<float>(v[4])) ++TaskValue[id];
    if (TaskValue[id] >= task->Count) {
      // Reaching the count ends the battle as an escape.
      if (const BattleManager* coordinator = coordinator_ ? coordinator_ : BattleManager::Instance.Get()) {
        coordinator->Services().Client->MissionAccomplished(true);
      }
    }
  }
}

// Without such a task the answer is true, so the level puts no condition on HP. Otherwise the
// first task's value is rewritten on each call: 0 if a hero fails, 1 if all hold.
bool ClientBattleManager::CheckHPSatisfy() {
  const std::vector<int> ids = TaskIdsOfType(kKeepHp);
  if (ids.empty()) return true;
  const int id = ids.front();
  const MapTaskItem& task = TaskData.at(id);
  TaskValue[id] = 0;
  const float threshold = task->Value.empty() ? 0.0f : static_cast<float>(task->Value.front());
  const BattleManager* coordinator = coordinator_ ? coordinator_ : BattleManager::Instance.Get();
  if (coordinator) {
    for (const Actor* actor : coordinator->GetBattleCampTargetsBySide(BattleSide::Player, BattleSide::Player)) {
      // Reaching the threshold already fails: at 30, a hero with 30 HP breaks the task and one
      // with 31 keeps it. With no value given the threshold is 0, so only a hero without HP left
      // fails.
      if (actor && actor->GetHero() && actor->GetHero()->HP() <= threshold) return false;
    }
  }
  TaskValue[id] = 1;
  return TaskValue[id] >= task->Count;
}

// The dead are recounted from the camp list on each call instead of being added up, so repeated
// calls cannot count one enemy twice.
bool ClientBattleManager::CheckEnemyDeadTask() {
  const std::vector<int> ids = TaskIdsOfType(kKillEnemies);
  if (ids.empty()) return true;
  const int id = ids.front();
  int dead = 0;
  if (const BattleManager* coordinator = coordinator_ ? coordinator_ : BattleManager::Instance.Get()) {
    for (const Actor* actor : coordinator->GetBattleCampTargetsBySide(BattleSide::Enemy, BattleSide::Player)) {
      if (actor && actor->IsDead()) ++dead;
    }
  }
  TaskValue[id] = dead;
  if (dead < TaskData.at(id)->Count) return false;
  TellTeacher();
  return true;
}

Actor* ClientBattleManager::GetEnemyByMonsterId(int monsterId) const {
  const auto section = _enemies.find(_curSectionIndex);
  // Looks only in the wave now fighting, and skips the dead, so a living enemy with the same id is
  // found behind a dead one.
  if (section == _enemies.end()) return nullptr;
  for (Actor* actor : section->second) {
    if (actor && !actor->IsDead() && actor->GetHero() && actor->GetHero()->InstanceID() == monsterId) return actor;
  }
  return nullptr;
}

}  // namespace ZarnGamePlay
