#pragma once
// The widgets over the actors, as the actors reach them through their HUD
// seam: one status bar and one floating-number widget per actor, taken from
// the object pool when the actor's avatar is set up (a summon with a life
// span gets numbers only), the buff icons, and the skill-name popup. The
// status bar goes back to the pool when its actor dies or leaves; the numbers
// stay with the actor until it is gone (a dead actor's last numbers still
// float) and go back when a later set-up finds it gone.
//
// The actor's set-up does not wait for the widgets: a template that cannot be
// loaded costs the actor its bar and numbers (logged by the pool), never its
// place in the battle. The pool's hand-overs hold the widgets' owner weakly.
// Shows before a widget has arrived are skipped, as
// shows on an actor without a widget are.
#include "battle/actors/ActorServices.h"
#include "platform/engine/Handle.h"

#include <memory>
#include <string_view>
#include <vector>

namespace ZarnGamePlay {
class HeroStatusInfoBar;
}

namespace ZarnGameUI {

class HeroChatBubble;
class NumberFloating;

class HudActorWidgets final : public ZarnGamePlay::ActorHud, public std::enable_shared_from_this<HudActorWidgets> {
public:
  static constexpr std::string_view kStatusBar = "ZarnTemplates/UI/BattleUI/HeroStatusBar";
  static constexpr std::string_view kBossNumbers = "ZarnTemplates/UI/NumbersFloating/BossNumbersFloating";
  static constexpr std::string_view kMonsterNumbers = "ZarnTemplates/UI/NumbersFloating/MonsterNumbersFloating";
  static constexpr std::string_view kHeroNumbers = "ZarnTemplates/UI/NumbersFloating/HeroNumbersFloating";
  static constexpr std::string_view kSkillName = "ZarnTemplates/UI/BattleUI/skill_name_show";
  static constexpr std::string_view kChatBubble = "ZarnTemplates/UI/NumbersFloating/HeroChatBubble";
  static constexpr float kSkillNameSeconds = 1.5f;

  using Actor = ZarnGamePlay::Actor;

  void InitStatusInfoBar(Actor& actor, std::function<void()> done) override;
  // An entry without widgets, as the first request for the actor's widgets
  // makes.
  void ReserveWidgetsFor(Actor& actor) override;
  void RemoveStatusInfoBar(Actor& actor) override;
  void ShowPerformingSkillName(Actor& actor, const ZarnGamePlay::Skill& skill) override;
  // The cast bar through the running battle's panel; nothing without one.
  void ShowPlayerSkillBar(Actor& actor) override;
  [[nodiscard]] bool HasStatusInfoBar(const Actor& actor) const override;
  void SetHPProgressValue(Actor& actor) override;
  void SetSheildProgressValue(Actor& actor) override;
  void SetHPDisplay(Actor& actor) override;
  [[nodiscard]] bool HasNumberFloating(const Actor& actor) const override;
  void DamageShow(Actor& actor, float damage, ZarnGamePlay::BattleSide side, ZarnGamePlay::DamageResultTypes resultType,
                  ZarnGamePlay::BuffEffectType effectType) override;
  void BlockDamageShow(Actor& actor, float damage) override;
  void ShieldAbsorbDamageShow(Actor& actor, int damage) override;
  void ShowImmuneHint(Actor& actor, ZarnGamePlay::ImmuneTextType type) override;
  void ShowBuffHint(Actor& actor, const std::string& text) override;
  void ShowInterruptHint(Actor& actor) override;
  void HideNumberFloating(Actor& actor, float seconds) override;
  void ShowNumberFloating(Actor& actor) override;
  void HPDisplay(Actor& actor, bool shown) override;
  // A boss's icons go to the battle panel while there is one, every other
  // actor's to its status bar.
  void ShowBuffIcon(Actor& actor, int buffKey, const std::string& path, float time, int attackerId, int layerCount,
                    int iconIndex) override;
  void RemoveBuffIcon(Actor& actor, int buffKey) override;
  // The actor takes its bubble on its first chat and keeps it until the chat
  // ends (or the actor dies or leaves); a chat while the copy is on its way is
  // ignored, and a copy that arrives after the chat ended goes straight back.
  void ShowChatBubble(Actor& actor, const std::string& text, bool restrictInScreen) override;
  void DisableChatBubble(Actor& actor) override;
  // The die's DiceController rolls it; an object without one is logged and pooled.
  void StartRollingDice(zarn::engine::SceneObject& dice, int pips, bool needFake) override;
  bool SetStatusBarAlpha(Actor& actor, float alpha) override;
  bool SetNumberFloatingAlpha(Actor& actor, float alpha) override;

  // The widgets of an actor, or null.
  [[nodiscard]] ZarnGamePlay::HeroStatusInfoBar* StatusBarOf(const Actor& actor) const;
  [[nodiscard]] NumberFloating* NumbersOf(const Actor& actor) const;
  [[nodiscard]] HeroChatBubble* ChatBubbleOf(const Actor& actor) const;
  // The template of an actor's floating numbers: by its tag and side.
  [[nodiscard]] static std::string_view NumbersTemplateOf(const Actor& actor);
  // A summon with a life span gets no status bar (it cannot be attacked).
  [[nodiscard]] static bool HasNoStatusBar(const Actor& actor);

private:
  struct Widgets {
    const Actor* key = nullptr;
    zarn::engine::Handle<Actor> actor;
    zarn::engine::Handle<ZarnGamePlay::HeroStatusInfoBar> bar;
    zarn::engine::Handle<NumberFloating> numbers;
    zarn::engine::Handle<HeroChatBubble> chat;
    bool numbersRequested = false;
    bool chatRequested = false;
  };
  [[nodiscard]] const Widgets* Find(const Actor& actor) const;
  Widgets& Slot(Actor& actor);
  // Gives back the widgets of actors that are gone.
  void ReleaseGone();
  // A widget copy from the pool for `actor`, handed to `take` (with the
  // widgets and the actor, null when gone) at once when the pool has one at
  // hand, else once loaded.
  void Request(std::string_view url, zarn::engine::SceneObject* container, Actor& actor,
               void (*take)(HudActorWidgets*, Actor*, zarn::engine::SceneObject&));
  // Binds an arrived status bar or numbers widget to its actor, or gives it
  // back when the widgets or the actor are gone (a bar also when it is dead).
  static void TakeStatusBar(HudActorWidgets* widgets, Actor* bound, zarn::engine::SceneObject& object);
  static void TakeNumbers(HudActorWidgets* widgets, Actor* bound, zarn::engine::SceneObject& object);

  std::vector<Widgets> widgets_;
};

}  // namespace ZarnGameUI
