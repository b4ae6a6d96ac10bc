#pragma once
// What the buff engine needs of the modules above it: of the battle flow (the
// battle type and module, story mode, actors by id, the damage statistics),
// of the skill conditions, of the pool of buff instances and of the
// presentation (icons, particles, sounds), which a headless battle records as
// calls. The start-up library hands the battle side to
// BuffManager::SetBattleServices; this base describes no battle and keeps its
// own first-in first-out pool of instances.
#include "battle/heroes/HeroBattleFacts.h"
#include "battle/heroes/buffs/BuffCarrier.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZarnGamePlay {

class BuffItem;
class SingleBuff;

// One presentation call of a buff, as recorded.
struct BuffPresentationCall {
  std::string what;   // "icon", "icon-", "particle", "particles-clear", "audio", "audio-stop", "floating"
  int buffKey = 0;
  std::string asset;  // icon name or particle template path
  int number = 0;     // audio id, body-part index or layer count
  int index = 0;      // icon index
  bool flag = false;  // lasting particle, start sound, forced clear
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

  // --- skill conditions: the buff's EffectConditions hold between giver and carrier
  [[nodiscard]] virtual bool IsBuffConditionReady(const BuffItem& item, BuffCarrier* attacker, BuffCarrier* carrier) const {
    return true;
  }

  // --- the pool of buff instances, first in first out
  [[nodiscard]] virtual std::shared_ptr<SingleBuff> GetSingleBuff();
  virtual void StoreSingleBuff(std::shared_ptr<SingleBuff> buff);

  // --- presentation
  virtual void Present(const BuffPresentationCall& call) { Presented.push_back(call); }
  std::vector<BuffPresentationCall> Presented;

protected:
  // A fresh instance when the pool is empty.
  [[nodiscard]] virtual std::shared_ptr<SingleBuff> NewSingleBuff();

private:
  std::deque<std::shared_ptr<SingleBuff>> _pool;
};

}  // namespace ZarnGamePlay
