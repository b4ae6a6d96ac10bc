/*
 * Checks which floating text a damage result, heal or hint produces, in which list it lands, and
 * when the texts are hidden. The fixture loads format records, builds a NumberFloating with five
 * child lists and points its id fields at the records. Tests call the show methods, then TakeShown
 * collects the entries and removes them from the lists. The hiding test instead installs a fake
 * battle and reads the object's scale after each frame.
 */
#include "ActorWidgetFixture.h"
#include "RecordTables.h"

#include "battle/actors/Actor.h"
#include "battle/hud/FloatingTextList.h"
#include "battle/hud/NumberFloating.h"
#include "platform/engine/Time.h"
#include "platform/ui/UILabel.h"

#include <nlohmann/json.hpp>

using namespace widgets_test;
using ZarnGameUI::FloatingTextList;
using ZarnGameUI::NumberFloating;
using ZarnGamePlay::BattleSide;
using ZarnGamePlay::BuffEffectType;
using ZarnGamePlay::DamageResultTypes;
using ZarnGamePlay::ImmuneTextType;
using zarn::engine::SceneObject;
using zarn::engine::Time;
using Json = zarn::io::Json;

namespace {

// In the cases below this code gives the built-in glyph texts at size 16, while typed hits use the
// format records.
constexpr BuffEffectType kUntyped = BuffEffectType::None;

class ChoosingBattle : public ZarnGamePlay::ActorBattleServices {
public:
  [[nodiscard]] bool IsChoosingTarget() const override { return choosing; }
  bool choosing = false;
};

class FloatingNumbers : public WidgetTest {
protected:
  FloatingNumbers() {
    // Format records: a format text and a font size for each kind; the
    // critical labels have their own records.
    Json rows = Json::array();
    // The format goes in front of each digit: "es" turns 120 into "es1es2es0". Each digit record
    // has its own size, so the size in a result also tells which record was used.
    const auto row = [&rows](int id, const char* format, int size) {
      rows.push_back(Json{{"id", id}, {"format", format}, {"fontSize", size}});
    };
    row(1, "p", 30), row(2, "pc", 40), row(3, "s", 31), row(4, "sc", 41), row(5, "o", 32), row(6, "oc", 42);
    row(7, "h", 33), row(8, "hc", 43);
    row(21, "ep", 50), row(22, "epc", 60), row(23, "es", 51), row(24, "esc", 61), row(25, "eo", 52), row(26, "eoc", 62);
    row(27, "eh", 53), row(28, "ehc", 63);
    // Critical labels stand once before the digits, and the size comes from the digit record, so
    // theirs is 0. Player labels have ids 9 to 12, enemy ones 100 more.
    row(9, "critP", 0), row(10, "critS", 0), row(11, "critH", 0), row(12, "critO", 0);
    row(109, "ecritP", 0), row(110, "ecritS", 0), row(111, "ecritH", 0), row(112, "ecritO", 0);
    records_test::LoadTables({{"battle_floating", rows}});
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();

    SceneObject& root = SceneObject::Create("HeroNumbersFloating");
    root.SetActive(false);
    numbers = root.AddComponent<NumberFloating>();
    // Paired with `fields` by position: index 2 puts id 3 in PlayerSpell, index 10 puts 23 in
    // EnemySpell. A change in one array needs the same in the other.
    int ids[] = {1, 2, 3, 4, 5, 6, 7, 8, 21, 22, 23, 24, 25, 26, 27, 28};
    int* fields[] = {&numbers->PlayerPhysical, &numbers->PlayerPhysicalCritical, &numbers->PlayerSpell,
                     &numbers->PlayerSpellCritical, &numbers->PlayerHoly, &numbers->PlayerHolyCritical,
                     &numbers->PlayerIncrease, &numbers->PlayerIncreaseCritical, &numbers->EnemyPhysical,
                     &numbers->EnemyPhysicalCritical, &numbers->EnemySpell, &numbers->EnemySpellCritical,
                     &numbers->EnemyHoly, &numbers->EnemyHolyCritical, &numbers->EnemyIncrease,
                     &numbers->EnemyIncreaseCritical};
    for (int i = 0; i < 16; ++i) *fields[i] = ids[i];
    // This is also the order of the children, and so the order in which TakeShown reports the
    // lists.
    for (const char* name : {"DodgeHud", "NormalHud", "CriticalHud", "BuffHud", "BlockHud"}) {
      FloatingTextList& list = MakeList(name, &root);
      // Room for many entries and no filter time, so that texts shown at the same moment all stay
      // for the checks.
      list.MaxCount = 50;
      list.FilterSameTextTime = 0;
    }
    root.SetActive(true);
  }
  ~FloatingNumbers() override {
    ZarnGamePlay::Actor::SetServices({});
    ZarnGamePlay::StaticConfigManager::GetInstance().InitConfigData();
  }

