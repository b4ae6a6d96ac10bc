/*
 * Keeps, for each actor, an entry with its status bar, floating numbers and chat bubble, and
 * passes the battle's calls on to them. The widgets are pooled copies: a request hands over an
 * idle copy at once or loads one, and a take function binds it to the actor and records it in the
 * entry. Since a copy can arrive after its actor or this object is gone, each arrival checks both
 * and returns an unwanted copy to the pool. Until a copy has arrived, the forwarding calls find
 * nothing and do nothing.
 */
#include "battle/hud/HudActorWidgets.h"

#include "battle/actors/Actor.h"
#include "battle/flow/BattleManager.h"
#include "battle/heroes/Hero.h"
#include "battle/hud/BattleMainUI.h"
#include "battle/hud/BattlePanelLink.h"
#include "battle/hud/BattlePanelParts.h"
#include "battle/hud/DiceController.h"
#include "battle/hud/HeroChatBubble.h"
#include "battle/hud/HeroStatusInfoBar.h"
#include "battle/hud/HudServices.h"
#include "battle/hud/NumberFloating.h"
#include "battle/hud/SkillNameFloating.h"
#include "battle/skills/Skill.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIFollowTarget.h"
#include "platform/ui/UIWidget.h"

#include <algorithm>
#include <cmath>

