// A lasting buff leaves nothing behind: for every effect code, a buff of
// three timed applications runs to its end on a fresh carrier whose HP falls
// between applications, and the carrier's state afterwards equals its state
// before. Each row also says whether it changes that state while it runs, so
// a row that did nothing cannot pass for one that cleaned up.
#include "CarrierResidue.h"

namespace {

using namespace buffs_test;
using A = HeroAttributes;

constexpr double kAttack = static_cast<double>(A::AttackDamage);

struct ResidueCase {
  std::vector<double> row;
  bool changesWhileRunning;
};

// One row per code (and per variant of a code's element that picks a
// different counter or side). Handlers of further codes add their rows here.
const std::vector<ResidueCase> kResidueCases = {
    // abnormal and gain states
    {{301}, true}, {{319}, true}, {{302, 7}, true}, {{303}, true}, {{304}, true}, {{305}, true}, {{306}, true},
    {{307}, true}, {{308}, true}, {{310}, true}, {{313}, true}, {{314}, true}, {{315}, true}, {{316}, true},
    {{317}, true}, {{318}, true}, {{320}, true}, {{321}, true}, {{401}, true}, {{402}, true}, {{403}, true},
    // interruptions and attack control: nothing lasting
    {{109}, false}, {{136}, false}, {{141, 900}, false}, {{115}, false}, {{121}, false},
    // target and skill control
    {{533}, true}, {{534, 1}, true}, {{534, 2}, true}, {{551}, true}, {{553, 1}, true}, {{553, 2}, true},
    {{553, 3}, true}, {{553, 4}, true}, {{555}, true},
    // attributes
    {{600, kAttack, 10, 2}, true}, {{521, kAttack, 5, 0, 1}, true}, {{521, kAttack, 5, 0, 2}, true},
    {{541, 0, 1, 0.1, 0, kAttack, 2}, true}, {{543, 1, 1, -0.01, 4242}, false}, {{532, 1, 0.5}, true},
    {{542, 30}, true}, {{117, 10}, false}, {{132, 0.9}, false},
    // shields, the click damage and immunities
    {{501, 0, 500, 0, 0, 0, 1, 1}, true}, {{501, 0, 500, 0, 0, 0, 1, 1, 1}, true}, {{502, 3}, true},
    {{519, 5, 20}, true}, {{546, 0, 400}, true}, {{128, 2}, false}, {{507, 301, 302}, true}, {{545, 40, 41}, true},
};

TEST_F(BuffTest, EveryLastingRowLeavesNothingBehindWhenItsBuffEnds) {
  FakeActor& giver = Actor(1);
  std::vector<BuffCarrier*> others;
  for (int id = 3; id < 6; ++id) others.push_back(&Actor(id, 2));
  services->enemyCamp = others;
  std::vector<Json> records;
  int id = 100;
  for (const ResidueCase& c : kResidueCases) {
    // Applications at 0, 1 and 2 s, the end at 3 s.
    records.push_back(Json{{"id", id++}, {"effects", FloatRows({c.row})}, {"effectTimer", 1}, {"buffDuration", 3},
                           {"effectCount", 3}});
  }
  LoadBuffs(records);
  id = 100;
  for (const ResidueCase& c : kResidueCases) {
    SCOPED_TRACE(::testing::PrintToString(c.row));
    FakeActor& carrier = Actor(id, 2);
    carrier.playerSide = true;  // the team rows act only for the player
    carrier.currentSkill = 900;
    (*carrier.hero->BattleStartAttributes)[static_cast<int>(A::MaxHp)] = 1000;
    carrier.hero->SetHP(1000);
    services->ownCamp = others;
    services->ownCamp.push_back(&carrier);
    const CarrierState before = Snapshot(carrier, *services);
    Offer(carrier, giver, id);
    Frames(2);
    carrier.hero->SetHP(carrier.hero->HP() - 200);
    Frames(2);
    EXPECT_EQ(!Diff(before, Snapshot(carrier, *services)).empty(), c.changesWhileRunning);
    carrier.hero->SetHP(carrier.hero->HP() - 200);
    Frames(4);
    ASSERT_EQ(Live(carrier, giver, id), nullptr) << "the buff has ended";
    EXPECT_EQ(Diff(before, Snapshot(carrier, *services)), "");
    ++id;
  }
}

}  // namespace
