#include "battle/flow/CoordinatorServices.h"

#include "battle/actors/Actor.h"
#include "battle/actors/ActorBuffCarrier.h"
#include "battle/flow/BattleManager.h"
#include "platform/engine/SceneObject.h"

namespace ZarnGamePlay {

namespace {

BattleManager* Coordinator() { return BattleManager::Instance.Get(); }

bool InStoryMode(const BattleManager* manager) {
  return manager && manager->Services().Client->CurrentState() == BattleStates::StoryMode;
}

}  // namespace

BattleModules CoordinatorHeroFacts::CurrentBattleModule() const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->CurrentBattleModule() : BattleModules::None;
}
MapLevelItem CoordinatorHeroFacts::CurrentMapLevelItem() const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->CurrentMapLevelItem() : MapLevelItem();
}
zarn::io::JsonNode CoordinatorHeroFacts::BattleHeroAttributes() const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->BattleHeroAttributes : zarn::io::JsonNode::Missing();
}
void CoordinatorHeroFacts::SetBattleTimingSpeed(float speed) {
  if (BattleManager* manager = Coordinator()) manager->BattleTimingSpeed = speed;
}

BattleModules CoordinatorSkillServices::CurrentBattleModule() const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->CurrentBattleModule() : BattleModules::None;
}
bool CoordinatorSkillServices::IsClientBattle() const {
  const BattleManager* manager = Coordinator();
  return manager && manager->IsClientBattle();
}
bool CoordinatorSkillServices::IsStoryMode() const { return InStoryMode(Coordinator()); }

const ActorList& CoordinatorActorServices::GetBattleCampTargetsBySide(BattleSide view, BattleSide side) const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->GetBattleCampTargetsBySide(view, side) : Empty();
}
const ActorList& CoordinatorActorServices::PlayerTeam() const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->PlayerTeam : Empty();
}
Actor* CoordinatorActorServices::CurrentBossActor() const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->CurrentBossActor() : nullptr;
}
int CoordinatorActorServices::CurrentBattleModule() const {
  const BattleManager* manager = Coordinator();
  return manager ? static_cast<int>(manager->CurrentBattleModule()) : 0;
}
bool CoordinatorActorServices::IsBattleModeB() const {
  const BattleManager* manager = Coordinator();
  return manager && manager->CurrentBattleMode == BattleModes::BattleMode_B;
}
bool CoordinatorActorServices::InBattle() const {
  const BattleManager* manager = Coordinator();
  return manager && manager->CurrentBattleType() != BattleTypes::None;
}
bool CoordinatorActorServices::CanRendererAlliance() const {
  const BattleManager* manager = Coordinator();
  return !manager || manager->CanRendererAlliance;
}
bool CoordinatorActorServices::IsTeachMap() const {
  const BattleManager* manager = Coordinator();
  return manager && manager->CurrentMapLevelItem()->MapType == MapLevelTypes::Map_Teach;
}
bool CoordinatorActorServices::IsClientBattle() const {
  const BattleManager* manager = Coordinator();
  return manager && manager->IsClientBattle();
}
bool CoordinatorActorServices::BattleStateRuns() const {
  const BattleManager* manager = Coordinator();
  return manager && manager->Services().Client->CurrentState() != BattleStates::None;
}
bool CoordinatorActorServices::IsChoosingTarget() const {
  const BattleManager* manager = Coordinator();
  return manager && manager->IsChoosingTarget;
}
bool CoordinatorActorServices::IsInChooseTargetGuide() const {
  const BattleManager* manager = Coordinator();
  return manager && manager->IsInChooseTargetGuide;
}
bool CoordinatorActorServices::NeedBossIntroduce() const {
  const BattleManager* manager = Coordinator();
  return manager && manager->CurrentMapLevelItem()->NeedBossIntroduce;
}
zarn::engine::RandomStream& CoordinatorActorServices::Random() {
  if (BattleManager* manager = Coordinator()) return manager->SimulationRandom();
  return ActorBattleServices::Random();
}
void CoordinatorActorServices::OnActorSetToDead(Actor& actor) {
  BattleManager* manager = Coordinator();
  if (!manager || actor.Type != ActorType::Actor) return;
  const std::string& tag = actor.Object().Tag();
  if (tag == "Player") manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::Hero_Death_Count_Limited);
  else if (tag == "Hostage") manager->RefreshBattleStarByRuleType(BattleStarRuleTypes::Hostage_Death_Count_Limited);
}
void CoordinatorActorServices::RefreshBattleStarByRuleType(BattleStarRuleTypes ruleType) {
  if (BattleManager* manager = Coordinator()) manager->RefreshBattleStarByRuleType(ruleType);
}

int CoordinatorBuffServices::CurrentBattleType() const {
  const BattleManager* manager = Coordinator();
  return manager ? static_cast<int>(manager->CurrentBattleType()) : 0;
}
BattleModules CoordinatorBuffServices::CurrentBattleModule() const {
  const BattleManager* manager = Coordinator();
  return manager ? manager->CurrentBattleModule() : BattleModules::None;
}
bool CoordinatorBuffServices::IsStoryMode() const { return InStoryMode(Coordinator()); }
BuffCarrier* CoordinatorBuffServices::GetActorByActorId(int actorId) const {
  const BattleManager* manager = Coordinator();
  return manager ? ActorBuffCarrier::Of(manager->GetActorByActorId(actorId)) : nullptr;
}
int CoordinatorBuffServices::GetAverageDamageLinkActorsCountByBuffKey(int buffKey) const {
  const BattleManager* manager = Coordinator();
  if (!manager) return 0;
  auto it = manager->AverageDamageLinkedCount.find(buffKey);
  return it == manager->AverageDamageLinkedCount.end() ? 0 : it->second;
}

}  // namespace ZarnGamePlay
