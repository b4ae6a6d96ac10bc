/*
 * Gives every unit handler a default body that does nothing with its record except report that it
 * was dropped. Each body passes a fixed phrase to NotPlayed, which logs a warning the first time
 * it meets that phrase and stays silent afterwards. A derived class replaces the defaults by
 * overriding them, as ServerUnitActions does, and a warning from here then shows that a call
 * reached a handler without an override. The phrases already logged are shared by all handler
 * objects for the life of the process.
 */
#include "serverbattle/ServerUnitHandlers.h"

#include "platform/engine/Log.h"

#include <set>
#include <string_view>

namespace ZarnServerBattle {
namespace {

// The phrase is both the key and the text of the message, so two handlers with the same phrase
// would share one warning. Each body below therefore has its own.
void NotPlayed(std::string_view what) {
  // The set keeps views, not copies, so `what` must outlive it. String literals do; a phrase built
  // at run time would leave a dangling key.
  static std::set<std::string_view> told;
  // insert reports in `second` whether the phrase was new. For three births in a row only the
  // first gets past this line, which keeps frequent reports from flooding the log.
  if (!told.insert(what).second) return;
  zarn::engine::Log::Warning("server battle: the server units do not play {} yet; it is dropped", what);
}

}  // namespace

void ServerUnitHandlers::InstantiateActor(const Data::ActorBirthData&) { NotPlayed("births"); }
void ServerUnitHandlers::ActorDead(const Data::ActorDeadData&) { NotPlayed("deaths"); }
void ServerUnitHandlers::ActorMove(const Data::ActorMoveData&) { NotPlayed("timed moves"); }
void ServerUnitHandlers::ActorSimpleMove(const Data::ActorSimpleMoveData&) { NotPlayed("simple moves"); }
void ServerUnitHandlers::ActorStopMove(const Data::ActorStopMoveData&) { NotPlayed("stops"); }
void ServerUnitHandlers::SummonMove(const Data::SummonMove&) { NotPlayed("summon placements"); }
void ServerUnitHandlers::ConfigTeamsCenterPos(const Data::TeamCenterPosData&) { NotPlayed("team centres"); }
void ServerUnitHandlers::ActorAroundMove(const Data::ActorAroundMoveData&, float) { NotPlayed("team circling"); }
void ServerUnitHandlers::ActorReleaseSkill(const Data::ActorReleaseSkillData&) { NotPlayed("skill releases"); }
void ServerUnitHandlers::ActorAddBuff(const Data::ActorAddBuffData&) { NotPlayed("added buffs"); }
void ServerUnitHandlers::ActorEffectBuff(const Data::ActorEffectBuffData&) { NotPlayed("buff effects"); }
void ServerUnitHandlers::ActorDeleteBuff(const Data::ActorDeleteBuffData&) { NotPlayed("deleted buffs"); }
void ServerUnitHandlers::ConfirmDefaultTarget(const Data::DefaultTargetData&) { NotPlayed("default targets"); }
void ServerUnitHandlers::UpdateActorHP(const Data::UpdateHPData&) { NotPlayed("hit points"); }
void ServerUnitHandlers::InstantiateBullets(const Data::BulletData&) { NotPlayed("bullets"); }
void ServerUnitHandlers::ShowSkillEffect(const Data::ShowSkillEffectData&) { NotPlayed("shown skill effects"); }
void ServerUnitHandlers::HideSkillEffect(const Data::HideSkillEffectData&) { NotPlayed("hidden skill effects"); }
void ServerUnitHandlers::ChangeSkillTarget(const Data::ChangeSkillTarget&) { NotPlayed("skill target changes"); }
void ServerUnitHandlers::ChangeBulletTarget(const Data::ChangeBulletTarget&) { NotPlayed("bullet target changes"); }
void ServerUnitHandlers::ActorStopAttack(const Data::ActorStopAttackData&) { NotPlayed("stopped attacks"); }
void ServerUnitHandlers::ControlSkillEffect(const Data::ControlSkillEffect&) { NotPlayed("skill effect controls"); }
void ServerUnitHandlers::UpdateActorShieldValue(const Data::UpdateShieldHPData&) { NotPlayed("shields"); }
void ServerUnitHandlers::UpdateCKL(const Data::UpdateCKL&) { NotPlayed("CKL gauges"); }
void ServerUnitHandlers::ImmuneBuff(const Data::ImmuneBuffData&) { NotPlayed("immunity marks"); }
// This and the handlers after it are called for a unit, a team or a soul rather than for a server
// record, but they fall back in the same way.
void ServerUnitHandlers::StopAroundTarget(ZarnGamePlay::Actor&, float, float) { NotPlayed("the end of circling"); }
void ServerUnitHandlers::StartTeamAround(int, const Data::TeamMoveData&) { NotPlayed("the own team's circling"); }
void ServerUnitHandlers::InterruptSimpleMove(ZarnGamePlay::Actor&) { NotPlayed("interrupted simple moves"); }
void ServerUnitHandlers::SleepSoul(ServerTeamSoulActor&) { NotPlayed("team souls"); }
void ServerUnitHandlers::StartUpSkills(ServerTeamSoulActor&) { NotPlayed("team souls' skills"); }
void ServerUnitHandlers::AddBirthBuffs(ZarnGamePlay::Actor&, const std::vector<std::vector<int>>&) { NotPlayed("birth buffs"); }

}  // namespace ZarnServerBattle
