/*
 * Turns battle results into symbol-font text and adds each one to one of five lists. OnCreated
 * finds the lists and loads the formats by the record ids that Deserialize reads, so the ids must
 * be in place first; ids changed later take effect only through another LoadFormats. DamageShow
 * builds its text in the shared buffer and passes it to Show, which also remembers the result type
 * that the block and absorb texts reuse. The hints go straight to their lists and leave that type
 * alone. OnFrame ends timed hides and hides the widget by its scale during a target choice.
 */
#include "battle/hud/NumberFloating.h"

#include "battle/actors/Actor.h"
#include "battle/hud/FloatingTextList.h"
#include "battle/hud/HudParts.h"
#include "battle/hud/HudServices.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/UIFields.h"
#include "platform/ui/UIFollowTarget.h"
#include "records/StaticConfigManager.h"
#include "records/presentation/PresentationRecords.h"

#include <charconv>
#include <cstdlib>
#include <exception>

namespace ZarnGameUI {

ZARN_COMPONENT(NumberFloating);

using ZarnGamePlay::BattleSide;
using ZarnGamePlay::BuffEffectType;
using ZarnGamePlay::DamageResultTypes;
using ZarnGamePlay::ImmuneTextType;
using zarn::engine::Color;

namespace {

// IsTyped and KindOf rely on the eight codes being consecutive, two to a kind. KindOf turns them
// into the second index of the format tables, so it may be called only with a code that IsTyped
// accepts.
constexpr int kFirstTypedCode = static_cast<int>(BuffEffectType::Single_Physical_Damage);  // 101
constexpr int kLastTypedCode = static_cast<int>(BuffEffectType::AOE_Increase_HP);          // 108
constexpr int kHealCode = static_cast<int>(BuffEffectType::Single_Increase_HP);            // 107
constexpr int kPlayer = 0;
constexpr int kEnemy = 1;
constexpr int kPhysical = 0;
constexpr int kHeal = 3;
// The text buffer's room: the longest label and digits the font shows.
constexpr std::size_t kTextRoom = 128;

[[nodiscard]] bool IsTyped(int code) noexcept { return code >= kFirstTypedCode && code <= kLastTypedCode; }
// Codes 101 and 102 are physical, 103 and 104 spell, 105 and 106 holy, 107 and 108 heal.
[[nodiscard]] int KindOf(int code) noexcept { return (code - kFirstTypedCode) / 2; }
// Any side other than Player uses the enemy row.
[[nodiscard]] int SideIndex(BattleSide side) noexcept { return side == BattleSide::Player ? kPlayer : kEnemy; }

[[nodiscard]] std::string_view ColorKey(DamageNumberColors color) noexcept {
  switch (color) {
    case DamageNumberColors::Red: return "r";
    case DamageNumberColors::Green: return "g";
    case DamageNumberColors::Yellow: return "y";
    case DamageNumberColors::Golden: return "gol";
    case DamageNumberColors::Blue: return "b";
  }
  // Reached only by a value outside the enum; the digits then carry no key.
  return "";
}

}  // namespace

void NumberFloating::OnCreated() {
  _sb.reserve(kTextRoom);
  _uiFollowTarget = Object().GetComponent<zarn::ui::UIFollowTarget>();
  // A list already set is kept, and only empty handles are looked up by child name. If a list is
  // still missing, the shows meant for it add nothing.
  const auto find = [this](zarn::engine::Handle<FloatingTextList>& list, const char* name) {
    if (list) return;
    list = PartOf<FloatingTextList>(Object(), name);
  };
  find(DodgeHud, "DodgeHud");
  find(NormalHud, "NormalHud");
  find(CriticalHud, "CriticalHud");
  find(BuffHud, "BuffHud");
  find(BlockHud, "BlockHud");
  LoadFormats([](int id) { return ZarnGamePlay::StaticConfigManager::GetInstance().GetBattleFloatingItemByItemID(id); });
}

// Makes 24 lookups: for each of 2 sides and 4 kinds, a normal format, a critical format and a
// critical label. Each result overwrites the old entry, so the function can be run again.
void NumberFloating::LoadFormats(const FormatLookup& lookup) {
  bool failed = false;
  const auto read = [&](int id) {
    try {
      const ZarnGamePlay::BattleFloatingItem record = lookup(id);
      return Format{record->Format, record->FontSize};
    } catch (const std::exception& e) {
      // Without the table the numbers show bare digits in the lists' own size.
      if (!failed) zarn::engine::Log::Error("floating numbers: format record {} unavailable: {}", id, e.what());
      failed = true;
      // An empty format with size 0 stands in for the record that failed. The loop goes on, so
      // other records can still load, and only the first failure is logged.
      return Format{};
    }
  };
  const std::array<std::array<int, 4>, 2> normal{{{PlayerPhysical, PlayerSpell, PlayerHoly, PlayerIncrease},
                                                  {EnemyPhysical, EnemySpell, EnemyHoly, EnemyIncrease}}};
  const std::array<std::array<int, 4>, 2> critical{
      {{PlayerPhysicalCritical, PlayerSpellCritical, PlayerHolyCritical, PlayerIncreaseCritical},
       {EnemyPhysicalCritical, EnemySpellCritical, EnemyHolyCritical, EnemyIncreaseCritical}}};
  // The order in each row must be physical, spell, holy, heal to match KindOf. The fields are
  // declared with Increase before Holy, so copying that order here would swap two labels.
  const std::array<std::array<int, 4>, 2> labels{
      {{PlayerPhysicalCriticalTextId, PlayerSpellCriticalTextId, PlayerHolyCriticalTextId, PlayerIncreaseCriticalTextId},
       {EnemyPhysicalCriticalTextId, EnemySpellCriticalTextId, EnemyHolyCriticalTextId, EnemyIncreaseCriticalTextId}}};
  for (int side = 0; side < 2; ++side) {
    for (int kind = 0; kind < 4; ++kind) {
      _normalFormats[side][kind] = read(normal[side][kind]);
      _criticalFormats[side][kind] = read(critical[side][kind]);
      // Only the label's text is kept; the font size of a critical number comes from its critical
      // format.
      _criticalTexts[side][kind] = read(labels[side][kind]).text;
    }
  }
}

void NumberFloating::ConfigPositionInfo(ZarnGamePlay::Actor& actor, zarn::engine::SceneObject* followTarget) {
  Hud::Services().View->AttachOverActor(Object(), _uiFollowTarget.Get(), followTarget);
  _currentActor = &actor;
}

ZarnGamePlay::Actor* NumberFloating::CurrentActor() const { return _currentActor.Get(); }

// Writes the magnitude, with the prefix before every digit: 47 with "gol" becomes "gol4gol7".
// Widening to long long first lets the lowest int, -2147483648, be negated, and its 10 digits fit
// the buffer of 12.
void NumberFloating::AppendDigits(int value, std::string_view prefix) {
  char digits[12];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::abs(static_cast<long long>(value)));
  for (const char* d = digits; d != end; ++d) {
    _sb += prefix;
    _sb += *d;
  }
}