  struct Shown {
    std::string list, text;
    DamageResultTypes type = DamageResultTypes::Normal;
    int fontSize = 0;
    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Shown& s) {
      return os << s.list << " \"" << s.text << "\" type " << int(s.type) << " size " << s.fontSize;
    }
  };
  // The texts shown since the last call, in list order.
  std::vector<Shown> TakeShown() {
    std::vector<Shown> out;
    for (SceneObject* child : numbers->Object().Children()) {
      auto* list = child->GetComponent<FloatingTextList>();
      // The entries are copied out before the first is deleted, so the list does not change during
      // this loop. Deleting the front one until none is left then empties it for the next case.
      for (const auto* e : list->ActiveEntries()) {
        out.push_back({child->Name(), e->label->Text(), e->type, e->label->FontSize()});
      }
      while (!list->ActiveEntries().empty()) list->Delete(*list->ActiveEntries().front());
    }
    return out;
  }

  NumberFloating* numbers = nullptr;
};

TEST_F(FloatingNumbers, DamageShowComposesTheGlyphTexts) {
  struct Case {
    const char* what;
    int value;
    BattleSide side;
    DamageResultTypes result;
    BuffEffectType code;
    std::vector<Shown> shown;
  };
  using R = DamageResultTypes;
  // The sign of the amount makes a heal, not the code: -9 with a physical damage code takes the
  // player's critical increase record, hence "critH" and "hc9" in size 43. Zero has its own rules:
  // an untyped 0 becomes 1, or nothing when blocked, while a typed blocked 0 stays "p0".
  const Case cases[] = {
      {"a hit on a player hero is red", 305, BattleSide::Player, R::Normal, kUntyped, {{"NormalHud", "r3r0r5", R::Normal, 16}}},
      {"a hit on an enemy is golden", 305, BattleSide::Enemy, R::Hit, kUntyped, {{"NormalHud", "gol3gol0gol5", R::Normal, 16}}},
      {"a critical hit on an enemy: yellow behind the player physical label", 305, BattleSide::Enemy, R::Critical, kUntyped,
       {{"CriticalHud", "critPy3y0y5", R::Critical, 16}}},
      {"a critical hit on a player hero stays red", 42, BattleSide::Player, R::Critical, kUntyped,
       {{"CriticalHud", "critPr4r2", R::Critical, 16}}},
      {"an untyped heal is green behind the heal mark", -250, BattleSide::Player, R::Normal, kUntyped,
       {{"NormalHud", "hpg+g2g5g0", R::Normal, 16}}},
      {"an untyped critical heal shows only the label", -250, BattleSide::Enemy, R::Critical, kUntyped,
       {{"CriticalHud", "critP", R::Critical, 16}}},
      {"a blocked untyped hit of 0 shows nothing", 0, BattleSide::Enemy, R::Block, kUntyped, {}},
      {"an unblocked hit of 0 shows 1", 0, BattleSide::Enemy, R::Normal, kUntyped, {{"NormalHud", "gol1", R::Normal, 16}}},
      {"a miss shows Dodge whatever the amount", 77, BattleSide::Player, R::Miss, BuffEffectType::Single_Physical_Damage,
       {{"DodgeHud", "Dodge", R::Miss, 16}}},
      {"physical immunity", 5, BattleSide::Enemy, R::Immune_Physical, kUntyped,
       {{"DodgeHud", "physicsImmune", R::Immune_Physical, 16}}},
      {"spell immunity", 5, BattleSide::Enemy, R::Immune_Spell, kUntyped, {{"DodgeHud", "magicImmune", R::Immune_Spell, 16}}},
      {"a typed heal takes the code-107 record and the heal mark", -250, BattleSide::Player, R::Normal,
       BuffEffectType::AOE_Increase_HP, {{"NormalHud", "hpg+h2h5h0", R::Normal, 33}}},
      {"a typed spell hit on an enemy", 120, BattleSide::Enemy, R::Normal, BuffEffectType::Single_Spell_Damage,
       {{"NormalHud", "es1es2es0", R::Normal, 51}}},
      {"a typed critical holy hit on an enemy: the enemy holy label", 120, BattleSide::Enemy, R::Critical,
       BuffEffectType::AOE_Holy_Damage, {{"CriticalHud", "ecritOeoc1eoc2eoc0", R::Critical, 62}}},
      {"a typed critical heal on a player hero", -9, BattleSide::Player, R::Critical, BuffEffectType::Single_Physical_Damage,
       {{"CriticalHud", "critHhc9", R::Critical, 43}}},
      {"a typed blocked hit of 0 still shows its digits", 0, BattleSide::Player, R::Block,
       BuffEffectType::Single_Physical_Damage, {{"NormalHud", "p0", R::Normal, 30}}},
  };
  for (const Case& c : cases) {
    numbers->DamageShow(c.value, c.side, c.result, c.code);
    EXPECT_EQ(TakeShown(), c.shown) << c.what;
  }
}

