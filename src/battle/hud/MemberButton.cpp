/*
 * Keeps one team member's portrait in step with the actor bound to it. InitData writes the name,
 * job sprite and team number and sets the flag that makes OnFrame redraw the HP gauge. Death and
 * birth events, heard only while the button is active, move the cover, and a birth also restarts
 * the redrawing. RefreshState sets the cover for a target choice, and OnClick turns a tap on a
 * choosable member into the end of that choice. The parts are looked up in OnCreated, so InitData
 * has to come after it to fill them.
 */
#include "battle/hud/MemberButton.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/hud/HudParts.h"
#include "battle/hud/HudServices.h"
#include "battle/skills/Skill.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UISprite.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ZarnEventArgs.h"

namespace ZarnGameUI {

ZARN_COMPONENT(MemberButton);

using ZarnGamePlay::Actor;
using ZarnGamePlay::BattleManager;
using ZarnNotification::ArgKeys;
using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {
// The act code of a skill target picked by hand (the battle room's messages).
constexpr int kChooseTargetAct = 6;

void SetAlpha(zarn::ui::UIWidget* widget, float alpha) {
  if (widget) widget->SetAlpha(alpha);
}

// False when there is no battle manager, so the member then gets the plain team number 1.
[[nodiscard]] bool IsTeamInstance() {
  const BattleManager* manager = BattleManager::Instance.Get();
  return manager && manager->CurrentBattleType() == ZarnGamePlay::BattleTypes::MPVE;
}
}  // namespace

void MemberButton::OnCreated() {
  _widget = Object().GetComponent<zarn::ui::UIWidget>();
  _hpIcon = PartOf<zarn::ui::UISprite>(Object(), "HpIcon");
  _cover = PartOf<zarn::ui::UISprite>(Object(), "Cover");
  _nameLabel = PartOf<zarn::ui::UILabel>(Object(), "NameLabel");
  _teamNumber = PartOf<zarn::ui::UILabel>(Object(), "TeamNumber");
}

void MemberButton::OnActivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.AddEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&MemberButton::OnActorIsDead>(this));
  center.AddEventHandler(Events::ACTOR_IS_BIRTH, EventHandler::Bind<&MemberButton::OnActorIsBirth>(this));
}

// Has to name the same events, methods and object as OnActivated, or a switched-off button would
// go on hearing about deaths and births.
void MemberButton::OnDeactivated() {
  NotificationCenter& center = NotificationCenter::GetInstance();
  center.RemoveEventHandler(Events::ACTOR_IS_DEAD, EventHandler::Bind<&MemberButton::OnActorIsDead>(this));
  center.RemoveEventHandler(Events::ACTOR_IS_BIRTH, EventHandler::Bind<&MemberButton::OnActorIsBirth>(this));
}

Actor* MemberButton::BoundActor() const { return _actor.Get(); }

float MemberButton::CoverAlpha() const {
  const zarn::ui::UISprite* cover = _cover.Get();
  return cover ? cover->Alpha() : 0.0f;
}

void MemberButton::InitData(Actor* actor) {
  // Without a bound actor the frame, click, death and birth handlers all return without doing
  // anything, so an empty slot needs no further flag.
  if (!actor) {
    _actor.Reset();
    SetAlpha(_widget.Get(), 0);
    return;
  }
  _actor = actor;
  _needRefreshProgress = true;
  const ZarnGamePlay::Hero* hero = actor->GetHero().get();
  if (zarn::ui::UISprite* gauge = _hpIcon.Get(); gauge && hero) gauge->spriteName = std::to_string(hero->CharacterItem->JobType);
  if (zarn::ui::UILabel* name = _nameLabel.Get(); name && hero) name->SetText(hero->Item->ItemName);
  if (zarn::ui::UILabel* number = _teamNumber.Get()) {
    const HudServerBattle& server = *Hud::Services().Server;
    // The instance test comes first, so the server is asked about the actor only in an MPVE
    // battle. In other battles, and for an actor that is not a server actor, the label reads 1.
    const bool serverActor = IsTeamInstance() && server.IsServerActor(*actor);
    number->SetText(serverActor ? std::to_string(server.GetTeamNumberByUID(server.OwnerUID(*actor))) : std::string("1"));
  }
  RefreshState();
}

// Outside a choice the cover is lifted only from a living actor. A dead one keeps the cover it
// has, which OnActorIsDead raised if the button heard the death.
void MemberButton::RefreshState() {
  const Actor* actor = _actor.Get();
  if (!actor) return;
  const BattleManager* manager = BattleManager::Instance.Get();
  if (manager && manager->IsChoosingTarget) {
    SetAlpha(_cover.Get(), actor->CanBeChoosed ? 0.0f : 1.0f);
  } else if (!actor->IsDead()) {
    SetAlpha(_cover.Get(), 0);
  }
}

void MemberButton::RefreshProgress() {
  Actor* actor = _actor.Get();
  zarn::ui::UISprite* gauge = _hpIcon.Get();
  if (!actor || !gauge) return;
  if (actor->IsDead()) {
    gauge->SetFillAmount(0);
    // Ends the redrawing on each frame, since a dead member's gauge stays empty. InitData or the
    // birth event starts it again.
    _needRefreshProgress = false;
    return;
  }
  ZarnGamePlay::Hero* hero = actor->GetHero().get();
  const float max = hero ? hero->MaxHP() : 0.0f;
  // A missing hero leaves max at 0, so this one test guards both the pointer and the division. 150
  // of 600 HP fills the gauge to 0.25.
  gauge->SetFillAmount(max > 0 ? hero->HP() / max : 0.0f);
}

void MemberButton::OnFrame() {
  if (_needRefreshProgress && _actor) RefreshProgress();
}

void MemberButton::OnClick() {
  Actor* actor = _actor.Get();
  BattleManager* manager = BattleManager::Instance.Get();
  if (!actor || !actor->CanBeChoosed || !manager) return;
  if (manager->CurrentBattleType() != ZarnGamePlay::BattleTypes::MPVE) {
    manager->EndChooseSkillTarget(actor);
    return;
  }
  zarn::io::Json message = zarn::io::Json::object();
  message["act"] = kChooseTargetAct;
  // Caster and skill are read before EndChooseSkillTarget ends the choice they belong to. Either
  // one, if missing, is sent as 0.
  message["cid"] = manager->SkillCaster() ? manager->SkillCaster()->ActorId : 0;
  message["skillId"] = manager->CastingSkill() ? manager->CastingSkill()->Item->ItemID : 0;
  message["targetId"] = actor->ActorId;
  Hud::Services().Server->SendAct(message);
  manager->EndChooseSkillTarget(nullptr);
}

// A death or birth event may concern some other actor, so each handler compares ids first. An
// event without an actorId, or a button without an actor, matches nothing.
bool MemberButton::IsMine(const ZarnNotification::ZarnEventArgs* e) const {
  const Actor* actor = _actor.Get();
  const int* id = e ? e->Data().Get(ArgKeys::actorId) : nullptr;
  return actor && id && *id == actor->ActorId;
}

void MemberButton::OnActorIsDead(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (IsMine(e)) SetAlpha(_cover.Get(), 1);
}

void MemberButton::OnActorIsBirth(const std::any*, ZarnNotification::ZarnEventArgs* e) {
  if (!IsMine(e)) return;
  SetAlpha(_cover.Get(), 0);
  // Set before the redraw because RefreshProgress clears the flag again if the actor still counts
  // as dead. The direct call updates the gauge now instead of on the next frame.
  _needRefreshProgress = true;
  RefreshProgress();
}

}  // namespace ZarnGameUI