// A code outside 101 to 108 gets the side's physical label. The result refers to the widget's own
// table, so a later LoadFormats changes the text behind it.
const std::string& NumberFloating::GetCriticalText(BattleSide side, BuffEffectType buffEffectType) const {
  const int code = static_cast<int>(buffEffectType);
  return _criticalTexts[SideIndex(side)][IsTyped(code) ? KindOf(code) : kPhysical];
}

// The type and list are remembered even when the list is missing.
void NumberFloating::Show(FloatingTextList* list, const Color& color, DamageResultTypes type, int fontSize) {
  _numType = type;
  _hud = list;
  if (list) list->Add(_sb, color, 0, type, fontSize);
}

// The sign of damageValue decides between damage and healing. Codes 101 to 108 take their format
// from the table by side and kind, and other codes use colour keys. What has not returned before
// the switch gets its list there, where misses and immunities replace the text built so far.
void NumberFloating::DamageShow(int damageValue, BattleSide side, DamageResultTypes damageResultType,
                                BuffEffectType buffEffectType) {
  _sb.clear();
  const bool heal = damageValue < 0;
  const bool critical = damageResultType == DamageResultTypes::Critical;
  int code = static_cast<int>(buffEffectType);
  int fontSize = 0;
  if (IsTyped(code)) {
    if (heal) {
      // Healing takes the heal format whatever kind the code names: -120 with code 103 becomes 120
      // with code 107, which is kind 3.
      code = kHealCode;
      damageValue = -damageValue;
    }
    const int s = SideIndex(side);
    const int kind = KindOf(code);
    if (critical) {
      const Format& format = _criticalFormats[s][kind];
      _sb += _criticalTexts[s][kind];
      AppendDigits(damageValue, format.text);
      // Returns before the switch, which would otherwise put the player's physical label in front
      // of the label already written.
      return Show(CriticalHud.Get(), Color::White(), DamageResultTypes::Critical, format.fontSize);
    }
    const Format& format = _normalFormats[s][kind];
    if (heal) _sb += "hpg+";
    AppendDigits(damageValue, format.text);
    fontSize = format.fontSize;
  } else if (heal && critical) {
    _sb += _criticalTexts[kPlayer][kPhysical];
    return Show(CriticalHud.Get(), Color::White(), DamageResultTypes::Critical, 0);
  } else if (heal) {
    _numColor = DamageNumberColors::Green;
    // Healing of 80 reads "hpg+g8g0" here. The colour kept for NumColor changes only for codes
    // outside the typed range.
    _sb += "hpg+";
    AppendDigits(-damageValue, ColorKey(_numColor));
  } else {
    // A blocked hit of 0 shows no number, and any other hit of 0 counts as 1. This holds for
    // untyped codes only; a typed one shows its 0.
    if (damageValue == 0) {
      if (damageResultType == DamageResultTypes::Block) return;
      damageValue = 1;
    }
    // The side is tested first, so a critical hit on the player stays red; yellow and golden are
    // left for the other side.
    _numColor = side == BattleSide::Player ? DamageNumberColors::Red
                : critical                 ? DamageNumberColors::Yellow
                                           : DamageNumberColors::Golden;
    AppendDigits(damageValue, ColorKey(_numColor));
  }
  switch (damageResultType) {
    case DamageResultTypes::Miss:
      // Assignment, not appending: the digits written above are dropped.
      _sb = "Dodge";
      return Show(DodgeHud.Get(), Color::White(), DamageResultTypes::Miss, 0);
    case DamageResultTypes::Critical:
      // Only untyped critical damage gets here, with its digits already in the buffer, so the
      // label goes in front. Both sides use the player's physical label, and a hit of 52 on an
      // enemy reads as that label followed by "y5y2".
      _sb.insert(0, _criticalTexts[kPlayer][kPhysical]);
      return Show(CriticalHud.Get(), Color::White(), DamageResultTypes::Critical, fontSize);
    case DamageResultTypes::Immune_Physical:
      _sb = "physicsImmune";
      return Show(DodgeHud.Get(), Color::White(), DamageResultTypes::Immune_Physical, 0);
    case DamageResultTypes::Immune_Spell:
      _sb = "magicImmune";
      return Show(DodgeHud.Get(), Color::White(), DamageResultTypes::Immune_Spell, 0);
    // Blocked hits with damage left land here too and are recorded as Normal.
    default:
      return Show(NormalHud.Get(), Color::White(), DamageResultTypes::Normal, fontSize);
  }
}

