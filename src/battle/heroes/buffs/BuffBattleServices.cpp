/*
 * Supplies default answers for a battle side that overrides nothing, plus a few services that
 * really work here. The unserved calls go through NotServed and return null, false or an empty
 * list, so callers must cope with those. The working part is the pool of buff instances, the link
 * counts per buff key and the list of precedence actors. Instances leave at the front of the pool
 * and come back at its end.
 */
#include "battle/heroes/buffs/BuffBattleServices.h"

#include "battle/heroes/buffs/SeamNotice.h"
#include "battle/heroes/buffs/SingleBuff.h"
#include "config/DescriptionFormatter.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <string_view>

namespace ZarnGamePlay {
namespace {

void NotServed(std::string_view what) { NotServedOnce("buff battle services", what); }

}  // namespace

BuffCarrier* BuffBattleServices::CurrentBoss() const {
  NotServed("the current boss");
  return nullptr;
}
// An empty list, so a loop over the team simply does nothing.
std::vector<BuffCarrier*> BuffBattleServices::PlayerTeam() const {
  NotServed("the player team");
  return {};
}
zarn::engine::Transform* BuffBattleServices::TeamCenterLocator() const {
  NotServed("the team centre locator");
  return nullptr;
}
void BuffBattleServices::TransferSingle(int, float, zarn::engine::Transform*) { NotServed("TransferSingle"); }
void BuffBattleServices::UpdateCameraForTransfer() { NotServed("UpdateCameraForTransfer"); }
void BuffBattleServices::InstantiateSummonTeam(BuffCarrier*, BuffCarrier*, const std::vector<double>&,
                                               const zarn::engine::Vector3&, int, bool) {
  NotServed("InstantiateSummonTeam");
}
void BuffBattleServices::InstantiateSummonTrap(BuffCarrier*, const zarn::engine::Vector3&, const std::vector<double>&) {
  NotServed("InstantiateSummonTrap");
}
void BuffBattleServices::ExcuteStoryLine(int) { NotServed("ExcuteStoryLine"); }
void BuffBattleServices::SubtractBattleSurvivalScore(float) { NotServed("SubtractBattleSurvivalScore"); }
void BuffBattleServices::PlayActorDubById(int) { NotServed("PlayActorDubById"); }
std::map<int, std::vector<BuffCarrier*>>* BuffBattleServices::LockedSkillEffectTargets() {
  NotServed("LockedSkillEffectTargets");
  return nullptr;
}
// False tells the caller that no panel took the change.
bool BuffBattleServices::SetMarkdeEffect(bool, int) {
  NotServed("the battle HUD panel");
  return false;
}
void BuffBattleServices::ClearEnergyBall() { NotServed("ClearEnergyBall"); }
void BuffBattleServices::ConfigEnergyBallContainer(int) { NotServed("ConfigEnergyBallContainer"); }
void BuffBattleServices::FlyToUIByTypeID(int, const zarn::engine::Vector3&) { NotServed("FlyToUIByTypeID"); }
// The panel name is part of the notice, so the log shows which panel was asked for.
void BuffBattleServices::ShowTipPanel(const std::string& panel) { NotServed("the tip panel " + panel); }
void BuffBattleServices::NotifyScripts(int) { NotServed("the script notifications"); }
std::string BuffBattleServices::LocaleText(const std::string& key) const {
  return DescriptionFormatter::Instance().DescFormat(key);
}

float BuffBattleServices::FrameDeltaTime() const { return zarn::engine::Time::DeltaTime(); }

std::shared_ptr<SingleBuff> BuffBattleServices::GetSingleBuff() {
  // Goes through the virtual NewSingleBuff, so a derived class can supply its own instances here
  // and in ReserveSingleBuffs.
  if (_pool.empty()) return NewSingleBuff();
  auto buff = std::move(_pool.front());
  _pool.pop_front();
  return buff;
}

// Counts idle instances, not those in use: with 3 idle and a request for 5 it makes 2, and a
// fuller pool is left alone.
void BuffBattleServices::ReserveSingleBuffs(std::size_t idle) {
  while (_pool.size() < idle) _pool.push_back(NewSingleBuff());
}

// A null is dropped, so GetSingleBuff does not hand one out later. The instance is stored as it
// comes; nothing is reset here.
void BuffBattleServices::StoreSingleBuff(std::shared_ptr<SingleBuff> buff) {
  if (buff) _pool.push_back(std::move(buff));
}

// A key seen for the first time starts at 0 and becomes 1.
void BuffBattleServices::AddAverageDamageLinkByKey(int buffKey) { ++_averageLinks[buffKey]; }

void BuffBattleServices::RemoveAverageDamageLinkByKey(int buffKey) {
  // An undo without its application (a buff ended twice) leaves no negative count.
  const auto found = _averageLinks.find(buffKey);
  // A count of 2 drops to 1 and stays; a count of 1 drops to 0 and the entry goes, which keeps the
  // stored counts above 0.
  if (found != _averageLinks.end() && --found->second < 1) _averageLinks.erase(found);
}

int BuffBattleServices::GetAverageDamageLinkActorsCountByBuffKey(int buffKey) const {
  const auto found = _averageLinks.find(buffKey);
  return found == _averageLinks.end() ? 0 : found->second;
}

void BuffBattleServices::AddPrecedenceCampTargets(BuffCarrier& actor) {
  // An actor added twice keeps its first place and a single entry, so there is no nesting: one
  // removal takes it off however often it was added.
  if (std::find(_precedence.begin(), _precedence.end(), actor.ActorId()) == _precedence.end()) {
    _precedence.push_back(actor.ActorId());
  }
}

// Removing an actor that is not listed changes nothing.
void BuffBattleServices::RemovePrecedenceCampTargets(BuffCarrier& actor) { std::erase(_precedence, actor.ActorId()); }

void BuffBattleServices::HandleEffectItems(BuffCarrier&, const std::vector<int>&, BuffCarrier&,
                                           const std::shared_ptr<BuffSkill>&, zarn::engine::Vector3) {
  // A function static is shared by all instances, so the warning appears once per process rather
  // than once per battle.
  static bool logged = false;
  if (logged) return;
  logged = true;
  zarn::engine::Log::Warning("buff services: no skill effects are connected; a buff's new skill effect does nothing");
}

std::shared_ptr<SingleBuff> BuffBattleServices::NewSingleBuff() { return std::make_shared<SingleBuff>(); }

}  // namespace ZarnGamePlay