TEST_F(FloatingNumbers, HintsGoToTheirListsWithTheLastEntryType) {
  // Leaves Critical as the type of the last entry. TakeShown removes the text but not the
  // remembered type, which the block and absorb hints below are expected to carry.
  numbers->DamageShow(5, BattleSide::Enemy, DamageResultTypes::Critical, kUntyped);
  TakeShown();
  numbers->BlockDamageShow(12);
  numbers->ShieldAbsorbDamageShow(30);
  for (ImmuneTextType type : {ImmuneTextType::Control, ImmuneTextType::Physical, ImmuneTextType::Spell,
                              ImmuneTextType::Interrupt, ImmuneTextType::Normal}) {
    numbers->ShowImmuneHint(type);
  }
  numbers->ShowInterruptHint();
  numbers->ShowBuffHint("buff_attack_up");
  using R = DamageResultTypes;
  // The order is by list, not by call: the interrupt hint is shown before the buff hint but comes
  // last, because BlockHud is the last child. Amounts follow their label digit by digit, so 12
  // gives "blockW" and "b1b2".
  const std::vector<Shown> expected{
      {"DodgeHud", "blockWb1b2", R::Critical, 16}, {"DodgeHud", "absorbb3b0", R::Critical, 16},
      {"DodgeHud", "controlImmune", R::Normal, 16}, {"DodgeHud", "physicsImmune", R::Normal, 16},
      {"DodgeHud", "magicImmune", R::Normal, 16},   {"DodgeHud", "interImmune", R::Normal, 16},
      {"DodgeHud", "immune", R::Normal, 16},        {"BuffHud", "buff_attack_up", R::Normal, 16},
      {"BlockHud", "interrupt", R::Normal, 16},
  };
  EXPECT_EQ(TakeShown(), expected);
  EXPECT_EQ(numbers->GetCriticalText(BattleSide::Enemy, BuffEffectType::Single_Spell_Damage), "ecritS");
  EXPECT_EQ(numbers->GetCriticalText(BattleSide::Player, kUntyped), "critP");
}

TEST_F(FloatingNumbers, HiddenWhileATargetIsChosenAndForATimedHideOfGameTime) {
  auto battle = std::make_shared<ChoosingBattle>();
  ZarnGamePlay::ActorServices services;
  services.Battle = battle;
  ZarnGamePlay::Actor::SetServices(services);
  const auto scale = [this] { return numbers->GetTransform().LocalScale().x; };

  battle->choosing = true;
  // The choice is noticed in the frame update, so a frame has to run after each change of the
  // flag.
  Frame(0);
  EXPECT_EQ(scale(), 0);
  battle->choosing = false;
  Frame(0);
  EXPECT_EQ(scale(), 1);

  numbers->HideForDuration(0.5f);
  // At time scale 0 a full second of frame time leaves the 0.5 second hide untouched, so the hide
  // must count scaled time.
  Time::SetTimeScale(0);
  Frame(1, 1);  // no game time passes
  EXPECT_EQ(scale(), 0);
  // The countdown goes on from here: after 0.3 seconds 0.2 are left, and the second 0.3 makes 0.6,
  // past the end. The scale is global, so it also has to be back at 1 for later tests.
  Time::SetTimeScale(1);
  Frame(0, 0.3);
  EXPECT_EQ(scale(), 0);
  Frame(0, 0.3);
  EXPECT_EQ(scale(), 1);

  // The end of a target choice shows the numbers even while a hide still counts.
  numbers->HideForDuration(10);
  // The change from choosing to not choosing brings the numbers back, so a frame has to run in
  // each state for the change to be seen.
  battle->choosing = true;
  Frame(0);
  battle->choosing = false;
  Frame(0);
  EXPECT_EQ(scale(), 1);
}

}  // namespace
