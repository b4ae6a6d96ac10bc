#pragma once
// What the buff engine needs of the modules above it: of the battle flow (the
// battle type and module, story mode, actors by id, the damage statistics),
// of the skill conditions, of the pool of buff instances and effect objects,
// and of the presentation (icons, particles, sounds), which a headless battle
// records as calls. The start-up library hands the battle side to
// BuffManager::SetBattleServices; this base describes no battle and keeps its
// own first-in first-out pool of instances.
#include "battle/heroes/HeroBattleFacts.h"
#include "battle/heroes/buffs/BuffCarrier.h"
#include "platform/engine/Quaternion.h"
#include "shell/FifoQueue.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zarn::engine {
class SceneObject;
class Transform;
}  // namespace zarn::engine

namespace ZarnGamePlay {

class BuffItem;
class BuffSkill;
class SingleBuff;

// One presentation call of a buff, as recorded.
struct BuffPresentationCall {
  std::string what;   // "icon", "boss-icon", "icon-remove", "particle", "particles-clear", "audio", "audio-stop"
  int buffKey = 0;
  std::string asset;  // icon name or particle template path
  int number = 0;     // audio id, body-part index or layer count
  int index = 0;      // icon index
  bool flag = false;  // lasting particle, start sound, forced clear
  // The buff's carrier, for the moment of the call; the icons' duration (s)
  // and the actor id of the buff's giver.
  BuffCarrier* carrier = nullptr;
  float time = 0;
  int attackerId = 0;
  friend bool operator==(const BuffPresentationCall&, const BuffPresentationCall&) = default;
};

class BuffBattleServices {
public:
  virtual ~BuffBattleServices() = default;

  // --- battle flow
  // The battle type code; 0 (None) outside battles.
  [[nodiscard]] virtual int CurrentBattleType() const { return 0; }
  [[nodiscard]] virtual BattleModules CurrentBattleModule() const { return BattleModules::None; }
  // The battle state is StoryMode: buff clocks stand still.
  [[nodiscard]] virtual bool IsStoryMode() const { return false; }
  [[nodiscard]] virtual BuffCarrier* GetActorByActorId(int actorId) const { return nullptr; }
  // Actor id -> [damage dealt, healing dealt, damage taken]; null when no
  // client battle keeps statistics.
  [[nodiscard]] virtual std::map<int, std::array<int, 3>>* BattleDamageStatistics() { return nullptr; }
  // Game seconds of the current frame.
  [[nodiscard]] virtual float FrameDeltaTime() const;
  // The global setting "MaxCKLValue".
  [[nodiscard]] virtual float MaxCKLValue() const { return 0; }

  // The client simulates the battle (the server-driven battle answers false).
  [[nodiscard]] virtual bool IsClientBattle() const { return true; }
  // The battle mode is BattleMode_B (the player team circles the boss).
  [[nodiscard]] virtual bool IsBattleModeB() const { return false; }
  // Some living player actor may move; the stop of the team's circling.
  [[nodiscard]] virtual bool CanMoveTeamInBattle() const { return true; }
  virtual void StopMoveTeamInModeB() {}
  // The camp list of `view`'s opponents (`enemies`) or of its own camp, the
  // viewer included, in camp order.
  [[nodiscard]] virtual std::vector<BuffCarrier*> GetBattleCampTargetsBySide(const BuffCarrier& view, bool enemies) const {
    return {};
  }
  // The precedence lists of the target search: the actor onto its side's
  // list, and off it. The base keeps the actor ids in one list.
  virtual void AddPrecedenceCampTargets(BuffCarrier& actor);
  virtual void RemovePrecedenceCampTargets(BuffCarrier& actor);
  [[nodiscard]] const std::vector<int>& PrecedenceCampTargetIds() const noexcept { return _precedence; }
  // The player team's attributes that buffs change, by TeamBuffAttribute
  // index (None 0, MoveSpeedPercent 1, DisturbDirection 2, InitialMovepeed 3).
  static constexpr int kTeamBuffAttributesCount = 4;
  [[nodiscard]] std::array<float, kTeamBuffAttributesCount>& TeamBuffAffectAttributes() noexcept { return _teamAttributes; }
  // `attacker`'s skill effects with these ids, on `target` (no warhead). The
  // base has no skill effects: it logs once.
  virtual void HandleEffectItems(BuffCarrier& attacker, const std::vector<int>& effectIds, BuffCarrier& target,
                                 const std::shared_ptr<BuffSkill>& skill, zarn::engine::Vector3 warHeadPos);

  // The actors linked under an average-damage-link key: one more, one fewer
  // (never below 0), and how many; 0 when none.
  virtual void AddAverageDamageLinkByKey(int buffKey);
  virtual void RemoveAverageDamageLinkByKey(int buffKey);
  [[nodiscard]] virtual int GetAverageDamageLinkActorsCountByBuffKey(int buffKey) const;

