/*
 * Chooses the actors that a skill, a condition, a chain or a ray aims at. A search usually fetches
 * a camp from the battle, filters it into _candidates and lets the first number of a rule row
 * decide how those are ranked or cut; the winners are appended to _targetsList. The append steps
 * do not clear that list, so a search clears it before its first rule runs. The lists are members
 * reused from search to search, so a returned reference holds its result only until the next
 * search on the same component. Ranking keys are written onto the actors themselves and mean
 * nothing once that ranking ends.
 */
#include "battle/actors/FindAttackTargetsAI.h"

#include "battle/actors/LocatingActor.h"
#include "battle/heroes/Hero.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/StableSort.h"
#include "platform/engine/Transform.h"
#include "records/skills/SkillCondition.h"
#include "records/skills/SkillItem.h"
#include "shell/CtrlUtilities.h"

#include <algorithm>

namespace ZarnGamePlay {

ZARN_COMPONENT(FindAttackTargetsAI);

using zarn::engine::Vector3;
using Code = FindAttackTargetTypes;

namespace {

// Where an actor stands and how wide it is, read once for a scan that
// measures many candidates against the same actor.
struct Footing {
  Vector3 position;
  float radius = 0;
};

Footing FootingOf(const Actor& actor) { return {actor.GetTransform().Position(), actor.ActorRadius()}; }

// Ground-plane distance of two actors, one decimal, less both radii (the
// first's radius first).
float DistanceForActors(const Footing& a, const Footing& b) {
  // Goes negative when the bodies overlap: centres 1.0 apart with radii 0.8 and 0.6 give -0.4,
  // which still passes a range of 0.
  return ZarnAux::CtrlUtilities::DistanceForXZ(a.position, b.position) - a.radius - b.radius;
}

float HpPercent(Hero& hero) {
  // A fraction, not a number out of 100: 150 of 600 gives 0.25. A maximum of 0 yields 0 instead of
  // a division by zero.
  const float max = hero.MaxHP();
  return max > 0 ? hero.HP() / max : 0.0f;
}

bool Contains(const ActorList& list, const Actor* actor) { return std::ranges::find(list, actor) != list.end(); }

}  // namespace

FindAttackTargetsAI::FindAttackTargetsAI() {
  // Room for every unit the level brings: a unit that enters mid-battle
  // finds its lists large enough when it starts to fight.
  const std::size_t planned = Actor::Services().Battle->UnitsPlanned();
  // The floors of 20 and 10 hold when the level plans fewer units: 8 planned gives 20 and 10, 30
  // planned gives 30 for every list.
  _candidates.reserve(std::max<std::size_t>(20, planned));
  for (ActorList* list : {&_targetsList, &_partners, &_randomTargets, &_narrowed}) list->reserve(std::max<std::size_t>(10, planned));
}

// Takes the largest of three counts: 12 asked for, 18 planned and 16 standing gives room for 18.
// Reserving never shrinks a vector, so a repeated call does nothing once the room is there.
// Growing may move the storage, so this must not run while one of the lists is being walked.
void FindAttackTargetsAI::ReserveForBattle(std::size_t atLeast) {
  const ActorBattleServices& battle = *Actor::Services().Battle;
  const std::size_t units = std::max({atLeast, battle.UnitsPlanned(),
                                      battle.PlayerTeam().size() + battle.EnemyTeam().size() + battle.SummonTeam().size() +
                                          battle.HostageTeam().size()});
  for (ActorList* list : {&_candidates, &_targetsList, &_partners, &_randomTargets, &_narrowed}) list->reserve(units);
}

void FindAttackTargetsAI::OnCreated() {
  // An attacker set earlier is kept. While there is none, a rule search returns without adding
  // anything.
  if (!_attacker) _attacker = GetComponent<Actor>();
}

BattleSide FindAttackTargetsAI::PointOfView() const {
  if (!_attacker) return BattleSide::AllSide;
  const ActorBuffState* buffs = _attacker->BuffState();
  // A charmed unit asks for camps as if it stood on the opposite side, so the same rule rows serve
  // it without a change.
  return buffs && buffs->IsCharmed() ? _attacker->GetOppositeSide() : _attacker->Side;
}

bool FindAttackTargetsAI::CanSelectActor(const Actor* target, bool autoRelease) const {
  if (!target) return false;
  const ActorBuffState* b = target->BuffState();
  // Without a buff state there is nothing that could forbid the choice.
  if (!b) return true;
  // False when there is no attacker, so such a search obeys the ban on enemies and not the one on
  // allies.
  const bool sameSide = _attacker && target->Side == _attacker->Side;
  if (b->IsCanNotBeSelected()) return false;
  if (b->IsCanNotBeSelectedByAllies() && sameSide) return false;
  if (b->IsCanNotBeSelectedByEnemy() && !sameSide) return false;
  if (b->IsCanNotBeSelectedExceptSelf() && target != _attacker) return false;
  if (autoRelease && b->IsCanNotSelectedByAutoRelease()) return false;
  return true;
}

void FindAttackTargetsAI::CollectCandidates(const ActorList& camp, bool includeDead, float range, bool checkTrap, bool includeTrap,
                                            int skillEffectId, bool autoRelease) {
  _candidates.clear();
  // A range of -1 switches the distance test off, and so does a missing attacker, whose position
  // the test needs.
  const bool ranged = range != -1 && _attacker;
  const Footing attacker = ranged ? FootingOf(*_attacker) : Footing{};
  for (Actor* actor : camp) {
    // Every test below only reads: the cheap ones go first, the distance last.
    if (!actor || (!includeDead && actor->IsDead()) || !CanSelectActor(actor, autoRelease)) continue;
    // A unit without a character (the team soul) is never a target of these
    // searches: it cannot be damaged and has no body to stand on.
    if (actor->IsTeamSoulUnit()) continue;
    if (checkTrap && actor->Type == ActorType::Trap) {
      if (!includeTrap) continue;
      const std::vector<int>& ids = actor->GetHero() ? actor->GetHero()->SummonTrapEffectIds : std::vector<int>{};
      // A trap that lists no effect ids is open to any effect; one that lists 7 and 9 is skipped
      // for effect 8.
      if (!ids.empty() && std::ranges::find(ids, skillEffectId) == ids.end()) continue;
    }
    // The 0.1 is slack at the edge: at range 5 a gap of 5.05 stays and one of 5.2 is dropped. The
    // searcher's gap to itself is minus twice its radius, so it passes for any range from 0 up.
    if (ranged && range + 0.1f < DistanceForActors(attacker, FootingOf(*actor))) continue;
    _candidates.push_back(actor);
  }
}

const ActorList& FindAttackTargetsAI::ConfirmCandidates(BattleSide side, bool includeDead, float range, bool includeTrap,
                                                        int skillEffectId, bool autoRelease) {
  const ActorList& camp = Actor::Services().Battle->GetBattleCampTargetsBySide(PointOfView(), side);
  CollectCandidates(camp, includeDead, range, true, includeTrap, skillEffectId, autoRelease);
  return _candidates;
}

const ActorList& FindAttackTargetsAI::ConfirmPrecedenceCandidates(BattleSide side, bool includeDead, float range, bool autoRelease) {
  const ActorList& camp = Actor::Services().Battle->GetPrecedenceCampTargets(PointOfView(), side);
  // The trap test is off here, so traps in this camp pass like other units and the two trap
  // arguments after it are not read.
  CollectCandidates(camp, includeDead, range, false, false, 0, autoRelease);
  return _candidates;
}

// Adds the targets of one rule row to _targetsList. Three codes name their target directly and
// return early, so range and count have no effect on them; the others fill _candidates from a camp
// and leave the choice to FindTargetsByRangeType.
void FindAttackTargetsAI::FindAttackTargetsByRuleId(Rule rule, BattleSide side, float range, int count, bool autoRelease) {
  if (rule.empty() || !_attacker) return;
  switch (static_cast<Code>(rule[0])) {
    case Code::Default_Target: {
      Actor* target = _attacker->GetDefaultAttackTarget();
      if (target && CanSelectActor(target, autoRelease)) _targetsList.push_back(target);
      return;
    }
    case Code::Myself:
      if (CanSelectActor(_attacker, autoRelease)) _targetsList.push_back(_attacker);
      return;
    case Code::Team_Soul:
      // CollectCandidates drops the team soul, so a camp scan could not supply it; this rule gets
      // it from the battle instead.
      FindTeamSoulActors(side);
      return;
    case Code::Precedence_Hatred:
    case Code::Precedence_Farthest_Distance:
      ConfirmPrecedenceCandidates(side, false, range, autoRelease);
      break;
    default:
      ConfirmCandidates(side, false, range, false, 0, autoRelease);
      break;
  }
  FindTargetsByRangeType(rule, _candidates, count);
}

// Reads `side` relative to the searcher: Enemy means the opposing one, so a player's unit gets the
// boss and an enemy gets the soul. Outside battle mode B nothing is added. Relies on the caller
// having checked that _attacker is set.
void FindAttackTargetsAI::FindTeamSoulActors(BattleSide side) {
  ActorBattleServices& battle = *Actor::Services().Battle;
  if (!battle.IsBattleModeB()) return;
  Actor* boss = battle.CurrentBossActor();
  Actor* soul = battle.TeamSoulActor();
  auto add = [this](Actor* a) {
    if (a) _targetsList.push_back(a);
  };
  const bool enemy = _attacker->Side == BattleSide::Enemy;
  switch (side) {
    case BattleSide::Enemy:
      add(enemy ? soul : boss);
      break;
    case BattleSide::Player:
      // For its own side, a player's unit gets the soul only while there is a current boss.
      if (enemy) add(boss);
      else if (boss) add(soul);
      break;
    case BattleSide::AllSide:
      add(boss);
      add(soul);
      break;
  }
}

int FindAttackTargetsAI::SortBySmallToLarge(const Actor* a, const Actor* b) noexcept {
  return a->SortDataForFloat < b->SortDataForFloat ? -1 : (a->SortDataForFloat > b->SortDataForFloat ? 1 : 0);
}

// Swapping the arguments reverses the order yet leaves equal keys at 0, so ties can keep their
// order in both directions.
int FindAttackTargetsAI::SortByLargeToSmall(const Actor* a, const Actor* b) noexcept { return SortBySmallToLarge(b, a); }

void FindAttackTargetsAI::TakeSorted(ActorList& candidates, int count, bool descending) {
  if (count <= 0) return;
  const auto n = static_cast<std::size_t>(count);
  // When all candidates fit, they are taken unranked in the order they arrived: 3 candidates with
  // count 5 come out in camp order. A caller that needs the best one asks for count 1, which works
  // in either branch.
  if (candidates.size() > n) {
    // Stable: equal keys keep camp order.
    if (descending) {
      zarn::engine::StableSelect(candidates.begin(), candidates.end(), n,
                                 [](const Actor* a, const Actor* b) { return SortByLargeToSmall(a, b) < 0; });
    } else {
      zarn::engine::StableSelect(candidates.begin(), candidates.end(), n,
                                 [](const Actor* a, const Actor* b) { return SortBySmallToLarge(a, b) < 0; });
    }
  }
  const std::size_t take = std::min(candidates.size(), n);
  _targetsList.insert(_targetsList.end(), candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(take));
}

// Works in place: `candidates` may come back reordered or shortened, while the chosen actors are
// appended to _targetsList. The two must be different lists, because inserting a vector's own
// range into itself is undefined. An empty rule or an unknown code adds nothing.
void FindAttackTargetsAI::FindTargetsByRangeType(Rule rule, ActorList& candidates, int count) {
  if (rule.empty()) return;
  const auto code = static_cast<Code>(rule[0]);
  // Writes the key of every candidate, then takes the first `count`.
  auto sorted = [&](auto key, bool descending) {
    for (Actor* a : candidates) a->SortDataForFloat = key(*a);
    TakeSorted(candidates, count, descending);
  };
  auto hero = [](Actor& a) -> Hero* { return a.GetHero().get(); };
  auto heroValue = [&](auto getter) {
    return [&hero, getter](Actor& a) {
      Hero* h = hero(a);
      // An actor without a hero ranks with the value 0.
      return h ? getter(*h) : 0.0f;
    };
  };
  // The searcher's footing is read once, when a distance rule asks for it.
  Footing from;
  auto distance = [this, &from](Actor& a) { return &a == _attacker ? 999.0f : DistanceForActors(FootingOf(a), from); };
  // Has to run before a distance ranking: the key reads `from` by reference and would otherwise
  // measure from an unfilled footing.
  auto readFrom = [this, &from] {
    if (_attacker) from = FootingOf(*_attacker);
  };
  auto takeFirst = [&](int n) {
    if (n <= 0) return;
    const std::size_t take = std::min(candidates.size(), static_cast<std::size_t>(n));
    _targetsList.insert(_targetsList.end(), candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(take));
  };
  switch (code) {
    case Code::Nearest_Distance:
      readFrom();
      sorted(distance, false);
      break;
    case Code::Farthest_Distance:
    case Code::Precedence_Farthest_Distance:
      // The searcher's own key of 999 keeps it last for the nearest rule; a
      // farthest rule would put it first, so it is no candidate here.
      std::erase(candidates, _attacker);
      readFrom();
      sorted(distance, true);
      break;
    case Code::Least_HP_Percent:
      sorted(heroValue([](Hero& h) { return HpPercent(h); }), false);
      break;
    case Code::Highest_HP_Percent:
      sorted(heroValue([](Hero& h) { return HpPercent(h); }), true);
      break;
    case Code::Highest_Hatred:
      sorted(heroValue([](Hero& h) { return h.Hatred(); }), true);
      break;
    case Code::Least_Hatred:
    case Code::Precedence_Hatred:
      // Negated and ranked from large to small, hatred 10 becomes -10 and goes ahead of 30 as -30,
      // so the lowest comes first.
      sorted(heroValue([](Hero& h) { return -h.Hatred(); }), true);
      break;
    case Code::Highest_HP:
      sorted(heroValue([](Hero& h) { return h.HP(); }), true);
      break;
    case Code::Least_HP:
      sorted(heroValue([](Hero& h) { return h.HP(); }), false);
      break;
    case Code::Target_By_Highest_Attack:
    case Code::Target_By_Least_Attack:
      // Both codes share the key; the comparison picks the direction.
      sorted(heroValue([](Hero& h) { return h.AttackDamage(); }), code == Code::Target_By_Highest_Attack);
      break;
    case Code::Target_By_Highest_Ability:
    case Code::Target_By_Least_Ability:
      sorted(heroValue([](Hero& h) { return h.AbilityPower(); }), code == Code::Target_By_Highest_Ability);
      break;
    case Code::Target_By_Highest_Critical:
    case Code::Target_By_Least_Critical:
      sorted(heroValue([](Hero& h) { return h.CriticalChance(); }), code == Code::Target_By_Highest_Critical);
      break;
    case Code::AnyOne: {
      if (count <= 0) break;
      // Runs from the back, so an erase shifts just the entries that were already checked.
      for (std::size_t i = candidates.size(); i-- > 0;) {
        const ActorBuffState* b = candidates[i]->BuffState();
        if (b && b->IsCanNotBeSelectedByRandomSelection()) candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
      }
      zarn::engine::RandomStream& random = Actor::Services().Battle->Random();
      // Fixed before the loop because each pick shrinks the list. Erasing the picked actor
      // prevents duplicates: with 5 candidates and count 3, the draws are from 5, then 4, then 3.
      const std::size_t picks = std::min(candidates.size(), static_cast<std::size_t>(count));
      for (std::size_t k = 0; k < picks; ++k) {
        const int index = random.Range(0, static_cast<int>(candidates.size()));
        _targetsList.push_back(candidates[static_cast<std::size_t>(index)]);
        candidates.erase(candidates.begin() + index);
      }
      break;
    }
    case Code::All_Team_Formation_Center: {
      ActorBattleServices& battle = *Actor::Services().Battle;
      // For an enemy in this mode the battle supplies the centre, so the marker is added even when
      // there are no candidates.
      if (battle.IsBattleModeB() && _attacker->Side == BattleSide::Enemy) {
        _targetsList.push_back(GetLockTargetByPos(battle.TeamCenterPosition()));
        break;
      }
      if (candidates.empty()) break;
      Vector3 sum;
      int n = 0;
      for (Actor* a : candidates) {
        // Units out of formation do not pull the centre away. Two in formation at (0, 0, 0) and
        // (4, 0, 2) give (2, 0, 1), wherever the others stand.
        if (a->InTeamFormation) {
          sum = sum + a->GetTransform().Position();
          ++n;
        }
      }
      // With nobody in formation the average covers every candidate, which also keeps n above zero
      // for the division.
      if (n == 0) {
        for (Actor* a : candidates) sum = sum + a->GetTransform().Position();
        n = static_cast<int>(candidates.size());
      }
      _targetsList.push_back(GetLockTargetByPos(sum / static_cast<float>(n)));
      break;
    }
    case Code::TargetCamp_Except_Target:
      if (count <= 0) break;
      // The searcher is the one left out; the rest are taken in list order without ranking.
      std::erase(candidates, _attacker);
      takeFirst(count);
      break;
    case Code::TargetCamp_Can_Control: {
      if (count <= 0) break;
      const ActorList& team = Actor::Services().Battle->PlayerTeam();
      // Keeps members of the player team and summons whose owner is one of them. A summon without
      // an owner, or with an owner outside that team, is removed unless the team lists it
      // directly.
      std::erase_if(candidates, [&team](Actor* a) {
        if (Contains(team, a)) return false;
        return !(a->Type == ActorType::Summon && a->Owner && Contains(team, a->Owner));
      });
      takeFirst(count);
      break;
    }
    case Code::Target_By_MonsterId:
      if (rule.size() < 2) break;
      for (Actor* a : candidates) {
        // rule[1] is the instance id to look for. The first match ends the search, whatever the
        // count.
        if (a->GetHero() && a->GetHero()->InstanceID() == rule[1]) {
          _targetsList.push_back(a);
          break;
        }
      }
      break;
    case Code::Target_By_Tank: {
      // Unlike the ranked rules, a count of 0 or less still yields one unit here.
      const int want = std::max(count, 1);
      int taken = 0;
      for (Actor* a : candidates) {
        if (taken >= want) break;
        if (a->GetHero() && a->GetHero()->CharacterItem->JobType == 1) {
          _targetsList.push_back(a);
          ++taken;
        }
      }
      break;
    }
    default:
      break;
  }
}

// The rows are fallbacks in order of preference: a later row runs only if those before it found
// nobody, and results of two rows are not mixed.
const ActorList& FindAttackTargetsAI::FindAttackTargets(const SkillItemData& skill, int count) {
  _targetsList.clear();
  for (const std::vector<int>& row : skill.TargetTypes) {
    // CanChooseTarget is passed as the auto-release flag, so the ban on selection by auto-release
    // is tested just for skills that have it set.
    FindAttackTargetsByRuleId(row, static_cast<BattleSide>(skill.TargetSide), skill.AttackRange, count, skill.CanChooseTarget);
    if (!_targetsList.empty()) break;
  }
  return _targetsList;
}

Actor* FindAttackTargetsAI::FindDefaultTarget() {
  _targetsList.clear();
  if (!_attacker || !_attacker->GetHero()) return nullptr;
  const HeroCharacterItem& character = _attacker->GetHero()->CharacterItem;
  for (const std::vector<int>& row : character->TargetRules) {
    // Without a range limit and with a count of one, the first row that finds somebody decides.
    FindAttackTargetsByRuleId(row, character->DefaultTargetSide, -1, 1, false);
    if (!_targetsList.empty()) return _targetsList.front();
  }
  return nullptr;
}

const ActorList& FindAttackTargetsAI::FindConditionTargets(const SkillConditionData& condition, float range) {
  _targetsList.clear();
  if (!condition.TargetType.empty()) {
    // Just the condition's first row is used; there is no fallback to later ones.
    FindAttackTargetsByRuleId(condition.TargetType.front(), static_cast<BattleSide>(condition.TargetSide), range, MAX_COUNT, false);
  }
  return _targetsList;
}

// Narrows a list the caller has already gathered; camp, range and CanSelectActor are not consulted
// here. A count of 0 means no limit and becomes MAX_COUNT, since the ranking would take nobody for
// 0. A rule that finds nobody leaves the caller's list empty.
void FindAttackTargetsAI::FindSkillEffectTargets(Rule rule, ActorList& candidates, int count) {
  _targetsList.clear();
  FindTargetsByRangeType(rule, candidates, count == 0 ? MAX_COUNT : count);
  candidates.assign(_targetsList.begin(), _targetsList.end());
}

// A bare point cannot sit in a list of actors, so a marker actor standing there represents it.
LocatingActor* FindAttackTargetsAI::GetLockTargetByPos(const Vector3& position) {
  return Actor::Services().Markers->Take(position);
}

// Fills a list of its own, so results held in _targetsList or _candidates survive the call.
// CanSelectActor is not asked: partners that cannot be selected are included, and so is the
// searcher if its team lists it. A side other than Enemy or Player gives an empty list.
const ActorList& FindAttackTargetsAI::FindPartnersBySide(bool includeDead) {
  _partners.clear();
  if (!_attacker) return _partners;
  ActorBattleServices& battle = *Actor::Services().Battle;
  auto add = [&](const ActorList& list, bool onlySide) {
    for (Actor* a : list) {
      if (!a || (onlySide && a->Side != _attacker->Side)) continue;
      if (includeDead || !a->IsDead()) _partners.push_back(a);
    }
  };
  if (_attacker->Side == BattleSide::Enemy) {
    add(battle.EnemyTeam(), false);
    // Summons of either side can share this list, so it is filtered by side, while the enemy team
    // is taken whole.
    add(battle.SummonTeam(), true);
  } else if (_attacker->Side == BattleSide::Player) {
    add(battle.PlayerTeam(), false);
    add(battle.HostageTeam(), false);
    add(battle.SummonTeam(), true);
  }
  return _partners;
}

void FindAttackTargetsAI::RemoveExcluded(ActorList& list, const ActorList* excluded) {
  if (excluded) std::erase_if(list, [excluded](Actor* a) { return Contains(*excluded, a); });
}

Actor* FindAttackTargetsAI::FindRandomTargetByRange(const Actor* centre, BattleSide side, float range, const ActorList* excluded) {
  // The scan runs without a range because the distance below counts from `centre`, not from the
  // searcher, and does not subtract the radii. A null centre lifts the range test altogether.
  ConfirmCandidates(side, false, -1, false, 0, false);
  RemoveExcluded(_candidates, excluded);
  _randomTargets.clear();
  for (Actor* a : _candidates) {
    if (a == centre) continue;
    if (centre && ZarnAux::CtrlUtilities::DistanceForXZ(a->GetTransform().Position(), centre->GetTransform().Position()) > range) continue;
    _randomTargets.push_back(a);
  }
  if (_randomTargets.empty()) return nullptr;
  const int index = Actor::Services().Battle->Random().Range(0, static_cast<int>(_randomTargets.size()));
  return _randomTargets[static_cast<std::size_t>(index)];
}

Actor* FindAttackTargetsAI::FindTargetBaseOnChainType(const Actor* centre, float range, const ActorList* excluded, BattleSide side) {
  ConfirmCandidates(side, false, range, false, 0, false);
  RemoveExcluded(_candidates, excluded);
  if (_candidates.empty()) return nullptr;
  Actor* best = nullptr;
  float bestDistance = 0;
  const Footing from = FootingOf(*_attacker);
  for (Actor* a : _candidates) {
    const float d = DistanceForActors(FootingOf(*a), from);
    // The strict comparison keeps the earlier candidate when two are equally near; `!best` lets
    // the first one in before bestDistance means anything.
    if (!best || d < bestDistance) {
      best = a;
      bestDistance = d;
    }
  }
  return best;
}

Actor* FindAttackTargetsAI::FirstOfRowsWithCountOne(const std::vector<std::vector<int>>& rows, ActorList& candidates) {
  for (const std::vector<int>& row : rows) {
    // The result list starts empty for each row, but `candidates` is shared: what one row removes
    // is gone for the next.
    _targetsList.clear();
    FindTargetsByRangeType(row, candidates, 1);
    if (!_targetsList.empty()) return _targetsList.front();
  }
  return nullptr;
}

Actor* FindAttackTargetsAI::FindTargetBaseOnHandInHand(const ActorList* excluded, const SkillItemData& skill, BattleSide side) {
  ConfirmCandidates(side, false, skill.AttackRange, false, 0, false);
  // Exclusion comes before the ranking: with a count of one, dropping an excluded winner
  // afterwards would leave nothing although others qualify.
  RemoveExcluded(_candidates, excluded);
  if (_candidates.empty()) return nullptr;
  return FirstOfRowsWithCountOne(skill.TargetTypes, _candidates);
}

Actor* FindAttackTargetsAI::FindTargetBaseOnSourcesChainType(const Actor* centre, float range, const ActorList* excluded,
                                                             const SkillItemData& skill) {
  const auto side = static_cast<BattleSide>(skill.TargetSide);
  for (const std::vector<int>& row : skill.TargetTypes) {
    // These two codes draw on the precedence camp; the pair has to match the one in
    // FindAttackTargetsByRuleId.
    const bool precedence = !row.empty() && (row[0] == static_cast<int>(Code::Precedence_Hatred) ||
                                             row[0] == static_cast<int>(Code::Precedence_Farthest_Distance));
    if (precedence) ConfirmPrecedenceCandidates(side, false, range, false);
    else ConfirmCandidates(side, false, range, false, 0, false);
    RemoveExcluded(_candidates, excluded);
    // A later row may draw on the other camp list, so an empty one does not end the search.
    if (_candidates.empty()) continue;
    if (Actor* found = FirstOfRowsWithCountOne(skill.TargetTypes, _candidates)) return found;
  }
  return nullptr;
}

// Collects the units in a strip that starts at the locator and returns the one nearest to the
// searcher, or null if there is none. `output` is not cleared: actors already in it stay and
// compete for nearest.
Actor* FindAttackTargetsAI::FindTargetsByRayBullet(const Actor* attacker, ActorList& output, const zarn::engine::Transform& locator,
                                                   float width, float length, BattleSide side) {
  ConfirmCandidates(side, false, -1, false, 0, false);
  std::erase(_candidates, attacker);
  const Vector3 p = locator.Position();
  const float h = width / 2;
  const Vector3 forward = locator.Forward();
  const Vector3 right = locator.Right();
  const Vector3 l = p - right * h;
  const Vector3 rt = p + right * h;
  const Vector3 f = p + forward * length;
  using ZarnAux::CtrlUtilities;
  for (Actor* a : _candidates) {
    const Vector3 t = a->GetTransform().Position();
    if (Vector3::Dot(forward, t - p) < 0) continue;
    // An angle over 90 degrees puts the unit beyond the left edge, the right edge or the far end.
    // With width 2 and length 10, a unit 0.5 aside and 4 ahead is hit, while one 1.5 aside is not.
    if (CtrlUtilities::AngleForXZ(t - l, p - l) > 90 || CtrlUtilities::AngleForXZ(t - rt, p - rt) > 90 ||
        CtrlUtilities::AngleForXZ(t - f, p - f) > 90) {
      continue;
    }
    output.push_back(a);
  }
  if (output.empty()) return nullptr;
  // Ranking may reorder its list, so it gets a copy and `output` keeps the scan order.
  _narrowed.assign(output.begin(), output.end());
  _targetsList.clear();
  static constexpr int kNearest[] = {static_cast<int>(Code::Nearest_Distance)};
  FindTargetsByRangeType(kNearest, _narrowed, 1);
  return _targetsList.empty() ? nullptr : _targetsList.front();
}

}  // namespace ZarnGamePlay
