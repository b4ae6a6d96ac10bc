#pragma once
// The records of the server's battle reports. A report item is a JSON array
// read by position: element 0 the report id, element 1 its kind
// (BattleActionTypes), then the kind's fields. Each record below reads the
// fields of one kind; ParseRecord fills one from an item and refuses, with the
// reason, an item whose element lacks the reading its field needs:
//   integer  a JSON integer that fits 32 bits;
//   float    a JSON number, or a text holding one, as a 32-bit float;
//   double   the same as a 64-bit double;
//   flag     an integer, true exactly when it is 1;
//   pair     a JSON array whose first two elements are floats: a ground
//            position [x, z]. A converted pair goes through
//            CalculateBattlePosition; a pair as sent keeps the server's x and z.
//            A 3-component position takes the team-centre locator's height.
// Lists inside a record belong to it; records are plain values.
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"
#include "serverbattle/BattlePosition.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ZarnServerBattle {

class ReportReader;

struct ServerBattleData {
  // Kind 1: the birth or revival of a unit.
  struct ActorBirthData {
    int ReportId = 0;
    int ActorId = 0;                                // 2
    int ItemId = 0;                                 // 3; -1: the owner's team-soul actor
    int Level = 0;                                  // 4
    float PosX = 0, PosZ = 0;                       // 5, converted
    float MaxHP = 0;                                // 6
    float HP = 0;                                   // 7; 0 on an unsummoned unit: born dead
    float Speed = 0;                                // 15, double narrowed
    std::vector<std::vector<float>> UsingSkills;    // 8: [skill id, cool-down left in ms, level (optional)]
    int OwnerUid = 0;                               // 10; 0: no player's
    float SurvivalTime = 0;                         // 11; above 0: summoned
    int Camp = 0;                                   // 14
    std::vector<std::vector<int>> Buffs;            // 9: [buff id, attacker actor id, layers]
    std::vector<int> Talents;                       // 12
    std::vector<int> Friendships;                   // 13
    int MapEnemyId = 0;                             // 16
    int TeamTag = 0;                                // 17
    float BirthAngle = 0;                           // 18, double narrowed; negative: not given
    bool IsHideHp = false;                          // 19, flag
    int SkinId = 0;                                 // 20
    void Read(ReportReader& in);
  };
  // Kind 2.
  struct ActorDeadData {
    int ReportId = 0;
    int ActorId = 0;
    void Read(ReportReader& in);
  };
  // Kind 3: a move that takes MoveTime seconds.
  struct ActorMoveData {
    int ReportId = 0;
    int ActorId = 0;
    float CurrentPosX = 0, CurrentPosZ = 0;  // 3, converted
    float TargetPosX = 0, TargetPosZ = 0;    // 4, converted
    float MoveTime = 0;                      // 5
    void Read(ReportReader& in);
  };
  // Kind 4. Element 4 lists actor ids (integers) and positions (arrays [x, z],
  // converted), other entries skipped; a first entry [x, z, uid] is stored
  // {x, z, 0} and names RotateTargetUID.
  struct ActorReleaseSkillData {
    int ReportId = 0;
    int ActorId = 0;
    int SkillId = 0;
    std::vector<int> LockedTargets;
    std::vector<std::vector<float>> LockedPositions;
    int RotateTargetUID = 0;
    int OriginationBulletKey = 0;  // 5
    float ExpediteSpeed = 1;       // 1 + element 6
    void Read(ReportReader& in);
  };
  // Kind 5.
  struct ActorAddBuffData {
    int ReportId = 0;
    int ActorId = 0;
    int BuffId = 0;
    int AttackerId = 0;
    int BuffLayers = 0;
    int BuffLevel = 0;
    void Read(ReportReader& in);
  };
  // Kind 6: one application of a buff's effect, with the values the server computed.
  struct ActorEffectBuffData {
    int ReportId = 0;
    int ActorId = 0;
    int BuffId = 0;
    int AttackerId = 0;
    int ImmuneState = 0;  // ImmuneTypes: None 0, Immune_Physical 1, Immune_Spell 2, Immune_Single 3
    std::vector<std::vector<double>> EffectValue;
    void Read(ReportReader& in);
  };
  // Kind 7.
  struct ActorDeleteBuffData {
    int ReportId = 0;
    int ActorId = 0;
    int BuffId = 0;
    int AttackerId = 0;
    void Read(ReportReader& in);
  };
  // Kind 9: a team's circling around the boss.
  struct ActorAroundMoveData {
    int ReportId = 0;
    int UserId = 0;
    float Speed = 0;   // degrees a physics step, signed; 0 stops
    int MoveMode = 0;  // 0 a slide, else the direction of a driven move
    float TeamCenterPosX = 0, TeamCenterPosZ = 0;  // 5, as sent; [] gives 0, 0
    void Read(ReportReader& in);
  };
  // The circling state of one team (no item of its own).
  struct TeamMoveData {
    zarn::engine::Vector3 Pos;
    bool IsMoving = false;
    bool IsSliding = false;
    bool IsFingerMove = false;
    float AroundAngle = 0;
    int MoveMode = 0;
    float ServerPosX = 0, ServerPosZ = 0;
    float Speed = 0;
  };
  // Kind 11: element 2 lists [uid, [x, z]] (as sent); each gives a team whose
  // Pos is (x, locator height, z), everything else zero.
  struct TeamCenterPosData {
    int ReportId = 0;
    std::map<int, TeamMoveData> TeamsCenterStateDic;
    void Read(ReportReader& in);
  };
  // Kind 13.
  struct DefaultTargetData {
    int ReportId = 0;
    int ActorId = 0;
    int TargetId = 0;
    void Read(ReportReader& in);
  };
  // Kind 14: a move at a given speed.
  struct ActorSimpleMoveData {
    int ReportId = 0;
    int ActorId = 0;
    float CurrentPosX = 0, CurrentPosZ = 0;
    float TargetPosX = 0, TargetPosZ = 0;
    float Speed = 0;
    void Read(ReportReader& in);
  };
  // Kind 15.
  struct UpdateHPData {
    int ReportId = 0;
    int ActorId = 0;
    int AttackerId = 0;  // 5
    float Damage = 0;    // 3
    float HP = 0;        // 4
    void Read(ReportReader& in);
  };
  // Kind 16. Element 4 holds one [launch pair, aim pair, rotate type,
  // revolution, bullet key] per bullet; element 6 is the target's actor id
  // (integer) or position ([x, z] as sent), else neither.
  struct BulletData {
    int ReportId = 0;
    int ActorId = 0;
    int TargetActorId = -1;
    zarn::engine::Vector3 TargetPos;
    int SkillId = 0;
    std::vector<zarn::engine::Vector3> Pos;
    std::vector<zarn::engine::Vector3> Direct;
    std::vector<int> RotateType;
    std::vector<int> Revolution;
    std::vector<int> BulletKey;
    float ExistedDuration = 0;
    void Read(ReportReader& in);
  };
  // Kind 17.
  struct ShowSkillEffectData {
    int ReportId = 0;
    int InstanceID = 0;
    int EffectID = 0;
    float PosX = 0, PosZ = 0;
    int SkillId = 0;
    int ActorId = 0;
    void Read(ReportReader& in);
  };
  // Kind 18.
  struct HideSkillEffectData {
    int ReportId = 0;
    int InstanceID = 0;
    void Read(ReportReader& in);
  };
  // Kind 19: the target list as in a release, without a rotate-target uid.
  struct ChangeSkillTarget {
    int ReportId = 0;
    int ActorId = 0;
    int SkillId = 0;
    std::vector<int> LockedTargets;
    std::vector<std::vector<float>> LockedPositions;
    void Read(ReportReader& in);
  };
  // Kind 20: the integer entries of element 4; others skipped.
  struct ChangeBulletTarget {
    int ReportId = 0;
    int ActorId = 0;
    int BulletKey = 0;
    std::vector<int> LockedTargets;
    void Read(ReportReader& in);
  };
  // Kind 21.
  struct ActorStopMoveData {
    int ReportId = 0;
    int ActorId = 0;
    float TargetPosX = 0, TargetPosZ = 0;
    int TowardsId = 0;
    void Read(ReportReader& in);
  };
  // Kind 22.
  struct ActorStopAttackData {
    int ReportId = 0;
    int ActorId = 0;
    void Read(ReportReader& in);
  };
  // Kind 23.
  struct ControlSkillEffect {
    int ReportId = 0;
    int InstanceID = 0;
    int ControlType = 0;      // 1 forward, 0 pause, -1 backward
    int EffectID = 0;
    float ControlValue = 0;   // element 5, an integer percentage, / 100
    void Read(ReportReader& in);
  };
  // Kind 24.
  struct UpdateShieldHPData {
    int ReportId = 0;
    int ActorId = 0;
    int AttackerId = 0;  // 5
    float Damage = 0;    // 3
    float HP = 0;        // 4
    int ShieldType = 0;  // 6; 3 the suck-cure shield
    void Read(ReportReader& in);
  };
  // Kind 26.
  struct SummonMove {
    int ReportId = 0;
    int ActorId = 0;
    zarn::engine::Vector3 Pos;  // 3, as sent, at the locator's height
    void Read(ReportReader& in);
  };
  // Kind 27.
  struct UpdateCKL {
    int ReportId = 0;
    int ActorId = 0;
    int CKL = 0;
    void Read(ReportReader& in);
  };
  // Kind 28.
  struct ImmuneBuffData {
    int ReportId = 0;
    int ActorId = 0;
    void Read(ReportReader& in);
  };
  // Kind 29: the next section of a bounty battle and where its units go
  // (element 3: [actor id, x, z], x and z converted when they are placed).
  struct StartNextSectionData {
    struct Placement {
      int ActorId = 0;
      float X = 0, Z = 0;
    };
    int ReportId = 0;
    int SubStage = 0;
    std::vector<Placement> Placements;
    void Read(ReportReader& in);
  };
  // Kind 97: 1 running, 0 paused for a story.
  struct ServerBattleStateData {
    int ReportId = 0;
    int State = 0;
    void Read(ReportReader& in);
  };
  // Kind 99: the winner, a BattleResult value.
  struct BattleEndData {
    int ReportId = 0;
    int WinnerSide = 0;
    void Read(ReportReader& in);
  };
};

// Fills a record of type R from one report item, or gives none and the
// reason ("element 5: not a pair") in `why`.
template <class R>
[[nodiscard]] std::optional<R> ParseRecord(const zarn::io::Json& item, const ReportPositions& positions, std::string* why);

// The report id and kind of an item: an array whose elements 0 and 1 are
// 32-bit integers; none otherwise.
struct ReportHead {
  int id = 0;
  int kind = 0;
};
[[nodiscard]] std::optional<ReportHead> ReadReportHead(const zarn::io::Json& item) noexcept;

}  // namespace ZarnServerBattle