  // --- skill conditions: the buff's EffectConditions hold between giver and carrier
  [[nodiscard]] virtual bool IsBuffConditionReady(const BuffItem& item, BuffCarrier* attacker, BuffCarrier* carrier) const {
    return true;
  }
  // The skill condition with this id holds between attacker and target.
  [[nodiscard]] virtual bool IsBuffEffectReady(int conditionId, BuffCarrier* attacker, BuffCarrier* target) const {
    return true;
  }

  // --- battle flow, HUD, camera and sound for the rows that drive them. Each
  // default does nothing (or answers "none") and logs once, at its first use,
  // that the battle side does not serve it.
  [[nodiscard]] virtual BuffCarrier* CurrentBoss() const;
  // The player team's actors in order; the centre locator of the group.
  [[nodiscard]] virtual std::vector<BuffCarrier*> PlayerTeam() const;
  [[nodiscard]] virtual zarn::engine::Transform* TeamCenterLocator() const;
  virtual void TransferSingle(int transferType, float angle, zarn::engine::Transform* node);
  virtual void UpdateCameraForTransfer();
  // The client battle manager builds the summons and traps a row describes.
  virtual void InstantiateSummonTeam(BuffCarrier* attacker, BuffCarrier* carrier, const std::vector<double>& row,
                                     const zarn::engine::Vector3& warHeadPos, int skillLevel, bool isAffectBattleEnd);
  virtual void InstantiateSummonTrap(BuffCarrier* attacker, const zarn::engine::Vector3& birthPos,
                                     const std::vector<double>& row);
  virtual void ExcuteStoryLine(int storyId);
  // At 0 or below the battle is lost.
  virtual void SubtractBattleSurvivalScore(float amount);
  virtual void PlayActorDubById(int voiceId);
  // Skill effect id -> the actors locked as its targets; null outside a client battle.
  [[nodiscard]] virtual std::map<int, std::vector<BuffCarrier*>>* LockedSkillEffectTargets();
  // The battle HUD panel; false (and nothing done) when there is none.
  virtual bool SetMarkdeEffect(bool isAdd, int textNumber);
  virtual void ClearEnergyBall();
  virtual void ConfigEnergyBallContainer(int balls);
  virtual void FlyToUIByTypeID(int itemTypeId, const zarn::engine::Vector3& from);
  // A tip panel by name, without parameters; a notification to the screen scripts.
  virtual void ShowTipPanel(const std::string& panel);
  virtual void NotifyScripts(int notification);
  // The locale text of a key.
  [[nodiscard]] virtual std::string LocaleText(const std::string& key) const;

  // --- the pool of buff instances, first in first out
  [[nodiscard]] virtual std::shared_ptr<SingleBuff> GetSingleBuff();
  virtual void StoreSingleBuff(std::shared_ptr<SingleBuff> buff);
  // Makes idle instances until the pool holds `idle`: the battle's start
  // makes the instances its buffs take at once, so that none is made mid-fight.
  void ReserveSingleBuffs(std::size_t idle);

  // --- faults of the records
  // True the first time these services hear of a fault of the buff's row of
  // this effect type: a bad row is logged once per battle's services, not at
  // each of its applications.
  [[nodiscard]] bool FirstRowFault(int buffId, int effectType) { return _rowFaultsTold.insert({buffId, effectType}).second; }

  // --- presentation
  virtual void Present(const BuffPresentationCall& call) { Presented.push_back(call); }
  std::vector<BuffPresentationCall> Presented;

  // --- effect objects (particles, the link line) from the object pool. The
  // base makes none: `ready` is never called.
  using ObjectReady = std::function<void(zarn::engine::SceneObject*)>;
  // A copy of the template at `path`, placed and shown as asked, to `ready`:
  // at once or in a later frame.
  virtual void InstantiateTemplate(const std::string& path, const zarn::engine::Vector3& pos,
                                   const zarn::engine::Quaternion& rot, bool visible, ObjectReady ready) {}
  // Gives a copy back after `delay` seconds (at once when delay <= 0).
  virtual void StoreObject(zarn::engine::SceneObject* object, float delay) {}
  // Lets a lasting effect fade out, then gives it back.
  virtual void FadeOutObject(zarn::engine::SceneObject& object) { StoreObject(&object, 0); }
  // Scales an effect to a carrier's size.
  virtual void ScaleParticle(zarn::engine::SceneObject& object, float scale) {}

protected:
  // A fresh instance when the pool is empty.
  [[nodiscard]] virtual std::shared_ptr<SingleBuff> NewSingleBuff();

private:
  FifoQueue<std::shared_ptr<SingleBuff>> _pool;
  std::map<int, int> _averageLinks;  // buff key -> actors linked (above 0)
  std::vector<int> _precedence;      // actor ids, in the order they came
  std::array<float, kTeamBuffAttributesCount> _teamAttributes{};
  std::set<std::pair<int, int>> _rowFaultsTold;  // (buff id, effect type)
};

}  // namespace ZarnGamePlay
