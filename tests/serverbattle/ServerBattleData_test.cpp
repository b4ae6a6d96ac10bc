// The report records: every kind's fields read by position, the readings
// (integer, float from a number or a numeric text, flag, pair), the positions
// converted or taken as sent, and an item with a missing or mistyped element
// refused with its reason.
#include "platform/io/Json.h"
#include "serverbattle/BattlePosition.h"
#include "serverbattle/ServerBattleData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

using namespace ZarnServerBattle;
using Data = ServerBattleData;
using Json = zarn::io::Json;

Json Item(const char* text) { return Json::parse(text); }

// A PVP battle seen from the defending side: x is mirrored; the locator
// stands 2.5 high.
ReportPositions Mirrored() {
  // With this frame a sent pair [2, 7] is expected as x -2 and z 7, and a record that keeps a
  // whole vector gets 2.5 as its y. The sign of x therefore tells a converted position from one
  // taken as sent.
  ReportPositions p;
  p.frame.mirrorFlag = -1;
  p.locatorHeight = 2.5f;
  return p;
}

// A refused item fails the test without ending it: the message holds the item and the parser's
// reason, and the checks that follow run on a default R. R must therefore be default
// constructible.
template <class R>
R Parsed(const Json& item, const ReportPositions& positions = Mirrored()) {
  std::string why;
  auto record = ParseRecord<R>(item, positions, &why);
  EXPECT_TRUE(record) << item.dump() << ": " << why;
  return record.value_or(R{});
}

// One well-formed item of each kind, with the elements that take any value.
struct KindCase {
  const char* name;
  const char* item;
  // Hides the record type behind one signature, so that kinds with different structs can share a
  // table.
  std::function<bool(const Json&)> parses;
  // Indexes of the elements where even an object is accepted. Only the bullets row has one,
  // element 6, its target: a value that is neither an actor nor a position there means no target
  // and is not an error.
  std::set<std::size_t> anyValue;
};

// Keeps only whether the item parsed. The reason pointer is null here, so ParseRecord has to work
// for callers that do not ask why.
template <class R>
std::function<bool(const Json&)> Parses() {
  return [](const Json& item) { return ParseRecord<R>(item, Mirrored(), nullptr).has_value(); };
}

