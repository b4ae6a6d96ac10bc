#pragma once
// The floating numbers over one actor: damage, healing, blocked and absorbed
// amounts, misses, immunities, interruptions and buff names, each kind in one
// of five floating-text lists (children of the widget named after them:
// "DodgeHud", "NormalHud", "CriticalHud", "BuffHud", "BlockHud").
//
// Texts are written for a symbol font: every digit is preceded by a colour
// key ("r" red, "g" green, "y" yellow, "gol" golden, "b" blue) or by the
// format of a battle_floating record, and fixed words ("hpg+", "blockW",
// "absorb", "Dodge", "physicsImmune", ...) stand for images; 305 in red is
// "r3r0r5". One text buffer is reused for every show, and the format records
// are read once when the widget is created, so a show allocates nothing.
//
// While a skill target is chosen by hand the widget is scaled to 0; a timed
// hide (HideForDuration) counts game time.
#include "battle/actors/ActorDamageTypes.h"
#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "records/vocabulary/BuffEnum.h"
#include "records/vocabulary/HeroEnum.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace ZarnGamePlay {
class Actor;
class BattleFloatingItem;
}  // namespace ZarnGamePlay
namespace zarn::ui {
class UIFollowTarget;
class UIWidget;
}  // namespace zarn::ui

namespace ZarnGameUI {

class FloatingTextList;

enum class DamageNumberColors : int { Red = 1, Green = 2, Yellow = 3, Golden = 4, Blue = 5 };

class NumberFloating : public zarn::engine::Component {
public:
  // A record of the battle_floating table by id (the record cache unless set).
  using FormatLookup = std::function<ZarnGamePlay::BattleFloatingItem(int id)>;

  // The format record ids of each kind of number, authored on the template.
  int PlayerPhysical = 0, PlayerPhysicalCritical = 0, PlayerSpell = 0, PlayerSpellCritical = 0;
  int PlayerHoly = 0, PlayerHolyCritical = 0, PlayerIncrease = 0, PlayerIncreaseCritical = 0;
  int EnemyPhysical = 0, EnemyPhysicalCritical = 0, EnemySpell = 0, EnemySpellCritical = 0;
  int EnemyHoly = 0, EnemyHolyCritical = 0, EnemyIncrease = 0, EnemyIncreaseCritical = 0;
  // The records whose Format is the critical label of each kind.
  int PlayerPhysicalCriticalTextId = 9, PlayerSpellCriticalTextId = 10, PlayerIncreaseCriticalTextId = 11,
      PlayerHolyCriticalTextId = 12;
  int EnemyPhysicalCriticalTextId = 109, EnemySpellCriticalTextId = 110, EnemyIncreaseCriticalTextId = 111,
      EnemyHolyCriticalTextId = 112;

  // The five lists (found among the children by name when created).
  zarn::engine::Handle<FloatingTextList> DodgeHud, NormalHud, CriticalHud, BuffHud, BlockHud;

  // Reads the formats and critical labels again through `lookup`.
  void LoadFormats(const FormatLookup& lookup);

  // Keeps the widget over `followTarget` (the actor's Body locator).
  void ConfigPositionInfo(ZarnGamePlay::Actor& actor, zarn::engine::SceneObject* followTarget);

  // Damage (positive) or healing (negative) taken by an actor of `side`.
  void DamageShow(int damageValue, ZarnGamePlay::BattleSide side, ZarnGamePlay::DamageResultTypes damageResultType,
                  ZarnGamePlay::BuffEffectType buffEffectType);
  void BlockDamageShow(int damageValue);
  void ShieldAbsorbDamageShow(int damageValue);
  void ShowImmuneHint(ZarnGamePlay::ImmuneTextType type);
  void ShowInterruptHint();
  void ShowBuffHint(std::string_view name);
  void HideForDuration(float duration);
  void ShowNumberFloating();
  // The critical label of a side and effect code (as DamageShow chooses it).
  [[nodiscard]] const std::string& GetCriticalText(ZarnGamePlay::BattleSide side,
                                                   ZarnGamePlay::BuffEffectType buffEffectType) const;

  [[nodiscard]] ZarnGamePlay::Actor* CurrentActor() const;
  [[nodiscard]] DamageNumberColors NumColor() const noexcept { return _numColor; }

  void Deserialize(const zarn::io::Json& fields) override;

protected:
  void OnCreated() override;
  void OnFrame() override;

private:
  struct Format {
    std::string text;
    int fontSize = 0;
  };
  // [side: player 0, enemy 1][kind: physical, spell, holy, heal]
  using Formats = std::array<std::array<Format, 4>, 2>;

  void AppendDigits(int value, std::string_view prefix);
  void Show(FloatingTextList* list, const zarn::engine::Color& color, ZarnGamePlay::DamageResultTypes type, int fontSize);
  void SetScale(float scale);

  Formats _normalFormats;
  Formats _criticalFormats;
  std::array<std::array<std::string, 4>, 2> _criticalTexts;
  std::string _sb;
  DamageNumberColors _numColor = DamageNumberColors::Red;
  ZarnGamePlay::DamageResultTypes _numType = ZarnGamePlay::DamageResultTypes::Normal;
  zarn::engine::Handle<FloatingTextList> _hud;
  zarn::engine::Handle<zarn::ui::UIFollowTarget> _uiFollowTarget;
  float _hideTimer = 0;
  float _hideDuration = 0;
  bool _isHiding = false;
  bool _isChoosingTarget = false;
  zarn::engine::Handle<ZarnGamePlay::Actor> _currentActor;
};

}  // namespace ZarnGameUI