// A block of 30 reads "blockWb3b0". The entry carries the type of the last number passed to Show,
// not one of its own, so the order of the calls matters.
void NumberFloating::BlockDamageShow(int damageValue) {
  _sb = "blockW";
  AppendDigits(damageValue, ColorKey(DamageNumberColors::Blue));
  if (FloatingTextList* list = DodgeHud.Get()) list->Add(_sb, Color::White(), 0, _numType, 0);
}

// Follows the same path as BlockDamageShow, including the remembered type.
void NumberFloating::ShieldAbsorbDamageShow(int damageValue) {
  _sb = "absorb";
  AppendDigits(damageValue, ColorKey(DamageNumberColors::Blue));
  if (FloatingTextList* list = DodgeHud.Get()) list->Add(_sb, Color::White(), 0, _numType, 0);
}

void NumberFloating::ShowImmuneHint(ImmuneTextType type) {
  // The preset word serves Normal and any value the switch does not list.
  std::string_view text = "immune";
  switch (type) {
    case ImmuneTextType::Control: text = "controlImmune"; break;
    case ImmuneTextType::Physical: text = "physicsImmune"; break;
    case ImmuneTextType::Spell: text = "magicImmune"; break;
    case ImmuneTextType::Interrupt: text = "interImmune"; break;
    case ImmuneTextType::Normal: break;
  }
  if (FloatingTextList* list = DodgeHud.Get()) list->Add(text, Color::Yellow(), 0, DamageResultTypes::Normal, 0);
}