// Tests below pick rows by index, for example kKinds[12] for the bullets, so a new row belongs at
// the end. The index is not the report kind: that is element 1 of the item, after the report id,
// and its numbers have gaps. The hp row stands at index 11 and has kind 15. Kinds must stay
// unique, because the test of the readings finds its parser by them.
const KindCase kKinds[] = {
    {"birth", R"([1, 1, 7, 1001, 30, [2, 7], 900, 800, [[1203, 4500, 3]], [[55, 7, 2]], 42, 0, [301], [401], 1, 12.5, 0, 3, 45, 1, 6])",
     Parses<Data::ActorBirthData>(), {}},
    {"death", "[2, 2, 7]", Parses<Data::ActorDeadData>(), {}},
    {"move", "[3, 3, 7, [1, 2], [3, 4], 1.5]", Parses<Data::ActorMoveData>(), {}},
    {"release", "[4, 4, 7, 1203, [[3.5, -2, 17], 42], 9, 0.25]", Parses<Data::ActorReleaseSkillData>(), {}},
    {"buff add", "[5, 5, 7, 55, 8, 2, 3]", Parses<Data::ActorAddBuffData>(), {}},
    {"buff effect", "[6, 6, 7, 55, 8, 0, [[1.5, 2], []]]", Parses<Data::ActorEffectBuffData>(), {}},
    {"buff delete", "[7, 7, 7, 55, 8]", Parses<Data::ActorDeleteBuffData>(), {}},
    {"circling", "[8, 9, 42, -1.5, 1, [3, 4]]", Parses<Data::ActorAroundMoveData>(), {}},
    {"team centres", "[9, 11, [[42, [3, 4]], [43, [5, 6]]]]", Parses<Data::TeamCenterPosData>(), {}},
    {"default target", "[10, 13, 7, 8]", Parses<Data::DefaultTargetData>(), {}},
    {"simple move", "[11, 14, 7, [1, 2], [3, 4], 6]", Parses<Data::ActorSimpleMoveData>(), {}},
    {"hp", "[12, 15, 7, 25, 775, 8]", Parses<Data::UpdateHPData>(), {}},
    {"bullets", "[13, 16, 7, 1203, [[[1, 2], [3, 4], 1, 2, 77]], 0.5, 12]", Parses<Data::BulletData>(), {6}},
    {"show effect", "[14, 17, 900, 31, [1, 2], 1203, 7]", Parses<Data::ShowSkillEffectData>(), {}},
    {"hide effect", "[15, 18, 900]", Parses<Data::HideSkillEffectData>(), {}},
    {"skill targets", "[16, 19, 7, 1203, [8, [1, 2]]]", Parses<Data::ChangeSkillTarget>(), {}},
    {"bullet targets", "[17, 20, 7, 77, [8, 9]]", Parses<Data::ChangeBulletTarget>(), {}},
    {"stop", "[18, 21, 7, [1, 2], 8]", Parses<Data::ActorStopMoveData>(), {}},
    {"stop attack", "[19, 22, 7]", Parses<Data::ActorStopAttackData>(), {}},
    {"effect control", "[20, 23, 900, -1, 31, 37]", Parses<Data::ControlSkillEffect>(), {}},
    {"shield", "[21, 24, 7, 25, 75, 8, 3]", Parses<Data::UpdateShieldHPData>(), {}},
    {"summon move", "[22, 26, 7, [1, 2]]", Parses<Data::SummonMove>(), {}},
    {"ckl", "[23, 27, 7, 60]", Parses<Data::UpdateCKL>(), {}},
    {"immune", "[24, 28, 7]", Parses<Data::ImmuneBuffData>(), {}},
    {"next section", "[25, 29, 2, [[7, 1.5, \"2\"]]]", Parses<Data::StartNextSectionData>(), {}},
    {"battle state", "[26, 97, 1]", Parses<Data::ServerBattleStateData>(), {}},
    {"battle end", "[27, 99, 1]", Parses<Data::BattleEndData>(), {}},
};

TEST(ReportRecords, EveryKindRefusesAMissingOrMistypedElement) {
  for (const KindCase& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const Json item = Item(kind.item);
    // The untouched item has to parse first, or the refusals below would prove nothing about the
    // element that was changed.
    ASSERT_TRUE(kind.parses(item));
    for (std::size_t i = 0; i < item.size(); ++i) {
      SCOPED_TRACE("element " + std::to_string(i));
      Json shorter = item;
      // Cuts the item from element i to its end, as removing one element from the middle would
      // shift the later ones into wrong places. For the death item [2, 2, 7] the three rounds
      // leave [], [2] and [2, 2].
      shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i), shorter.end());
      EXPECT_FALSE(kind.parses(shorter)) << "missing";
      Json mistyped = item;
      // An object suits none of the readings, neither number, text, pair nor list, so one
      // replacement value serves every element, the id and the kind included.
      mistyped[i] = Json::object();
      // Works in both directions: an element outside anyValue must be refused, and one listed
      // there must still parse, so a needless entry in the set fails too.
      EXPECT_EQ(kind.parses(mistyped), kind.anyValue.contains(i)) << "an object in its place";
    }
    EXPECT_FALSE(kind.parses(Json::object())) << "not an array";
  }
}