namespace ZarnGameUI {

using ZarnGamePlay::HeroStatusInfoBar;
using zarn::engine::Handle;
using zarn::engine::Quaternion;
using zarn::engine::SceneObject;
using zarn::engine::Vector3;

namespace {

constexpr int kHeadLocator = static_cast<int>(ZarnGamePlay::Actor::Locators::Head);
constexpr int kBodyLocator = static_cast<int>(ZarnGamePlay::Actor::Locators::Body);

// Gives null for an actor without that part, so callers pass on an empty target.
SceneObject* LocatorOf(const ZarnGamePlay::Actor& actor, int locator) {
  zarn::engine::Transform* part = actor.GetActorPartByIndex(locator);
  return part ? &part->Object() : nullptr;
}

}  // namespace

// The address alone is not enough: a new actor may be created where a gone one stood. The handle
// must still be alive too, so a stale entry never answers for the newcomer.
const HudActorWidgets::Widgets* HudActorWidgets::Find(const Actor& actor) const {
  for (const Widgets& w : widgets_)
    if (w.key == &actor && w.actor) return &w;
  return nullptr;
}

// Finds or adds the actor's entry. Use the reference before entries are added or erased; code that
// runs later, such as a load callback, has to look the entry up again.
HudActorWidgets::Widgets& HudActorWidgets::Slot(Actor& actor) {
  if (const Widgets* found = Find(actor)) return const_cast<Widgets&>(*found);
  Widgets slot;
  slot.key = &actor;
  slot.actor = &actor;
  widgets_.push_back(std::move(slot));
  return widgets_.back();
}

// The predicate does the clean-up itself: it returns the copies of a gone actor to the pool, then
// reports the entry for erasing. Erasing alone would lose track of copies that were still out.
void HudActorWidgets::ReleaseGone() {
  std::erase_if(widgets_, [](const Widgets& w) {
    if (w.actor) return false;
    if (HeroStatusInfoBar* bar = w.bar.Get()) Hud::Pool().Store(&bar->Object(), 0);
    if (NumberFloating* numbers = w.numbers.Get()) Hud::Pool().Store(&numbers->Object(), 0);
    if (HeroChatBubble* chat = w.chat.Get()) Hud::Pool().Store(&chat->Object(), 0);
    return true;
  });
}

// The Boss tag is tested before Enemy, and anything with neither tag gets the hero numbers.
std::string_view HudActorWidgets::NumbersTemplateOf(const Actor& actor) {
  if (actor.Object().CompareTag("Boss")) return kBossNumbers;
  if (actor.Object().CompareTag("Enemy")) return kMonsterNumbers;
  return kHeroNumbers;
}

// Summons with a limited survival time get no status bar of their own; a summon with a time of 0
// gets one like other actors.
bool HudActorWidgets::HasNoStatusBar(const Actor& actor) {
  return actor.Type == ZarnGamePlay::ActorType::Summon && actor.SurvivalTime() > 0;
}

// Binds a status bar copy to its actor. From here the copy must end up either in the entry or in
// the pool, so the early exit stores it. An actor that went or died during loading is an ordinary
// case and is not logged; only a template without the component is.
void HudActorWidgets::TakeStatusBar(HudActorWidgets* widgets, Actor* bound, SceneObject& object) {
  auto* bar = object.GetComponent<HeroStatusInfoBar>();
  if (!widgets || !bound || !bar || bound->IsDead()) {
    if (!bar) zarn::engine::Log::Error("status bar template without a HeroStatusInfoBar");
    Hud::Pool().Store(&object, 0);
    return;
  }
  bar->InitStatusBarInfo(*bound, ZarnGamePlay::StatusBarType::HP, 0);
  object.GetTransform().SetLocalScale(Vector3::One());
  auto* follow = object.GetComponent<zarn::ui::UIFollowTarget>();
  if (!follow) follow = object.AddComponent<zarn::ui::UIFollowTarget>();
  Hud::Services().View->Follow(*follow, LocatorOf(*bound, kHeadLocator));
  Widgets& slot = widgets->Slot(*bound);
  // Two requests can be under way for one actor. The later arrival replaces the earlier bar, which
  // goes back to the pool; the comparison keeps the bar just set up from being stored.
  if (HeroStatusInfoBar* old = slot.bar.Get(); old && old != bar) Hud::Pool().Store(&old->Object(), 0);
  slot.bar = bar;
}

// Unlike TakeStatusBar it does not turn a dead actor away, so the numbers of a last hit still have
// a place to appear.
void HudActorWidgets::TakeNumbers(HudActorWidgets* widgets, Actor* bound, SceneObject& object) {
  auto* numbers = object.GetComponent<NumberFloating>();
  if (!widgets || !bound || !numbers) {
    if (!numbers) zarn::engine::Log::Error("numbers template without a NumberFloating");
    Hud::Pool().Store(&object, 0);
    return;
  }
  object.GetTransform().SetLocalScale(Vector3::One());
  numbers->ConfigPositionInfo(*bound, LocatorOf(*bound, kBodyLocator));
  // Recorded before LoadFloatingNumberSuccess, so that calls such as HideNumberFloating made from
  // there find the numbers.
  widgets->Slot(*bound).numbers = numbers;
  // The actor's kind may adjust its numbers (a hidden summon hides them).
  bound->LoadFloatingNumberSuccess();
}

void HudActorWidgets::Request(std::string_view url, SceneObject* container, Actor& actor,
                              void (*take)(HudActorWidgets*, Actor*, SceneObject&)) {
  // A copy at hand is set up now; only one still to be loaded needs the
  // callback (which holds the widgets weakly and the actor by handle).
  if (SceneObject* object = Hud::Pool().TakeIdle(url, Vector3::Zero(), Quaternion::Identity(), container, true)) {
    // Here take runs before Request returns, so whatever it relies on has to be in place before
    // Request is called.
    take(this, &actor, *object);
    return;
  }
  Hud::Pool().Instantiate(std::string(url), Vector3::Zero(), Quaternion::Identity(), container, true,
                          [self = weak_from_this(), owner = Handle<Actor>(&actor), take](SceneObject* object) {
                            if (!object) return;
                            const auto widgets = self.lock();
                            // A lost owner or lost widgets reach take as null, and it then stores
                            // the copy.
                            take(widgets.get(), owner.Get(), *object);
                          });
}

// Gives the actor a fresh bar and, once per entry, its numbers. done is called at the end whether
// or not the copies have arrived, so it must not count on StatusBarOf giving a bar. It must hold a
// function, as calling an empty std::function throws.
void HudActorWidgets::InitStatusInfoBar(Actor& actor, std::function<void()> done) {
  // Done before the entry is looked up, because erasing entries could leave the reference pointing
  // nowhere.
  ReleaseGone();
  Widgets& slot = Slot(actor);
  const HudView& view = *Hud::Services().View;
  SceneObject* container = view.WidgetContainer();
  if (HasNoStatusBar(actor)) {
    // No new bar; one it still holds is only set up again.
    if (HeroStatusInfoBar* held = slot.bar.Get()) held->InitStatusBarInfo(actor, ZarnGamePlay::StatusBarType::HP, 0);
  } else {
    if (HeroStatusInfoBar* old = slot.bar.Get()) {
      // The old bar is stored before the new request, so it may serve as the idle copy that
      // request finds.
      Hud::Pool().Store(&old->Object(), 0);
      slot.bar.Reset();
    }
    Request(kStatusBar, container, actor, &TakeStatusBar);
  }
  if (!slot.numbersRequested) {
    // Set ahead of the request and not cleared in RemoveStatusInfoBar, so a second call for the
    // same actor does not bring a second set of numbers.
    slot.numbersRequested = true;
    Request(NumbersTemplateOf(actor), container, actor, &TakeNumbers);
  }
  done();
}

// Only makes the empty entry; no copy is requested.
void HudActorWidgets::ReserveWidgetsFor(Actor& actor) { Slot(actor); }

// Ends the chat and gives up the bar, but keeps the entry and its numbers, so damage can still be
// shown after the bar is gone.
void HudActorWidgets::RemoveStatusInfoBar(Actor& actor) {
  DisableChatBubble(actor);
  const Widgets* found = Find(actor);
  if (!found) return;
  Widgets& slot = const_cast<Widgets&>(*found);
  if (HeroStatusInfoBar* bar = slot.bar.Get()) Hud::Pool().Store(&bar->Object(), 0);
  slot.bar.Reset();
}

// This and the next two give null for an unknown actor as well as for a copy that has not arrived
// yet.
HeroStatusInfoBar* HudActorWidgets::StatusBarOf(const Actor& actor) const {
  const Widgets* found = Find(actor);
  return found ? found->bar.Get() : nullptr;
}

NumberFloating* HudActorWidgets::NumbersOf(const Actor& actor) const {
  const Widgets* found = Find(actor);
  return found ? found->numbers.Get() : nullptr;
}

HeroChatBubble* HudActorWidgets::ChatBubbleOf(const Actor& actor) const {
  const Widgets* found = Find(actor);
  return found ? found->chat.Get() : nullptr;
}

bool HudActorWidgets::HasStatusInfoBar(const Actor& actor) const { return StatusBarOf(actor) != nullptr; }
bool HudActorWidgets::HasNumberFloating(const Actor& actor) const { return NumbersOf(actor) != nullptr; }

void HudActorWidgets::SetHPProgressValue(Actor& actor) {
  if (HeroStatusInfoBar* bar = StatusBarOf(actor)) bar->SetHPProgressValue();
}
void HudActorWidgets::SetSheildProgressValue(Actor& actor) {
  if (HeroStatusInfoBar* bar = StatusBarOf(actor)) bar->SetSheildProgressValue();
}
void HudActorWidgets::SetHPDisplay(Actor& actor) {
  if (HeroStatusInfoBar* bar = StatusBarOf(actor)) bar->SetHPDisplay();
}
void HudActorWidgets::HPDisplay(Actor& actor, bool shown) {
  if (HeroStatusInfoBar* bar = StatusBarOf(actor)) bar->HPDisplay(shown);
}

// A boss's icon is offered to the battle panel first, and a true answer ends it there. Without a
// panel, or when it declines, the icon goes to the actor's own bar, which takes no attacker id.
void HudActorWidgets::ShowBuffIcon(Actor& actor, int buffKey, const std::string& path, float time, int attackerId,
                                   int layerCount, int iconIndex) {
  BattlePanelParts* panel = actor.Object().CompareTag("Boss") ? Hud::Services().Panel.get() : nullptr;
  if (panel && panel->ShowBossBuffIcon(buffKey, path, time, attackerId, layerCount, iconIndex)) return;
  if (HeroStatusInfoBar* bar = StatusBarOf(actor)) bar->ShowBuffIcon(buffKey, path, time, layerCount, iconIndex);
}
// Takes the same route as ShowBuffIcon, panel first for a boss, so the two need to be changed
// together.
void HudActorWidgets::RemoveBuffIcon(Actor& actor, int buffKey) {
  BattlePanelParts* panel = actor.Object().CompareTag("Boss") ? Hud::Services().Panel.get() : nullptr;
  if (panel && panel->RemoveBossBuffIcon(buffKey)) return;
  if (HeroStatusInfoBar* bar = StatusBarOf(actor)) bar->RemoveBuffIcon(buffKey);
}

void HudActorWidgets::DamageShow(Actor& actor, float damage, ZarnGamePlay::BattleSide side,
                                 ZarnGamePlay::DamageResultTypes resultType, ZarnGamePlay::BuffEffectType effectType) {
  // Fractions are cut towards zero: 12.9 shows as 12 and -12.9 as -12.
  if (NumberFloating* numbers = NumbersOf(actor))
    numbers->DamageShow(static_cast<int>(std::trunc(damage)), side, resultType, effectType);
}
void HudActorWidgets::BlockDamageShow(Actor& actor, float damage) {
  // The sign is dropped before the cut, so -7.8 becomes 7.
  if (NumberFloating* numbers = NumbersOf(actor)) numbers->BlockDamageShow(static_cast<int>(std::trunc(std::abs(damage))));
}
void HudActorWidgets::ShieldAbsorbDamageShow(Actor& actor, int damage) {
  if (NumberFloating* numbers = NumbersOf(actor)) numbers->ShieldAbsorbDamageShow(damage);
}
void HudActorWidgets::ShowImmuneHint(Actor& actor, ZarnGamePlay::ImmuneTextType type) {
  if (NumberFloating* numbers = NumbersOf(actor)) numbers->ShowImmuneHint(type);
}
void HudActorWidgets::ShowBuffHint(Actor& actor, const std::string& text) {
  if (NumberFloating* numbers = NumbersOf(actor)) numbers->ShowBuffHint(text);
}
void HudActorWidgets::ShowInterruptHint(Actor& actor) {
  if (NumberFloating* numbers = NumbersOf(actor)) numbers->ShowInterruptHint();
}
void HudActorWidgets::HideNumberFloating(Actor& actor, float seconds) {
  if (NumberFloating* numbers = NumbersOf(actor)) numbers->HideForDuration(seconds);
}
void HudActorWidgets::ShowNumberFloating(Actor& actor) {
  if (NumberFloating* numbers = NumbersOf(actor)) numbers->ShowNumberFloating();
}

// The popup is not recorded in the actor's entry: it is bound on arrival and shown for a fixed
// time, so several can be out at once. skill.Item must be set, as it is read here without a test.
void HudActorWidgets::ShowPerformingSkillName(Actor& actor, const ZarnGamePlay::Skill& skill) {
  // Name and icon are copied into the callback, because the skill itself may be gone when the copy
  // arrives; the actor is kept as a handle.
  const Handle<Actor> owner(&actor);
  Hud::Pool().Instantiate(std::string(kSkillName), Vector3::Zero(), Quaternion::Identity(), Hud::Services().View->WidgetContainer(),
                          true,
                          [owner, name = skill.Item->Name, icon = skill.Item->Icon](SceneObject* object) {
                            if (!object) return;
                            auto* popup = object->GetComponent<SkillNameFloating>();
                            const Actor* bound = owner.Get();
                            if (!popup || !bound) {
                              Hud::Pool().Store(object, 0);
                              return;
                            }
                            object->GetTransform().SetLocalScale(Vector3::One());
                            const ZarnGamePlay::Hero* hero = bound->GetHero().get();
                            // An actor without a hero is shown with job 0.
                            const int job = hero ? hero->CharacterItem->JobType : 0;
                            popup->StartShow(name, job, icon, LocatorOf(*bound, kBodyLocator), kSkillNameSeconds);
                          });
}

void HudActorWidgets::ShowPlayerSkillBar(Actor& actor) {
  ZarnGamePlay::BattleManager* manager = ZarnGamePlay::BattleManager::Instance.Get();
  if (BattleMainUI* panel = manager ? BattlePanelLink::PanelOf(*manager) : nullptr) panel->ShowPlayerSkillBar(actor);
}

// A bubble the actor already holds takes the new text directly. Otherwise one copy is requested,
// and chatRequested keeps further calls from requesting more while it is under way.
void HudActorWidgets::ShowChatBubble(Actor& actor, const std::string& text, bool restrictInScreen) {
  constexpr int kHead = static_cast<int>(Actor::Locators::Head);
  Widgets& slot = Slot(actor);
  if (HeroChatBubble* chat = slot.chat.Get()) return chat->ShowChatBubble(kHead, text, restrictInScreen);
  if (slot.chatRequested) return;
  // Set before Instantiate, because the callback accepts its copy only while the flag is still
  // set.
  slot.chatRequested = true;
  const Handle<Actor> owner(&actor);
  Hud::Pool().Instantiate(std::string(kChatBubble), Vector3::Zero(), Quaternion::Identity(), nullptr, true,
                          [self = weak_from_this(), owner, text, restrictInScreen](SceneObject* object) {
                            if (!object) return;
                            const auto widgets = self.lock();
                            Actor* bound = owner.Get();
                            auto* chat = object->GetComponent<HeroChatBubble>();
                            // Looked up with Find rather than Slot, so a late copy does not create
                            // an entry for an actor that has none.
                            Widgets* slot = widgets && bound ? const_cast<Widgets*>(widgets->Find(*bound)) : nullptr;
                            // The chat ended (or its actor left) while the copy was on its way.
                            if (!chat || !slot || !slot->chatRequested) {
                              Hud::Pool().Store(object, 0);
                              return;
                            }
                            slot->chatRequested = false;
                            slot->chat = chat;
                            // The bubble needs its actor before the text, since ShowChatBubble
                            // finds the head through it.
                            chat->ConfigPositionInfo(*bound, LocatorOf(*bound, kBodyLocator));
                            chat->ShowChatBubble(kHead, text, restrictInScreen);
                          });
}

// Covers both stages of a chat: clearing the flag makes a copy still loading go back to the pool
// on arrival, and a bubble already held is emptied and stored now.
void HudActorWidgets::DisableChatBubble(Actor& actor) {
  const Widgets* found = Find(actor);
  if (!found) return;
  Widgets& slot = const_cast<Widgets&>(*found);
  slot.chatRequested = false;
  if (HeroChatBubble* chat = slot.chat.Get()) {
    chat->DisableChatBubble();
    Hud::Pool().Store(&chat->Object(), 0);
  }
  slot.chat.Reset();
}

// A dice object without its controller cannot roll, so it is logged and handed to the pool
// instead.
void HudActorWidgets::StartRollingDice(SceneObject& dice, int pips, bool needFake) {
  auto* controller = dice.GetComponent<DiceController>();
  if (!controller) {
    zarn::engine::Log::Error("dice object {} without a DiceController", dice.Name());
    Hud::Pool().Store(&dice, 0);
    return;
  }
  controller->StartRollingDice(pips, needFake);
}

// Fades the whole bar through the widget on its root and reports whether there was one, so the
// caller can tell when nothing was changed. InitStatusBarInfo sets this alpha back to 1.
bool HudActorWidgets::SetStatusBarAlpha(Actor& actor, float alpha) {
  HeroStatusInfoBar* bar = StatusBarOf(actor);
  auto* widget = bar ? bar->Object().GetComponent<zarn::ui::UIWidget>() : nullptr;
  if (widget) widget->SetAlpha(alpha);
  return widget != nullptr;
}

// Works as SetStatusBarAlpha does, on the floating numbers; false also means that they have not
// arrived yet.
bool HudActorWidgets::SetNumberFloatingAlpha(Actor& actor, float alpha) {
  NumberFloating* numbers = NumbersOf(actor);
  auto* widget = numbers ? numbers->Object().GetComponent<zarn::ui::UIWidget>() : nullptr;
  if (widget) widget->SetAlpha(alpha);
  return widget != nullptr;
}

}  // namespace ZarnGameUI