void NumberFloating::ShowInterruptHint() {
  if (FloatingTextList* list = BlockHud.Get()) list->Add("interrupt", Color::Yellow(), 0, DamageResultTypes::Normal, 0);
}

void NumberFloating::ShowBuffHint(std::string_view name) {
  if (FloatingTextList* list = BuffHud.Get()) list->Add(name, Color::Yellow(), 0, DamageResultTypes::Normal, 0);
}

void NumberFloating::SetScale(float scale) { GetTransform().SetLocalScale({scale, scale, scale}); }

// Calling this again during a hide restarts the count with the new duration. A duration of 0 ends
// on the next frame.
void NumberFloating::HideForDuration(float duration) {
  _isHiding = true;
  _hideTimer = 0;
  _hideDuration = duration;
  SetScale(0);
}

void NumberFloating::ShowNumberFloating() {
  _isHiding = false;
  SetScale(1);
}

void NumberFloating::OnFrame() {
  if (_isHiding) {
    _hideTimer += zarn::engine::Time::DeltaTime();
    if (_hideTimer >= _hideDuration) ShowNumberFloating();
  }
  const bool choosing = ZarnGamePlay::Actor::Services().Battle->IsChoosingTarget();
  // The scale is written only when a choice starts or ends. Writing it on every frame would undo a
  // timed hide at once.
  if (choosing != _isChoosingTarget) {
    _isChoosingTarget = choosing;
    SetScale(choosing ? 0.0f : 1.0f);
  }
}

// Only stores the record ids; the formats themselves are read in LoadFormats.
void NumberFloating::Deserialize(const zarn::io::Json& json) {
  const zarn::ui::Fields f(json, "NumberFloating");
  f.Read("PlayerPhysical", PlayerPhysical);
  f.Read("PlayerPhysicalCritical", PlayerPhysicalCritical);
  f.Read("PlayerSpell", PlayerSpell);
  f.Read("PlayerSpellCritical", PlayerSpellCritical);
  f.Read("PlayerHoly", PlayerHoly);
  f.Read("PlayerHolyCritical", PlayerHolyCritical);
  f.Read("PlayerIncrease", PlayerIncrease);
  f.Read("PlayerIncreaseCritical", PlayerIncreaseCritical);
  f.Read("EnemyPhysical", EnemyPhysical);
  f.Read("EnemyPhysicalCritical", EnemyPhysicalCritical);
  f.Read("EnemySpell", EnemySpell);
  f.Read("EnemySpellCritical", EnemySpellCritical);
  f.Read("EnemyHoly", EnemyHoly);
  f.Read("EnemyHolyCritical", EnemyHolyCritical);
  f.Read("EnemyIncrease", EnemyIncrease);
  f.Read("EnemyIncreaseCritical", EnemyIncreaseCritical);
  f.Read("PlayerPhysicalCriticalTextId", PlayerPhysicalCriticalTextId);
  f.Read("PlayerSpellCriticalTextId", PlayerSpellCriticalTextId);
  f.Read("PlayerIncreaseCriticalTextId", PlayerIncreaseCriticalTextId);
  f.Read("PlayerHolyCriticalTextId", PlayerHolyCriticalTextId);
  f.Read("EnemyPhysicalCriticalTextId", EnemyPhysicalCriticalTextId);
  f.Read("EnemySpellCriticalTextId", EnemySpellCriticalTextId);
  f.Read("EnemyIncreaseCriticalTextId", EnemyIncreaseCriticalTextId);
  f.Read("EnemyHolyCriticalTextId", EnemyHolyCriticalTextId);
}

}  // namespace ZarnGameUI