TEST(ReportRecords, ReadingsOfEachFieldType) {
  struct Case {
    const char* name;
    const char* item;
    bool parses;
  };
  // Integers are strict and floats are lenient: the text "7" is refused as an actor id, while "
  // +1.5 " with its blanks and sign is read as a move time. The values of a pair follow the float
  // rule, so [1, "2"] passes and [1, "two"] does not. 4294967296 is 2 to the power 32, which a
  // plain cut to 32 bits would turn into 0, so it has to be refused and not shortened.
  const Case cases[] = {
      {"an integer field holding a real", "[2, 2, 7.5]", false},
      {"an integer field holding a numeric text", "[2, 2, \"7\"]", false},
      {"an integer beyond 32 bits", "[2, 2, 4294967296]", false},
      {"a report id beyond 32 bits", "[4294967296, 2, 7]", false},
      {"a float field holding a numeric text", "[3, 3, 7, [1, 2], [3, 4], \" +1.5 \"]", true},
      {"a float field holding other text", "[3, 3, 7, [1, 2], [3, 4], \"soon\"]", false},
      {"a float field holding a flag", "[3, 3, 7, [1, 2], [3, 4], true]", false},
      {"a pair of one value", "[3, 3, 7, [1], [3, 4], 1]", false},
      {"a pair with a text value", "[3, 3, 7, [1, \"2\"], [3, 4], 1]", true},
      {"a pair with a word", "[3, 3, 7, [1, \"two\"], [3, 4], 1]", false},
      {"a position that is a number", "[3, 3, 7, 1, [3, 4], 1]", false},
      {"a skill row with a word", R"([1, 1, 7, 1001, 30, [2, 7], 900, 800, [[1203, "x"]], [], 42, 0, [], [], 1, 12.5, 0, 3, 45, 1, 6])", false},
      {"a skill row without values", R"([1, 1, 7, 1001, 30, [2, 7], 900, 800, [[]], [], 42, 0, [], [], 1, 12.5, 0, 3, 45, 1, 6])", false},
      {"a buff of two values", R"([1, 1, 7, 1001, 30, [2, 7], 900, 800, [], [[55, 7]], 42, 0, [], [], 1, 12.5, 0, 3, 45, 1, 6])", false},
      {"a talent that is a real", R"([1, 1, 7, 1001, 30, [2, 7], 900, 800, [], [], 42, 0, [3.5], [], 1, 12.5, 0, 3, 45, 1, 6])", false},
      {"a target position of one value", "[4, 4, 7, 1203, [[3.5]], 9, 0]", false},
      {"a rotate-target uid that is a real", "[4, 4, 7, 1203, [[3.5, -2, 1.5]], 9, 0]", false},
      {"a bullet of four values", "[13, 16, 7, 1203, [[[1, 2], [3, 4], 1, 2]], 0.5, 12]", false},
      {"a bullet target position of one value", "[13, 16, 7, 1203, [], 0.5, [4]]", false},
      {"a team centre without a position", "[9, 11, [[42]]]", false},
      {"a placement without z", "[25, 29, 2, [[7, 1.5]]]", false},
      {"an effect row with a word", "[6, 6, 7, 55, 8, 0, [[\"x\"]]]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json item = Item(c.item);
    // The item's own kind chooses the parser, so a case needs no type of its own. It does need a
    // kind with a row in kKinds, since `parses` otherwise keeps its false.
    const int kind = item[1].is_number_integer() ? item[1].get<int>() : 0;
    bool parses = false;
    for (const KindCase& k : kKinds) {
      if (Item(k.item)[1].get<int>() == kind) parses = k.parses(item);
    }
    EXPECT_EQ(parses, c.parses);
  }
}

TEST(ReportRecords, TheReasonNamesTheElement) {
  std::string why;
  // Elements are counted from 0 over the whole item, with the id and the kind included. Element 4
  // is thus the target position, where a plain 5 stands instead of a pair.
  EXPECT_FALSE(ParseRecord<Data::ActorMoveData>(Item("[3, 3, 7, [1, 2], 5, 1.5]"), Mirrored(), &why));
  EXPECT_EQ(why, "element 4: not a pair");
  // Five elements end at index 4, so the move time at index 5 is the missing one. The same string
  // is passed again, which shows that a new reason replaces the old one.
  EXPECT_FALSE(ParseRecord<Data::ActorMoveData>(Item("[3, 3, 7, [1, 2], [3, 4]]"), Mirrored(), &why));
  EXPECT_EQ(why, "element 5: missing");
}

TEST(ReportRecords, BirthReadsEveryField) {
  const auto r = Parsed<Data::ActorBirthData>(Item(kKinds[0].item));
  EXPECT_EQ(r.ReportId, 1);
  EXPECT_EQ(r.ActorId, 7);
  EXPECT_EQ(r.ItemId, 1001);
  EXPECT_EQ(r.Level, 30);
  EXPECT_FLOAT_EQ(r.PosX, -2);  // converted: mirrored
  EXPECT_FLOAT_EQ(r.PosZ, 7);
  // The greatest hit points come before the current ones in the item, 900 and then 800.
  EXPECT_FLOAT_EQ(r.MaxHP, 900);
  EXPECT_FLOAT_EQ(r.HP, 800);
  EXPECT_EQ(r.UsingSkills, (std::vector<std::vector<float>>{{1203, 4500, 3}}));
  EXPECT_EQ(r.Buffs, (std::vector<std::vector<int>>{{55, 7, 2}}));
  EXPECT_EQ(r.OwnerUid, 42);
  EXPECT_FLOAT_EQ(r.SurvivalTime, 0);
  EXPECT_EQ(r.Talents, std::vector<int>{301});
  EXPECT_EQ(r.Friendships, std::vector<int>{401});
  EXPECT_EQ(r.Camp, 1);
  EXPECT_FLOAT_EQ(r.Speed, 12.5f);
  EXPECT_EQ(r.MapEnemyId, 0);
  EXPECT_EQ(r.TeamTag, 3);
  // Mirroring touches the position only: the angle stays at the 45 that was sent.
  EXPECT_FLOAT_EQ(r.BirthAngle, 45);
  EXPECT_TRUE(r.IsHideHp);
  EXPECT_EQ(r.SkinId, 6);
}

TEST(ReportRecords, OnlyAFlagOfOneHidesTheHitPoints) {
  // A 2 is still a valid flag: the item parses and the value counts as not set. Parsed would
  // report a refusal.
  for (const auto& [value, hidden] : {std::pair{0, false}, {1, true}, {2, false}}) {
    Json item = Item(kKinds[0].item);
    // Element 19 of the birth item is the flag that hides the hit points.
    item[19] = value;
    EXPECT_EQ(Parsed<Data::ActorBirthData>(item).IsHideHp, hidden) << value;
  }
}

TEST(ReportRecords, ReleaseTargetList) {
  // The list at element 4 mixes two sorts of entry: an array is a position and an integer is a
  // locked actor. Here [3.5, -2, 17] gives the position, 42 the actor, and 1.5 and "x" are passed
  // over without the item being refused.
  const auto rotating = Parsed<Data::ActorReleaseSkillData>(Item("[4, 4, 7, 1203, [[3.5, -2, 17], 42, 1.5, \"x\"], 9, 0.25]"));
  EXPECT_EQ(rotating.LockedTargets, std::vector<int>{42}) << "reals and texts are skipped";
  // The third value of the first entry is taken out as the uid to rotate to, and a 0 stays in its
  // place, so this position has three values where others have two.
  EXPECT_EQ(rotating.LockedPositions, (std::vector<std::vector<float>>{{-3.5f, -2, 0}}));
  EXPECT_EQ(rotating.RotateTargetUID, 17);
  EXPECT_EQ(rotating.OriginationBulletKey, 9);
  // The sent value is an addition to normal speed: 1 + 0.25 gives 1.25, and a sent 0 gives 1
  // below.
  EXPECT_FLOAT_EQ(rotating.ExpediteSpeed, 1.25f);

  // Without a third value in the first entry there is no rotate target and the uid is 0. The 5 in
  // the second entry is dropped, which leaves (-1, 1).
  const auto plain = Parsed<Data::ActorReleaseSkillData>(Item("[4, 4, 7, 1203, [[3.5, -2], [1, 1, 5]], 9, 0]"));
  EXPECT_EQ(plain.RotateTargetUID, 0);
  EXPECT_EQ(plain.LockedPositions, (std::vector<std::vector<float>>{{-3.5f, -2}, {-1, 1}}))
      << "only the first entry names a rotate target";
  EXPECT_FLOAT_EQ(plain.ExpediteSpeed, 1);

  // A change of targets has no rotate target, so the 17 is dropped even from the first entry and
  // the position keeps two values.
  const auto change = Parsed<Data::ChangeSkillTarget>(Item("[16, 19, 7, 1203, [[3.5, -2, 17], 8]]"));
  EXPECT_EQ(change.LockedTargets, std::vector<int>{8});
  EXPECT_EQ(change.LockedPositions, (std::vector<std::vector<float>>{{-3.5f, -2}}));
  // Bullets can only be sent after actors: the position between 8 and 9 is skipped.
  const auto bullets = Parsed<Data::ChangeBulletTarget>(Item("[17, 20, 7, 77, [8, [1, 2], 9]]"));
  EXPECT_EQ(bullets.LockedTargets, (std::vector<int>{8, 9}));
}

TEST(ReportRecords, BulletTargetIsAnActorOrAPositionAsSent) {
  // Each row of element 4 is spread over parallel lists, so the same index in Pos, Direct,
  // RotateType, Revolution and BulletKey belongs to the same bullet. Pos and Direct are both
  // converted like positions, with x mirrored and the locator height as y.
  const auto byActor = Parsed<Data::BulletData>(Item(kKinds[12].item));
  EXPECT_EQ(byActor.TargetActorId, 12);
  EXPECT_EQ(byActor.TargetPos, zarn::engine::Vector3());
  EXPECT_EQ(byActor.Pos, (std::vector<zarn::engine::Vector3>{{-1, 2.5f, 2}}));
  EXPECT_EQ(byActor.Direct, (std::vector<zarn::engine::Vector3>{{-3, 2.5f, 4}}));
  EXPECT_EQ(byActor.RotateType, std::vector<int>{1});
  EXPECT_EQ(byActor.Revolution, std::vector<int>{2});
  EXPECT_EQ(byActor.BulletKey, std::vector<int>{77});
  EXPECT_FLOAT_EQ(byActor.ExistedDuration, 0.5f);

  const auto byPlace = Parsed<Data::BulletData>(Item("[13, 16, 7, 1203, [], 0.5, [4, 5]]"));
  // An actor id of -1 marks a bullet that has no target actor, whether it flies to a place or has
  // no target at all.
  EXPECT_EQ(byPlace.TargetActorId, -1);
  EXPECT_EQ(byPlace.TargetPos, zarn::engine::Vector3(4, 2.5f, 5)) << "not mirrored";
  // Neither a number nor an array: the item is kept, with no actor and a zero position.
  const auto neither = Parsed<Data::BulletData>(Item("[13, 16, 7, 1203, [], 0.5, \"none\"]"));
  EXPECT_EQ(neither.TargetActorId, -1);
  EXPECT_EQ(neither.TargetPos, zarn::engine::Vector3());
}

TEST(ReportRecords, CirclingAndTeamCentresKeepTheServersPositions) {
  const auto around = Parsed<Data::ActorAroundMoveData>(Item(kKinds[7].item));
  EXPECT_EQ(around.UserId, 42);
  EXPECT_FLOAT_EQ(around.Speed, -1.5f);
  EXPECT_EQ(around.MoveMode, 1);
  EXPECT_FLOAT_EQ(around.TeamCenterPosX, 3);
  EXPECT_FLOAT_EQ(around.TeamCenterPosZ, 4);
  // An empty list is accepted here and means a centre at 0, 0, whereas a pair in a move needs both
  // of its values.
  const auto empty = Parsed<Data::ActorAroundMoveData>(Item("[8, 9, 42, 0, 0, []]"));
  EXPECT_FLOAT_EQ(empty.TeamCenterPosX, 0);
  EXPECT_FLOAT_EQ(empty.TeamCenterPosZ, 0);

  const auto centres = Parsed<Data::TeamCenterPosData>(Item(kKinds[8].item));
  ASSERT_EQ(centres.TeamsCenterStateDic.size(), 2u);
  const Data::TeamMoveData& team = centres.TeamsCenterStateDic.at(42);
  EXPECT_EQ(team.Pos, zarn::engine::Vector3(3, 2.5f, 4));
  // The report carries only a position for each team, so the rest of its state must keep its
  // defaults. Adding the four numbers below lets one check notice a stray value in one of them.
  EXPECT_FALSE(team.IsMoving || team.IsSliding || team.IsFingerMove);
  EXPECT_EQ(team.AroundAngle + team.Speed + team.ServerPosX + team.ServerPosZ, 0);
  EXPECT_EQ(centres.TeamsCenterStateDic.at(43).Pos, zarn::engine::Vector3(5, 2.5f, 6));

  // Summons follow the same rule as the centres: x stays 1 and only the height is filled in.
  const auto summon = Parsed<Data::SummonMove>(Item(kKinds[21].item));
  EXPECT_EQ(summon.Pos, zarn::engine::Vector3(1, 2.5f, 2));
}

TEST(ReportRecords, FieldsReadFromTheirElements) {
  const auto hp = Parsed<Data::UpdateHPData>(Item(kKinds[11].item));
  // The attacker comes last in the item, after the damage and the hit points that remain.
  EXPECT_EQ(hp.AttackerId, 8);
  EXPECT_FLOAT_EQ(hp.Damage, 25);
  EXPECT_FLOAT_EQ(hp.HP, 775);
  const auto shield = Parsed<Data::UpdateShieldHPData>(Item(kKinds[20].item));
  EXPECT_EQ(shield.AttackerId, 8);
  EXPECT_FLOAT_EQ(shield.Damage, 25);
  EXPECT_FLOAT_EQ(shield.HP, 75);
  EXPECT_EQ(shield.ShieldType, 3);
  const auto control = Parsed<Data::ControlSkillEffect>(Item(kKinds[19].item));
  EXPECT_EQ(control.InstanceID, 900);
  EXPECT_EQ(control.ControlType, -1);
  EXPECT_EQ(control.EffectID, 31);
  // Sent in hundredths: 37 becomes 0.37.
  EXPECT_FLOAT_EQ(control.ControlValue, 0.37f);
  const auto effect = Parsed<Data::ActorEffectBuffData>(Item(kKinds[5].item));
  // An empty row is kept as an empty row, so the rows keep their indexes. A skill row at birth, in
  // contrast, is refused when it is empty.
  EXPECT_EQ(effect.EffectValue, (std::vector<std::vector<double>>{{1.5, 2}, {}}));
  const auto show = Parsed<Data::ShowSkillEffectData>(Item(kKinds[13].item));
  EXPECT_FLOAT_EQ(show.PosX, -1);
  EXPECT_EQ(show.SkillId, 1203);
  EXPECT_EQ(show.ActorId, 7);
  const auto move = Parsed<Data::ActorMoveData>(Item(kKinds[2].item));
  EXPECT_FLOAT_EQ(move.CurrentPosX, -1);
  EXPECT_FLOAT_EQ(move.TargetPosX, -3);
  EXPECT_FLOAT_EQ(move.TargetPosZ, 4);
  EXPECT_FLOAT_EQ(move.MoveTime, 1.5f);
  const auto stop = Parsed<Data::ActorStopMoveData>(Item(kKinds[17].item));
  EXPECT_FLOAT_EQ(stop.TargetPosX, -1);
  EXPECT_EQ(stop.TowardsId, 8);
  const auto section = Parsed<Data::StartNextSectionData>(Item(kKinds[24].item));
  EXPECT_EQ(section.SubStage, 2);
  ASSERT_EQ(section.Placements.size(), 1u);
  EXPECT_EQ(section.Placements[0].ActorId, 7);
  EXPECT_FLOAT_EQ(section.Placements[0].X, 1.5f) << "placements are converted when they are placed";
  // The z was sent as the text "2", so placements accept numeric texts as other floats do.
  EXPECT_FLOAT_EQ(section.Placements[0].Z, 2);
}

TEST(ReportRecords, AFloatBeyondAFloatsRangeIsInfinite) {
  // 1e300 fits a double but not a float, whose greatest value is about 3.4e38. The record is not
  // refused, so whoever uses MoveTime can meet an infinite value.
  const auto move = Parsed<Data::ActorMoveData>(Item("[3, 3, 7, [1, 2], [3, 4], 1e300]"));
  EXPECT_TRUE(std::isinf(move.MoveTime));
}

// The head needs just the first two elements and does not look at the rest: [12, 15] has a head
// although it is too short for an hp record. Both values must be integers, so a real id or a text
// kind gives no head.
TEST(ReportRecords, HeadIsTheIdAndKind) {
  const auto head = ReadReportHead(Item("[12, 15]"));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->id, 12);
  EXPECT_EQ(head->kind, 15);
  for (const char* bad : {"[12]", "[12.5, 15]", "[12, \"15\"]", "{\"id\": 12}", "12"}) {
    EXPECT_FALSE(ReadReportHead(Item(bad))) << bad;
  }
}

}  // namespace
