#pragma once
// The buff engine's services with the battle actors' skill conditions: a
// buff's EffectConditions and its per-hit conditions are tested by
// SkillConditionChecker between the actors behind the buff carriers. The
// camp lists and the battle mode are the actors' battle services'; a new
// skill effect of a buff runs in the giver's SkillEffectManager. The
// start-up library installs it (the battle flow may derive from it for the
// battle facts); a carrier that is not an actor's holds no condition. Whether
// the battle is the client's and who its boss is come from the actors'
// battle services.
#include "battle/heroes/buffs/PoolBuffBattleServices.h"

namespace ZarnGamePlay {

class ActorBuffBattleServices : public PoolBuffBattleServices {
public:
  [[nodiscard]] bool IsBuffConditionReady(const BuffItem& item, BuffCarrier* attacker, BuffCarrier* carrier) const override;
  [[nodiscard]] bool IsBuffEffectReady(int conditionId, BuffCarrier* attacker, BuffCarrier* target) const override;
  // The battle facts of the actors' battle services.
  [[nodiscard]] bool IsClientBattle() const override;
  [[nodiscard]] BuffCarrier* CurrentBoss() const override;
  [[nodiscard]] bool IsBattleModeB() const override;
  [[nodiscard]] std::vector<BuffCarrier*> GetBattleCampTargetsBySide(const BuffCarrier& view, bool enemies) const override;
  void HandleEffectItems(BuffCarrier& attacker, const std::vector<int>& effectIds, BuffCarrier& target,
                         const std::shared_ptr<BuffSkill>& skill, zarn::engine::Vector3 warHeadPos) override;
};

}  // namespace ZarnGamePlay
