/*
 * Gives the Lua scripts their view of the battle coordinator. RegisterBattleFlowBindings registers
 * the enumerations, two small record classes and BattleManager under the name ZarnGamePlay, then
 * calls the client battle's own binder. A script starts from BattleManager.Instance and sees one
 * flat object, although landing, shadows, inserted allies and circling live in helper objects
 * behind the manager: small lambdas forward those calls. Other lambdas reshape arguments, copy the
 * stars or check a value before it reaches C++.
 */
#include "battle/flow/BattleFlowBindings.h"

#include "battle/actors/Actor.h"
#include "battle/actors/SkillBehaviour.h"
#include "battle/flow/ActorLanding.h"
#include "battle/flow/ActorShadows.h"
#include "battle/flow/BattleManager.h"
#include "battle/flow/InsertedAllies.h"
#include "battle/flow/TeamCircling.h"
#include "battle/skills/Skill.h"
#include "platform/io/Json.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/Error.h"
#include "platform/script/ScriptJson.h"
#include "render/PellumarRenderMasterControlAgent.h"
#include "records/skills/SkillItem.h"

#include <fmt/format.h>

#include <cmath>

namespace ZarnGamePlay {

namespace {

// Seeds a script can hand over exactly: 0 to 2^53 - 1.
constexpr double kSeedLimit = 9007199254740992.0;  // 2^53

// Takes a double because that is how a script's number arrives. A refused seed raises a script
// error before the assignment, so the manager keeps the seed it had.
void SetBattleSeed(BattleManager& manager, double seed) {
  // NaN fails both comparisons and infinity the upper one, so neither reaches the cast. The limit
  // itself is out: 2^53 + 1 has no double of its own and rounds to 2^53, so 9007199254740992 could
  // stand for either number. 12.5 is in range but truncates to 12 and is refused; 9007199254740991
  // passes both tests.
  if (!(seed >= 0 && seed < kSeedLimit) || std::trunc(seed) != seed) {
    throw zarn::script::ScriptError(
        fmt::format("BattleSeed must be a whole number from 0 to 2^53 - 1 (9007199254740991), not {}", seed));
  }
  // The check above is what makes this cast defined: converting NaN, or a double whose whole part
  // does not fit std::uint64_t, is undefined behaviour in C++.
  manager.BattleSeed = static_cast<std::uint64_t>(seed);
}

// Names and numbers are written out by hand, and the compiler does not compare them with the C++
// enumerations. A value added or changed there has to be changed here too, or scripts and C++ will
// read the same number as different things. The BattleStates list, for instance, repeats
// BattleEnums.h value by value, from None = 0 to CheckPointBattle = 5.
void BindEnums(lua_State* L) {
  using zarn::script::Enum;
  // The battles that the client simulates are not neighbours in this list: IsClientBattleType
  // accepts PVE (1) and PLOT (5), with the server's types 2 to 4 between them, so a range test on
  // the number cannot tell the two groups apart.
  Enum(L, "ZarnGamePlay", "BattleTypes", {{"None", 0}, {"PVE", 1}, {"MPVE", 2}, {"PVP", 3}, {"RPVP", 4}, {"PLOT", 5}});
  Enum(L, "ZarnGamePlay", "BattleSide", {{"AllSide", 0}, {"Enemy", 1}, {"Player", 2}});
  Enum(L, "ZarnGamePlay", "BattleStates",
       {{"None", 0}, {"LookingAround", 1}, {"StandBy", 2}, {"StoryMode", 3}, {"Patrolling", 4}, {"CheckPointBattle", 5}});
  Enum(L, "ZarnGamePlay", "FunGameTypes", {{"None", 0}, {"RunningHero", 1}});
  // The numbers run from 0 to 45 without a gap, and the kinds are mixed: MPVE_ALLIANCEBOSS is 12,
  // PVP_Normal 13 and PVE_UltimateChallenge 15. A group of modes therefore has to be named mode by
  // mode, as ModuleAllowsArtifactSkills does, rather than cut out by range. Inserting a mode in
  // the middle and moving the later ones would change the meaning of numbers that the game server
  // and the scripts already use.
  Enum(L, "ZarnGamePlay", "BattleModules",
       {{"None", 0},
        {"PVE_Normal", 1},
        {"PVE_Crusade_Monster", 2},
        {"PVE_Crusade_Hero", 3},
        {"PVE_Training", 4},
        {"PVE_Resources_Coin", 5},
        {"PVE_Resources_EXP", 6},
        {"MPVE_Team_Instance", 7},
        {"MPVE_Random_Instance", 8},
        {"PVE_BIG_SECRET", 9},
        {"PVE_ENDLESS_CHALLENGE", 10},
        {"PVE_BOSS_CHALLENGE", 11},
        {"MPVE_ALLIANCEBOSS", 12},
        {"PVP_Normal", 13},
        {"PVP_RealTime", 14},
        {"PVE_UltimateChallenge", 15},
        {"PVE_ProfessionChallenge", 16},
        {"PVE_Teach", 17},
        {"PVE_Guide", 18},
        {"PVE_Resources_Talent", 19},
        {"PVE_Resources_Dust", 20},
        {"PVE_World_Boss", 21},
        {"PVE_UltimateTraining", 22},
        {"MPVE_Dark_Area", 23},
        {"PVE_RaceChallenge", 24},
        {"MPVE_Alliance_Team", 25},
        {"PVE_Holy_Temple", 26},
        {"MPVE_Holy_Temple", 27},
        {"PVP_Simulator", 28},
        {"PVE_Arena", 29},
        {"MPVE_Festival_Instance", 30},
        {"MPVP_Ten", 31},
        {"PVP_Alliance", 32},
        {"PVE_DUEL", 33},
        {"PVE_Spiling", 34},
        {"PVE_Talent_Temple", 35},
        {"PVE_XP_Temple", 36},
        {"MPVE_Talent_Temple", 37},
        {"MPVE_XP_Temple", 38},
        {"PVE_Endless_Tower", 39},
        {"MPVE_Bounty", 40},
        {"PVE_RunningHero", 41},
        {"PVE_AllianceBattle", 42},
        {"MPVE_Team5p", 43},
        {"MPVE_Team5p_Challenge", 44},
        {"PVP_Chaos", 45}});
}

// Of the three classes registered in this file, this is the one with a constructor, so a script
// can build an entry itself. Star states and the manager have to come from C++.
void BindPreloadTemplateData(lua_State* L) {
  using D = BattleManager::PreloadTemplateData;
  zarn::script::Class<D>(L, "ZarnGamePlay", "PreloadTemplateData")
      .Constructor<>()
      .Property("Count", &D::Count)
      .Property("UnloadMode", &D::UnloadMode)
      .Property("SkinId", &D::SkinId);
}

// Scripts get these states through CurrentBattleStar, which hands out copies made by Stars.
// Writing a field of such a copy does not change the manager's own star record.
void BindStarState(lua_State* L) {
  using S = BattleManager::BattleStarLevelState;
  zarn::script::Class<S>(L, "ZarnGamePlay", "BattleStarLevelState")
      .Property("RuleType", &S::RuleType)
      .Property("Progress", &S::Progress)
      .Property("TotalCount", &S::TotalCount)
      .Property("IsCompleted", &S::IsCompleted);
}

// A copy of the stars for the scripts; empty when the level has none.
std::vector<BattleManager::BattleStarLevelState> Stars(BattleManager& m) {
  // The test guards the dereference, since a level without stars leaves CurrentBattleStar unset.
  // Dereferencing copies the whole vector, so a list that a script keeps stays as it was when
  // read; to see later progress the script must read the property again.
  return m.CurrentBattleStar ? *m.CurrentBattleStar : std::vector<BattleManager::BattleStarLevelState>{};
}

// Entries bind a member directly where the C++ signature suits a script, and use a lambda where it
// does not. AdjustTimeScaleForEndBattle has two, so a script can call it with or without a
// callback; without one C++ receives nullptr. ReadyToChooseSkillTarget takes a plain Skill from
// the script and passes on a shared pointer from shared_from_this, which requires that the skill
// is already owned by one. IsAvatar and DeleteSingleActorShadow ignore the manager they are called
// on and go to static functions.
void BindManager(lua_State* L) {
  using M = BattleManager;
  // Scripts find members by these quoted strings, odd spellings included, so a rename shows up
  // when a script runs and not when C++ compiles. How a property is bound decides what a write
  // does: CurrentBattleType, CurrentBattleModule and CurrentBossActor go through the manager's
  // setters, while BattleTimeScale is bound without one, so a write to it does not pass through
  // SetBattleTimeScale. ReadOnly entries such as BattleLeftTime and SkillCaster offer scripts no
  // write.
  zarn::script::Class<M>(L, "ZarnGamePlay", "BattleManager")
      .StaticProperty("Instance", [] { return M::Instance.Get(); })
      // kinds and current battle
      .Property("CurrentBattleType", &M::CurrentBattleType, &M::SetCurrentBattleType)
      .Property("CurrentBattleModule", &M::CurrentBattleModule, &M::SetCurrentBattleModule)
      .Property("CurrentFunGameType", &M::CurrentFunGameType, &M::SetCurrentFunGameType)
      .Property("CurrentMapLevelItemID", [](M& m) { return m.CurrentMapLevelItem()->ItemID; })
      .Property("CurrentMapLevelItem", [](M& m) { return m.CurrentMapLevelItem(); },
                [](M& m, const MapLevelItem& item) { m.SetCurrentMapLevelItem(item); })
      .Method("IsClientBattle", &M::IsClientBattle)
      .Method("IsPVPBattle", &M::IsPVPBattle)
      // per-battle data
      .Method("GetActorByActorId", &M::GetActorByActorId)
      .Method("GetActorsByMonsterId", &M::GetActorsByMonsterId)
      .Method("ConfigTeamLocator", &M::ConfigTeamLocator)
      .Method("SetHeroBattleAttributes",
              [](M& m, const zarn::io::Json& data) { m.SetHeroBattleAttributes(zarn::io::JsonNode::FromJson(data)); })
      // Missing reads as nil.
      .Property(
          "BattleHeroAttributes",
          [](M& m) { return m.BattleHeroAttributes ? m.BattleHeroAttributes.ToJson() : zarn::io::Json(); },
          [](M& m, const zarn::io::Json& data) {
            // Assigning nil clears the attributes: null is stored as Missing, which the getter
            // turns back into null, so what a script writes as nil it also reads as nil.
            // SetHeroBattleAttributes differs on both counts, as it converts its argument without
            // a null test and leaves the storing to the manager's method.
            m.BattleHeroAttributes = data.is_null() ? zarn::io::JsonNode::Missing() : zarn::io::JsonNode::FromJson(data);
          })
      .Property("CurrentBossActor", &M::CurrentBossActor, &M::SetCurrentBossActor)
      // settings
      .Method("GetBattleSettingFromDisk", &M::GetBattleSettingFromDisk)
      .Method("SetAutoBattleStateOnDisk", &M::SetAutoBattleStateOnDisk)
      .Method("SetTimeScaleStateOnDisk", &M::SetTimeScaleStateOnDisk)
      .Method("SetAllianceRendererState", &M::SetAllianceRendererState)
      .Method("ConfigAllianceRendererState", &M::ConfigAllianceRendererState)
      // start, clock, speed and end
      .Method("StartBattle", &M::StartBattle)
      .Method("SetBattleDuration", &M::SetBattleDuration)
      .Method("SwitchBattleSceneRenderTiers", &M::SwitchBattleSceneRenderTiers)
      .Method("StartBattleTiming", &M::StartBattleTiming)
      .Method("StopBattleTiming", &M::StopBattleTiming)
      .ReadOnly("BattleLeftTime", &M::BattleLeftTime)
      .Method("RefreshClientBattleTime", &M::RefreshClientBattleTime)
      .Method("RefreshPVPBattleTime", &M::RefreshPVPBattleTime)
      .Method("RefreshServerBattleTime", &M::RefreshServerBattleTime)
      .Method("SetBattleTimeScale", &M::SetBattleTimeScale)
      .Method("ResetBattleTimeScale", &M::ResetBattleTimeScale)
      .Method("PauseBattle", &M::PauseBattle)
      .Method("PauseBattleInGuide", &M::PauseBattleInGuide)
      .Method("ResumeBattle", &M::ResumeBattle)
      .Method("AdjustTimeScaleForEndBattle", [](M& m) { m.AdjustTimeScaleForEndBattle(nullptr); },
              [](M& m, std::function<void()> callBack) { m.AdjustTimeScaleForEndBattle(std::move(callBack)); })
      .Method("SetAllActorsBattleState", &M::SetAllActorsBattleState)
      .Method("PreloadBattleUI", &M::PreloadBattleUI)
      // resource preloading and the hero show screens' behaviour copies
      .Method("PreloadBattleStoryResources", &M::PreloadBattleStoryResources)
      .Method("PreloadBehaviourDependency", &M::PreloadBehaviourDependency)
      .Method("InstantiateSkillBehaviourByPath", &M::InstantiateSkillBehaviourByPath)
      .Method("UnloadSkillBehaviour", &M::UnloadSkillBehaviour)
      .Method("RegisterAvatarLoadedCallBack", &M::RegisterAvatarLoadedCallBack)
      .Method("DeRegisterAvatarLoadedCallBack", &M::DeRegisterAvatarLoadedCallBack)
      .Method("RefreshAvatarLoadedState", &M::RefreshAvatarLoadedState)
      .Method("OnRequestEnterRaceChallengeCallBack", &M::OnRequestEnterRaceChallengeCallBack)
      .Method("ResetBattleUI", &M::ResetBattleUI)
      .Method("EndBattle", &M::EndBattle)
      .Method("ResetBattleState", &M::ResetBattleState)
      .Method("RestartBattle", &M::RestartBattle)
      .Method("StartNextEndlessBattle", &M::StartNextEndlessBattle)
      .Method("StartNextInstanceZoneBattle", &M::StartNextInstanceZoneBattle)
      .Method("StartAllianceBossBattle", &M::StartAllianceBossBattle)
      // stars and per-battle rules
      .Method("InitCanRevive", &M::InitCanRevive)
      .Method("RefreshBattleStarByRuleType", &M::RefreshBattleStarByRuleType)
      .Method("GetBattleStarLevel", &M::GetBattleStarLevel)
      .Method("SubtractBattleSurvivalScore", &M::SubtractBattleSurvivalScore)
      .Method("ReviveActor", &M::ReviveActor)
      .Method("GetEndlessChallengeRound", &M::GetEndlessChallengeRound)
      .Method("GetBattleLoadingTips", &M::GetBattleLoadingTips)
      .Method("CanUseArtifactSkill", &M::CanUseArtifactSkill)
      .Method("CanShowFloating", &M::CanShowFloating)
      // camps, precedence and the skill-target choice
      .Method("EnemyTeam", [](M& m) { return m.EnemyTeam(); })
      .Method("ConfigBattleCampTargetsBySide", &M::ConfigBattleCampTargetsBySide)
      .Method("InsertTargetToBattleCamp", &M::InsertTargetToBattleCamp)
      .Method("DeleteTargetFromBattleCamp", &M::DeleteTargetFromBattleCamp)
      .Method("GetBattleCampTargetsBySide",
              [](M& m, BattleSide view, BattleSide side) { return m.GetBattleCampTargetsBySide(view, side); })
      .Method("AddPrecedenceCampTargets", &M::AddPrecedenceCampTargets)
      .Method("RemovePrecedenceCampTargets", &M::RemovePrecedenceCampTargets)
      .Method("GetPrecedenceCampTargets",
              [](M& m, BattleSide view, BattleSide side) { return m.GetPrecedenceCampTargets(view, side); })
      .Method("ReadyToChooseSkillTarget",
              [](M& m, Actor& attacker, Skill& skill) { m.ReadyToChooseSkillTarget(attacker, skill.shared_from_this()); })
      .Method("EndChooseSkillTarget", &M::EndChooseSkillTarget)
      .Method("IsAvatar", [](M&, zarn::engine::SceneObject& object) { return M::IsAvatar(object); })
      .Method("AddAverageDamageLinkByKey", &M::AddAverageDamageLinkByKey)
      .Method("RemoveAverageDamageLinkByKey", &M::RemoveAverageDamageLinkByKey)
      .Method("GetAverageDamageLinkActorsCountByBuffKey", &M::GetAverageDamageLinkActorsCountByBuffKey)
      .Method("TransferSingle", &M::TransferSingle)
      .Method("MakeBattleSceneDark", &M::MakeBattleSceneDark)
      .Method("SplashScreenInBattle", &M::SplashScreenInBattle)
      .Method("MakeCastorHighLightOn", &M::MakeCastorHighLightOn)
      .Method("MakeCastorHighLightOff", &M::MakeCastorHighLightOff)
      // landing (the scripts pass no callback)
      .Method("ActorsStartLanding",
              [](M& m, std::vector<Actor*> actors, bool needAudio) { m.Landing().ActorsStartLanding(actors, nullptr, needAudio); })
      .Method("SingleActorStartLanding",
              [](M& m, Actor& actor, bool isSingle, float delay, bool isNeedScale) {
                // The callback sits second in the C++ parameter list but is absent from the
                // script's, so the arguments after the actor move along by one: a script's (actor,
                // true, 0.5, false) is passed on as (actor, nullptr, true, 0.5, false).
                // ActorsStartLanding fills the same gap between the actors and needAudio.
                m.Landing().SingleActorStartLanding(actor, nullptr, isSingle, delay, isNeedScale);
              })
      .Method("SingleActorStartFlying", [](M& m, Actor& actor) { m.Landing().SingleActorStartFlying(actor, nullptr); })
      .Method("AddShadowToSingleActor", [](M& m, Actor& actor) { m.Shadows().AddShadowToSingleActor(actor); })
      .Method("DeleteSingleActorShadow",
              [](M&, std::vector<int> planarShadowCasterIDs) { ActorShadows::DeleteSingleActorShadow(planarShadowCasterIDs); })
      // An empty offset list stands for none.
      .Method("InsertAvatarToBattle",
              [](M& m, std::vector<int> monsterIds, std::vector<zarn::engine::Vector2> offsets) {
                // The C++ side takes an optional list, so with monster ids {101, 102} and offsets
                // {} it receives nullopt and not a present list of length zero. The emptiness test
                // runs before the move, so the moved-from vector is not read again.
                m.Allies().InsertAvatarToBattle(monsterIds, offsets.empty() ? std::nullopt : std::optional(std::move(offsets)));
              })
      // an open battle room after entering, the foreground, the team reset
      .Method("CheckLastBattleState", &M::CheckLastBattleState)
      .Method("ResumeBattleEnterForeground", &M::ResumeBattleEnterForeground)
      .Method("ResetTeamInfo", &M::ResetTeamInfo)
      // team movement around the boss
      .Method("MoveTeamInBattleModeB", [](M& m, float angle) { m.Circling().MoveTeamInBattleModeB(angle); })
      .Method("StopMoveTeamInModeB", [](M& m) { m.Circling().StopMoveTeamInModeB(); })
      .Method("CanMoveTeamInBattle", [](M& m) { return m.Circling().CanMoveTeamInBattle(); })
      .Method("CalculateCenterLocatorPos", [](M& m) { m.Circling().CalculateCenterLocatorPos(); })
      .Method("CaculateTeamCenterLocatorPos", [](M& m) { m.Circling().CaculateTeamCenterLocatorPos(); })
      .Method("GetBattleTeamCenterPosition", [](M& m) { return m.Circling().GetBattleTeamCenterPosition(); })
      .Method("GetplayerTeamCenterPos", [](M& m) { return m.Circling().GetplayerTeamCenterPos(); })
      .Method("TeamMoveSpeedPercent", [](M& m) { return m.Circling().TeamMoveSpeedPercent(); })
      .Method("TeamDisturbDirection", [](M& m) { return m.Circling().TeamDisturbDirection(); })
      .Method("GetClockwiseTeamMoveSpeed", [](M& m) { return m.Circling().GetClockwiseTeamMoveSpeed(); })
      .Method("GetAnticlockwiseTeamMoveSpeed", [](M& m) { return m.Circling().GetAnticlockwiseTeamMoveSpeed(); })
      .Method("InitialMovepeed", [](M& m) { return m.Circling().InitialMovepeed(); })
      .ReadOnly("SkillCaster", [](M& m) { return m.SkillCaster(); })
      .ReadOnly("CastingSkill", [](M& m) { return m.CastingSkill(); })
      .ReadOnly("CurrentBoss", [](M& m) { return m.CurrentBoss(); })
      .ReadOnly("CurrentBattleStar", &Stars)
      // fields
      .Property("SceneRenderTiers", &M::SceneRenderTiers)
      .Property("SceneRenderIndex", &M::SceneRenderIndex)
      .Property("RenderMasterControlAgent", &M::RenderMasterControlAgent)
      .Property("IsInChooseTargetGuide", &M::IsInChooseTargetGuide)
      .Property("IsChoosingTarget", &M::IsChoosingTarget)
      .Property("BattleUsedTime", &M::BattleUsedTime)
      .Property("BattleTotalDuration", &M::BattleTotalDuration)
      .Property("PlayerExpAtBattleStart", &M::PlayerExpAtBattleStart)
      .Property("PlayerLevelAtBattleStart", &M::PlayerLevelAtBattleStart)
      .Property("CurrentBattleMode", &M::CurrentBattleMode)
      .Property("AroundAngle", &M::AroundAngle)
      .Property("AroundRadius", &M::AroundRadius)
      .Property("AutoBattleOnDisk", &M::AutoBattleOnDisk)
      .Property("TimeScaleBattleOnDisk", &M::TimeScaleBattleOnDisk)
      .Property("AirWallBlockFlag", &M::AirWallBlockFlag)
      .Property("TeamCenterLocator", &M::TeamCenterLocator)
      .Property("PreloadAvatarData", &M::PreloadAvatarData)
      .Property("PreloadSkillData", &M::PreloadSkillData)
      .Property("PlayerTeam", &M::PlayerTeam)
      .Property("AllianceTeam", &M::AllianceTeam)
      .Property("AllActors", &M::AllActors)
      .Property("NPCActors", &M::NPCActors)
      .Property("PreloadResourcesCount", &M::PreloadResourcesCount)
      .Property("Preload_Avatar_Count", &M::Preload_Avatar_Count)
      .Property("Loaded_Avatar_Count", &M::Loaded_Avatar_Count)
      .Property("BattleTimeScale", &M::BattleTimeScale)
      .Property("BattleTimingSpeed", &M::BattleTimingSpeed)
      .Property("CanRendererAlliance", &M::CanRendererAlliance)
      .Property("ReviveCount", &M::ReviveCount)
      .Property("DiamondBeforeBattle", &M::DiamondBeforeBattle)
      .Property("ReviveCoinBeforeBattle", &M::ReviveCoinBeforeBattle)
      .Property("IsCanRevive", &M::IsCanRevive)
      .Property("AverageDamageLinkedCount", &M::AverageDamageLinkedCount)
      .Property("TeamBuffAffectAttributes", &M::TeamBuffAffectAttributes)
      // A Lua number holds every whole number below 2^53 exactly; a seed
      // outside that range, or not whole, is refused rather than changed.
      .Property(
          "BattleSeed", [](M& m) { return static_cast<double>(m.BattleSeed); },
          [](M& m, double seed) { SetBattleSeed(m, seed); });
}

}  // namespace

// Needs to run on a Lua state before scripts there use BattleManager or the enumerations. The
// record classes are registered ahead of the manager, whose CurrentBattleStar returns star states,
// and the client battle's binder comes last.
void RegisterBattleFlowBindings(lua_State* L) {
  BindEnums(L);
  BindStarState(L);
  BindPreloadTemplateData(L);
  BindManager(L);
  BindClientBattleManager(L);
}

}  // namespace ZarnGamePlay
