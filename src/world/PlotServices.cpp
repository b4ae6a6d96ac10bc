/*
 * Gives plots one access point to the running battle, its actors, skill records, templates, panels
 * and the camera. The battle calls look up their manager anew on every call and fall back to None,
 * an empty list or no action when there is none. Copies for avatars and skill effects both come
 * from Instantiate, which turns a load error into a log line and null; its callers then destroy a
 * copy that lacks the component they need. The class keeps no state, and its camera calls only
 * report the PlotCamera seam.
 */
#include "world/PlotServices.h"

#include "battle/actors/Actor.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/actors/locomotion/FollowPath.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/ClientBattleManager.h"
#include "battle/heroes/EnemyHero.h"
#include "battle/heroes/Hero.h"
#include "battle/skills/HeroSkills.h"
#include "battle/skills/Skill.h"
#include "records/StaticConfigManager.h"
#include "records/skills/SkillCondition.h"
#include "shell/AssetLoader.h"
#include "shell/SeamRegistry.h"
#include "ui/TemplatePanel.h"
#include "ui/UIManager.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

#include <exception>

namespace ZarnGamePlay {

using AssetBundleManagement::AssetLoader;
using zarn::engine::Log;
using zarn::engine::SceneObject;
using ZarnDaemon::Seam;
using ZarnDaemon::SeamRegistry;

namespace {

// The template of every actor's base object, as the client battle loads it.
constexpr const char* kAvatarTemplate = "ZarnTemplates/Avatar/HeroBase";

}  // namespace

// The type comes from BattleManager while the flow state below comes from ClientBattleManager, so
// one can read None while the other holds a real value.
BattleTypes PlotServices::CurrentBattleType() {
  const BattleManager* coordinator = BattleManager::Instance.Get();
  return coordinator ? coordinator->CurrentBattleType() : BattleTypes::None;
}

BattleStates PlotServices::CurrentState() {
  const ClientBattleManager* client = ClientBattleManager::Instance.Get();
  return client ? client->CurrentState : BattleStates::None;
}

// Without a client battle manager the request is dropped and nothing is logged; the same holds for
// the two calls after this one.
void PlotServices::SetBattleState(BattleStates state) {
  if (ClientBattleManager* client = ClientBattleManager::Instance.Get()) client->SetBattleState(state);
}

void PlotServices::CheckBattleState() {
  if (ClientBattleManager* client = ClientBattleManager::Instance.Get()) client->CheckBattleState();
}

void PlotServices::CheckPointBattleStart() {
  if (ClientBattleManager* client = ClientBattleManager::Instance.Get()) client->CheckPointBattleStart();
}

// The list is the caller's own, but the actors in it are plain pointers that it does not own, so
// they should not be kept beyond the actors' lifetime.
std::vector<Actor*> PlotServices::EnemyTeam() {
  const BattleManager* coordinator = BattleManager::Instance.Get();
  return coordinator ? coordinator->EnemyTeam() : std::vector<Actor*>{};
}

// The cast gives null both for an actor without a hero and for a hero that is no EnemyHero, so
// either case ends in "no plots" without a separate test.
std::shared_ptr<const PlotMap> PlotServices::PlotsOf(Actor& actor) {
  const auto* enemy = dynamic_cast<const EnemyHero*>(actor.GetHero().get());
  return enemy ? enemy->MapEnemyItem().PlotDic : nullptr;
}

// With no hero both values are 0, so a caller that works out hp / maxHp has to check maxHp first.
PlotHealth PlotServices::Health(Actor& actor) {
  const std::shared_ptr<Hero>& hero = actor.GetHero();
  return hero ? PlotHealth{hero->HP(), hero->MaxHP()} : PlotHealth{};
}

// An id can fail in two ways with the same empty result: a lookup that throws is logged, while a
// record that comes back unbuilt is passed over silently.
std::optional<PlotCondition> PlotServices::Condition(int conditionId) {
  try {
    const SkillCondition condition = StaticConfigManager::GetInstance().GetSkillConditionByItemID(conditionId);
    if (!condition.IsBuilt()) return std::nullopt;
    return PlotCondition{condition->ConditionType, static_cast<float>(condition->ConditionValue)};
  } catch (const std::exception& e) {
    Log::Warning("plot: no skill condition {}: {}", conditionId, e.what());
    return std::nullopt;
  }
}

// The steps build on each other: copy the base template, give it the actor id, attach a hero made
// from itemId, then build the visible avatar. Only a missing template or actor component gives
// null.
SceneObject* PlotServices::SpawnAvatar(int itemId, int actorId) {
  SceneObject* avatar = Instantiate(kAvatarTemplate);
  Actor* actor = avatar ? avatar->GetComponent<Actor>() : nullptr;
  if (!actor) {
    Log::Error("plot: the avatar template has no actor; plot avatar {} is left out", actorId);
    // The copy already exists in the scene at this point, so it is destroyed here rather than left
    // behind without an owner.
    if (avatar) SceneObject::Destroy(avatar);
    return nullptr;
  }
  actor->ActorId = actorId;
  try {
    auto hero = InstanceDataObject::Create<SummonHero>(itemId);
    // A plot avatar fights in no battle, so its battle skills are never set
    // up: its own skills (of its map monster row) are made here, for the
    // skill actions its animations play.
    if (hero->SkillSet && hero->SkillSet->SkillIds().empty()) {
      // Runs only while the skill set is empty, so a hero that already brings skills does not get
      // them a second time. Each row holds the skill id first and an optional second number.
      for (const std::vector<int>& row : hero->MapEnemyItem()->Skills) {
        // A row {12, 3} calls AddSkill(12, 3), a row {12} calls AddSkill(12, 1), and an empty row
        // is skipped because row[0] would not exist.
        if (!row.empty()) hero->SkillSet->AddSkill(row[0], row.size() > 1 ? row[1] : 1);
      }
    }
    // The hero is attached only after its skills are in place; an exception in any step before
    // this leaves the actor without this hero.
    actor->SetHero(std::move(hero));
  } catch (const std::exception& e) {
    Log::Error("plot: hero config {} of plot avatar {} cannot be read: {}", itemId, actorId, e.what());
  }
  // Reached after a hero config error too: the error is logged, but the avatar is still built from
  // itemId and returned.
  actor->InstantiateAvatar(itemId, true, nullptr, false);
  return avatar;
}

// The way points are handed over before the move starts, since PlotMoveToTarget is given only the
// speed and the callback. The return value tells whether a walk was started, not whether it has
// ended; on false, done is never called, so the caller must carry on by itself.
bool PlotServices::WalkPath(SceneObject& walker, const std::vector<SceneObject*>& wayPoints, float speed,
                            std::function<void()> done) {
  auto* follower = walker.GetComponent<AILocomotion::FollowPath>();
  if (!follower) return false;
  follower->SetPlotMove(wayPoints);
  // The generic lambda accepts whatever arguments the follower passes and drops them. It calls
  // done without testing it, so done must hold a function.
  follower->PlotMoveToTarget(speed, [done = std::move(done)](auto&&...) { done(); });
  return true;
}

// The length is read straight after the trigger is set, from the state that layer 0 reports at
// that moment. An empty result means that no trigger was set at all.
std::optional<float> PlotServices::TriggerAnimation(SceneObject& object, const std::string& trigger) {
  const Actor* actor = object.GetComponent<Actor>();
  zarn::engine::Animator* animator = actor ? actor->ActorAnimator() : nullptr;
  if (!animator) return std::nullopt;
  animator->SetTrigger(trigger);
  return animator->GetCurrentState(0).length;
}

// Finds the skill through a chain of actor, hero and skill list in which every missing link gives
// null, so the single test of skill covers them all. Past that test actor and hero are known to
// exist and are used unchecked.
void PlotServices::StartSkillEffect(SceneObject& object, int skillId, SceneObject* target) {
  Actor* actor = object.GetComponent<Actor>();
  const std::shared_ptr<Hero> hero = actor ? actor->GetHero() : nullptr;
  HeroSkills* skills = hero ? HeroSkills::Of(*hero) : nullptr;
  std::shared_ptr<Skill> skill = skills ? skills->GetSkillByItemId(skillId) : nullptr;
  if (!skill) {
    Log::Error("plot: {} has no skill {}; its effect is not played", object.Name(), skillId);
    return;
  }
  // Set before the action is looked up, so the skill stays the actor's current one even when its
  // effect cannot be played.
  actor->CurrentSkill = skill;
  // The action depends on the hero's skin, so the same skill may play another template under
  // another skin; only the first entry of the list is used.
  const auto actions = skill->Item.SkillActionBySkin(hero->SkinId());
  if (!actions || actions->empty()) {
    Log::Error("plot: skill {} of {} has no action; its effect is not played", skillId, object.Name());
    return;
  }
  SceneObject* copy = Instantiate(actions->front());
  SkillBehaviour* behaviour = copy ? copy->GetComponent<SkillBehaviour>() : nullptr;
  if (!behaviour) {
    // A null copy needs no message here because Instantiate has already logged the reason; a copy
    // without a SkillBehaviour is logged and destroyed.
    if (copy) {
      Log::Error("plot: the action {} of skill {} is no skill performance", actions->front(), skillId);
      SceneObject::Destroy(copy);
    }
    return;
  }
  // The attacker is bound before any target is locked. With a null target, or one without an
  // actor, SetLockedTargets is not called.
  behaviour->InitAttackerData(object);
  // The effect is aimed at an actor target; an object target only turned the actor.
  if (Actor* aimed = target ? target->GetComponent<Actor>() : nullptr) behaviour->SetLockedTargets({aimed});
}

void PlotServices::KillActor(SceneObject& object) {
  if (Actor* actor = object.GetComponent<Actor>()) actor->SetActorToDead();
}

// An object with an actor is answered by that actor alone: if it gives no part, the result is null
// and the child locators are not searched.
SceneObject* PlotServices::Locator(SceneObject& object, int bodyPart) {
  // A unit's part: its avatar's locator, or the unit's own place for a part
  // the avatar does not author.
  if (const Actor* actor = object.GetComponent<Actor>()) {
    zarn::engine::Transform* part = actor->GetActorPartByIndex(bodyPart);
    return part ? &part->Object() : nullptr;
  }
  for (ComponentLocator* locator : object.GetComponentsInChildren<ComponentLocator>(true)) {
    // The range test guards the array access, so a negative or too large bodyPart ends in null. A
    // locator with an empty slot is passed over and the next one is tried.
    if (bodyPart >= 0 && bodyPart < ComponentLocator::kLocatorCount && locator->BodyPartsLocator[bodyPart]) {
      return &locator->BodyPartsLocator[bodyPart]->Object();
    }
  }
  return nullptr;
}

// SpawnAvatar and StartSkillEffect call this virtual method, so overriding it also changes where
// their copies come from. Exceptions from loading or copying stop here, which leaves callers with
// null as the one failure to handle.
SceneObject* PlotServices::Instantiate(const std::string& path) {
  try {
    const auto asset = AssetLoader::LoadAsset<zarn::engine::TemplateAsset>(path);
    if (!asset) {
      Log::Error("plot: template {} is missing", path);
      return nullptr;
    }
    return zarn::engine::SceneManager::Instantiate(asset->Value());
  } catch (const std::exception& e) {
    Log::Error("plot: template {} cannot be loaded: {}", path, e.what());
    return nullptr;
  }
}

// The panel is shown first and looked up afterwards; if the manager does not have it by then, the
// result is null. The number is cast unchecked, so it must be a valid PanelName value.
SceneObject* PlotServices::ShowPanel(int panelName) {
  const auto name = static_cast<ZarnGameUI::PanelName>(panelName);
  ZarnGameUI::UIManager::ShowUIPanel(name, nullptr, AssetBundleManagement::AssetUnloadMode::Normal, {});
  ZarnGameUI::TemplatePanel* panel = ZarnGameUI::UIManager::GetUI(name);
  return panel ? &panel->Object() : nullptr;
}

// Reports every panel as finished, so a plot that waits for an opening transition goes on at once
// unless a subclass overrides this.
bool PlotServices::IsPanelPlaying(SceneObject&) { return false; }

// Calls done before returning, so the caller must have its own state ready before it asks for the
// move. An empty done is allowed.
void PlotServices::MoveCamera(const PlotCameraMove&, std::function<void()> done) {
  SeamRegistry::DefaultUsed(Seam::PlotCamera);
  if (done) done();
}

void PlotServices::FollowCameraPath(float) { SeamRegistry::DefaultUsed(Seam::PlotCamera); }
void PlotServices::KeepFollowRange(SceneObject&, bool) { SeamRegistry::DefaultUsed(Seam::PlotCamera); }
void PlotServices::SetPlotCameraState() { SeamRegistry::DefaultUsed(Seam::PlotCamera); }

}  // namespace ZarnGamePlay
