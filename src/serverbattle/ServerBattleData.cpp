/*
 * Turns one positional JSON report item into a typed record. ParseRecord checks the head, wraps
 * the item in a ReportReader and lets the record's Read pull its fields by index. The reader
 * checks each element, converts it and, where asked, maps ground positions into battle
 * coordinates. A bad element throws Malformed with its location, which ParseRecord turns into an
 * empty result and a reason, so a caller never sees a half-filled record.
 */
#include "serverbattle/ServerBattleData.h"

#include "serverbattle/ServerBattleTypes.h"

#include "platform/io/Json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <tuple>

namespace ZarnServerBattle {

using zarn::engine::Vector3;
using zarn::io::Json;
using Data = ServerBattleData;

namespace {

// Why an element could not be read; caught by ParseRecord.
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Never returns, which is why helpers such as Double can end with this call and no return value.
[[noreturn]] void Fail(const std::string& where, std::string_view what) {
  throw Malformed(where + ": " + std::string(what));
}

std::string Where(std::size_t element) { return "element " + std::to_string(element); }
// Nests to give a path: entry 1 of row 2 in element 8 reads "element 8, entry 2, entry 1".
std::string Where(const std::string& outer, std::size_t entry) { return outer + ", entry " + std::to_string(entry); }

// Gives none for anything but a stored integer that fits, so 3.0 and "3" are both refused.
std::optional<int> AsInt32(const Json& value) noexcept {
  if (!value.is_number_integer()) return std::nullopt;
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // Compared while still unsigned, so a huge value cannot wrap into range: 3000000000 is above
    // 2147483647 and gives none.
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(u);
  }
  const auto i = value.get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(i);
}

int Int(const Json& value, const std::string& where) {
  const auto i = AsInt32(value);
  if (!i) Fail(where, "not a 32-bit integer");
  return *i;
}

// A number, or a text that holds one (blanks around it and a leading '+' allowed).
double Double(const Json& value, const std::string& where) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    // A text of nothing but blanks has no start and falls through to the failure at the end.
    if (begin != std::string::npos) {
      const char* first = text.data() + begin;
      const char* last = text.data() + text.find_last_not_of(" \t\r\n") + 1;
      // std::from_chars does not accept a leading '+', so it is stepped over here.
      if (*first == '+') ++first;
      double parsed = 0;
      const auto [stop, error] = std::from_chars(first, last, parsed);
      // The whole trimmed text has to be used up: " +2.5 " gives 2.5, while "12abc" stops at the
      // 'a' and "1e999" is out of range, so both fail.
      if (error == std::errc() && stop == last) return parsed;
    }
  }
  Fail(where, "not a number");
}

// Narrowed to a float; beyond a float's range it is infinite.
float Float(const Json& value, const std::string& where) {
  const double d = Double(value, where);
  // Casting a finite double beyond the float range is undefined in C++, so it is caught before the
  // cast: 1e39 becomes infinity. NaN and infinities skip this branch and convert as they are.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
    return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// Hands back the same reference it was given, so the result lives only as long as the item.
const Json& ArrayValue(const Json& value, const std::string& where) {
  if (!value.is_array()) Fail(where, "not an array");
  return value;
}

// [x, z]: the first two elements of an array.
std::pair<float, float> Pair(const Json& value, const std::string& where) {
  // Elements after the second are ignored, which lets a [x, z, uid] entry be read as a pair too.
  if (!value.is_array() || value.size() < 2) Fail(where, "not a pair");
  return {Float(value[0], where + ", x"), Float(value[1], where + ", z")};
}

}  // namespace

// The elements of one item, read by position.
class ReportReader {
public:
  // Keeps references only, so the item and the positions must outlive the reader.
  ReportReader(const Json& item, const ReportPositions& positions) : item_(item), positions_(positions) {}

  const Json& At(std::size_t i) const {
    // A short item becomes a reported failure here, before the index is used.
    if (i >= item_.size()) Fail(Where(i), "missing");
    return item_[i];
  }
  // The qualified name is needed: inside the class, Int alone would find this member and not the
  // free function. Float and Double do the same.
  int Int(std::size_t i) const { return ZarnServerBattle::Int(At(i), Where(i)); }
  float Float(std::size_t i) const { return ZarnServerBattle::Float(At(i), Where(i)); }
  double Double(std::size_t i) const { return ZarnServerBattle::Double(At(i), Where(i)); }
  // An integer other than 1 reads as false, but a value that is not an integer still fails.
  bool Flag(std::size_t i) const { return Int(i) == 1; }
  const Json& Array(std::size_t i) const { return ArrayValue(At(i), Where(i)); }
  std::pair<float, float> PairAsSent(std::size_t i) const { return Pair(At(i), Where(i)); }
  std::pair<float, float> Converted(const Json& value, const std::string& where) const {
    // Both coordinates go through the conversion together, as the frame may change either one from
    // both; the height of the result is dropped.
    const auto [x, z] = Pair(value, where);
    const Vector3 p = CalculateBattlePosition(positions_.frame, x, z);
    return {p.x, p.z};
  }
  std::pair<float, float> Converted(std::size_t i) const { return Converted(At(i), Where(i)); }
  // (x, locator height, z).
  Vector3 OnLocator(std::pair<float, float> xz) const { return {xz.first, positions_.locatorHeight, xz.second}; }

  // The ids and converted positions of a target list; with `rotateUid` a
  // first entry of three names the rotate target.
  void Targets(std::size_t i, std::vector<int>& ids, std::vector<std::vector<float>>* positions, int* rotateUid) const {
    // Sorts a mixed list by entry type: [12, [3, 4]] gives the id 12 and one converted position.
    // Ids and positions each keep their order, but how they were interleaved is lost.
    const Json& list = Array(i);
    ids.reserve(list.size());
    if (positions) positions->reserve(list.size());
    for (std::size_t e = 0; e < list.size(); ++e) {
      const Json& entry = list[e];
      const std::string where = Where(Where(i), e);
      // An integer too large for 32 bits fails the whole item, whereas an entry of another type,
      // such as a text, is skipped.
      if (entry.is_number_integer()) {
        ids.push_back(ZarnServerBattle::Int(entry, where));
      } else if (entry.is_array() && positions) {
        const auto [x, z] = Converted(entry, where);
        // Only the first entry, with exactly three values, names the rotate target; a triple
        // further on is stored as a plain pair.
        if (rotateUid && e == 0 && entry.size() == 3) {
          *rotateUid = ZarnServerBattle::Int(entry[2], where + ", uid");
          positions->push_back({x, z, 0});
        } else {
          positions->push_back({x, z});
        }
      }
    }
  }

private:
  const Json& item_;
  const ReportPositions& positions_;
};

// Fields are read by index, so the order of the lines does not change the values. It only decides
// which fault is reported when an item has several.
void Data::ActorBirthData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  ItemId = in.Int(3);
  Level = in.Int(4);
  std::tie(PosX, PosZ) = in.Converted(5);
  MaxHP = in.Float(6);
  HP = in.Float(7);
  Speed = in.Float(15);
  const Json& skills = in.Array(8);
  UsingSkills.reserve(skills.size());
  for (std::size_t e = 0; e < skills.size(); ++e) {
    const std::string where = Where(Where(8), e);
    const Json& row = ArrayValue(skills[e], where);
    // Only the skill id is required. The row keeps its own length, so code using it must check the
    // size before reading later values.
    if (row.empty()) Fail(where, "has no skill id");
    std::vector<float>& values = UsingSkills.emplace_back();
    values.reserve(row.size());
    for (std::size_t v = 0; v < row.size(); ++v) values.push_back(Float(row[v], Where(where, v)));
  }
  OwnerUid = in.Int(10);
  SurvivalTime = in.Float(11);
  Camp = in.Int(14);
  const Json& buffs = in.Array(9);
  Buffs.reserve(buffs.size());
  for (std::size_t e = 0; e < buffs.size(); ++e) {
    const std::string where = Where(Where(9), e);
    const Json& row = ArrayValue(buffs[e], where);
    // Rows longer than three values are accepted and kept whole.
    if (row.size() < 3) Fail(where, "is not [buff id, attacker id, layers]");
    std::vector<int>& values = Buffs.emplace_back();
    values.reserve(row.size());
    for (std::size_t v = 0; v < row.size(); ++v) values.push_back(ZarnServerBattle::Int(row[v], Where(where, v)));
  }
  // Elements 12 and 13 have the same form, so one loop pairs each index with the list it fills.
  for (auto [element, list] : {std::pair{std::size_t{12}, &Talents}, std::pair{std::size_t{13}, &Friendships}}) {
    const Json& ids = in.Array(element);
    list->reserve(ids.size());
    for (std::size_t e = 0; e < ids.size(); ++e) list->push_back(ZarnServerBattle::Int(ids[e], Where(Where(element), e)));
  }
  MapEnemyId = in.Int(16);
  TeamTag = in.Int(17);
  BirthAngle = in.Float(18);
  IsHideHp = in.Flag(19);
  SkinId = in.Int(20);
}

void Data::ActorDeadData::Read(ReportReader& in) { ActorId = in.Int(2); }

void Data::ActorMoveData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  std::tie(CurrentPosX, CurrentPosZ) = in.Converted(3);
  std::tie(TargetPosX, TargetPosZ) = in.Converted(4);
  MoveTime = in.Float(5);
}

void Data::ActorReleaseSkillData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  SkillId = in.Int(3);
  // RotateTargetUID stays 0 unless the first entry is a triple.
  in.Targets(4, LockedTargets, &LockedPositions, &RotateTargetUID);
  OriginationBulletKey = in.Int(5);
  // The report sends the increase over normal speed: 0.25 becomes 1.25, and 0 keeps normal speed.
  ExpediteSpeed = 1 + in.Float(6);
}

void Data::ActorAddBuffData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  BuffId = in.Int(3);
  AttackerId = in.Int(4);
  BuffLayers = in.Int(5);
  BuffLevel = in.Int(6);
}

void Data::ActorEffectBuffData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  BuffId = in.Int(3);
  AttackerId = in.Int(4);
  ImmuneState = in.Int(5);
  // Rows may have any length, even none, and are kept as doubles.
  const Json& rows = in.Array(6);
  EffectValue.reserve(rows.size());
  for (std::size_t e = 0; e < rows.size(); ++e) {
    const std::string where = Where(Where(6), e);
    const Json& row = ArrayValue(rows[e], where);
    std::vector<double>& values = EffectValue.emplace_back();
    values.reserve(row.size());
    for (std::size_t v = 0; v < row.size(); ++v) values.push_back(Double(row[v], Where(where, v)));
  }
}

void Data::ActorDeleteBuffData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  BuffId = in.Int(3);
  AttackerId = in.Int(4);
}

void Data::ActorAroundMoveData::Read(ReportReader& in) {
  UserId = in.Int(2);
  Speed = in.Float(3);
  MoveMode = in.Int(4);
  // An empty array is a valid way to send no centre and must be tested first, since the pair
  // reader would refuse it. An array of one value still fails.
  if (in.Array(5).empty()) TeamCenterPosX = TeamCenterPosZ = 0;
  else std::tie(TeamCenterPosX, TeamCenterPosZ) = in.PairAsSent(5);
}

void Data::TeamCenterPosData::Read(ReportReader& in) {
  const Json& entries = in.Array(2);
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const std::string where = Where(Where(2), e);
    const Json& entry = ArrayValue(entries[e], where);
    if (entry.size() < 2) Fail(where, "is not [uid, [x, z]]");
    const int uid = ZarnServerBattle::Int(entry[0], where + ", uid");
    TeamMoveData team;
    team.Pos = in.OnLocator(Pair(entry[1], where + ", centre"));
    // If a uid appears twice, the later entry replaces the earlier one.
    TeamsCenterStateDic[uid] = team;
  }
}

void Data::DefaultTargetData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  TargetId = in.Int(3);
}

void Data::ActorSimpleMoveData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  std::tie(CurrentPosX, CurrentPosZ) = in.Converted(3);
  std::tie(TargetPosX, TargetPosZ) = in.Converted(4);
  Speed = in.Float(5);
}

void Data::UpdateHPData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  AttackerId = in.Int(5);
  Damage = in.Float(3);
  HP = in.Float(4);
}

void Data::BulletData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  // The element must exist, but a type other than integer or array is accepted and leaves both
  // defaults, with TargetActorId at -1. InstantiateBullets takes that -1 as the sign to aim by
  // position.
  const Json& target = in.At(6);
  if (target.is_number_integer()) {
    TargetActorId = in.Int(6);
  } else if (target.is_array()) {
    TargetPos = in.OnLocator(in.PairAsSent(6));
  }
  SkillId = in.Int(3);
  const Json& bullets = in.Array(4);
  // Two loops are needed because the lists hold different types, vectors in the first and integers
  // in the second.
  for (auto* list : {&Pos, &Direct}) list->reserve(bullets.size());
  for (auto* list : {&RotateType, &Revolution, &BulletKey}) list->reserve(bullets.size());
  for (std::size_t e = 0; e < bullets.size(); ++e) {
    const std::string where = Where(Where(4), e);
    const Json& bullet = ArrayValue(bullets[e], where);
    if (bullet.size() < 5) Fail(where, "is not [launch, aim, rotate type, revolution, bullet key]");
    // Each bullet adds one value to all five lists, so index e means the same bullet in each. A
    // failure halfway through discards the whole record, so uneven lists never get out.
    Pos.push_back(in.OnLocator(in.Converted(bullet[0], where + ", launch")));
    Direct.push_back(in.OnLocator(in.Converted(bullet[1], where + ", aim")));
    RotateType.push_back(ZarnServerBattle::Int(bullet[2], where + ", rotate type"));
    Revolution.push_back(ZarnServerBattle::Int(bullet[3], where + ", revolution"));
    BulletKey.push_back(ZarnServerBattle::Int(bullet[4], where + ", bullet key"));
  }
  ExistedDuration = in.Float(5);
}

void Data::ShowSkillEffectData::Read(ReportReader& in) {
  InstanceID = in.Int(2);
  EffectID = in.Int(3);
  std::tie(PosX, PosZ) = in.Converted(4);
  SkillId = in.Int(5);
  ActorId = in.Int(6);
}

void Data::HideSkillEffectData::Read(ReportReader& in) { InstanceID = in.Int(2); }

void Data::ChangeSkillTarget::Read(ReportReader& in) {
  ActorId = in.Int(2);
  SkillId = in.Int(3);
  in.Targets(4, LockedTargets, &LockedPositions, nullptr);
}

void Data::ChangeBulletTarget::Read(ReportReader& in) {
  ActorId = in.Int(2);
  BulletKey = in.Int(3);
  // Passing no position list makes Targets skip array entries.
  in.Targets(4, LockedTargets, nullptr, nullptr);
}

void Data::ActorStopMoveData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  std::tie(TargetPosX, TargetPosZ) = in.Converted(3);
  TowardsId = in.Int(4);
}

void Data::ActorStopAttackData::Read(ReportReader& in) { ActorId = in.Int(2); }

void Data::ControlSkillEffect::Read(ReportReader& in) {
  InstanceID = in.Int(2);
  ControlType = in.Int(3);
  EffectID = in.Int(4);
  // For example, 150 is stored as 1.5.
  ControlValue = static_cast<float>(in.Int(5)) / 100.0f;
}

void Data::UpdateShieldHPData::Read(ReportReader& in) {
  ActorId = in.Int(2);
  AttackerId = in.Int(5);
  Damage = in.Float(3);
  HP = in.Float(4);
  ShieldType = in.Int(6);
}

void Data::SummonMove::Read(ReportReader& in) {
  ActorId = in.Int(2);
  Pos = in.OnLocator(in.PairAsSent(3));
}

void Data::UpdateCKL::Read(ReportReader& in) {
  ActorId = in.Int(2);
  CKL = in.Int(3);
}

void Data::ImmuneBuffData::Read(ReportReader& in) { ActorId = in.Int(2); }

void Data::StartNextSectionData::Read(ReportReader& in) {
  SubStage = in.Int(2);
  const Json& list = in.Array(3);
  Placements.reserve(list.size());
  for (std::size_t e = 0; e < list.size(); ++e) {
    const std::string where = Where(Where(3), e);
    const Json& entry = ArrayValue(list[e], where);
    if (entry.size() < 3) Fail(where, "is not [actor id, x, z]");
    // The coordinates stay as sent, unlike the converted positions of most move records, so the
    // code that places the units has to convert them.
    Placements.push_back({ZarnServerBattle::Int(entry[0], where + ", actor id"), Float(entry[1], where + ", x"),
                          Float(entry[2], where + ", z")});
  }
}

void Data::ServerBattleStateData::Read(ReportReader& in) { State = in.Int(2); }

void Data::BattleEndData::Read(ReportReader& in) { WinnerSide = in.Int(2); }

std::optional<ReportHead> ReadReportHead(const Json& item) noexcept {
  // The size test comes first, since indexing a constant JSON array past its end is undefined.
  if (!item.is_array() || item.size() < 2) return std::nullopt;
  const auto id = AsInt32(item[0]);
  const auto kind = AsInt32(item[1]);
  if (!id || !kind) return std::nullopt;
  return ReportHead{*id, *kind};
}

template <class R>
std::optional<R> ParseRecord(const Json& item, const ReportPositions& positions, std::string* why) {
  // The kind in the head is not compared with R, so the caller has to pick the record type that
  // matches it. Only Malformed is caught; other exceptions pass through.
  try {
    const auto head = ReadReportHead(item);
    if (!head) Fail("the item", "is not an array with an integer report id and kind");
    ReportReader in(item, positions);
    R record;
    record.ReportId = head->id;
    record.Read(in);
    return record;
  } catch (const Malformed& e) {
    // The reason is written only on failure, and the caller may pass null if it does not want one.
    if (why) *why = e.what();
  }
  return std::nullopt;
}

// The template's body is visible only in this source file, so each record type needs an explicit
// instantiation here. Without its line, a new record would compile elsewhere but fail to link.
#define ZARN_RECORD(R) template std::optional<Data::R> ParseRecord<Data::R>(const Json&, const ReportPositions&, std::string*);
ZARN_RECORD(ActorBirthData)
ZARN_RECORD(ActorDeadData)
ZARN_RECORD(ActorMoveData)
ZARN_RECORD(ActorReleaseSkillData)
ZARN_RECORD(ActorAddBuffData)
ZARN_RECORD(ActorEffectBuffData)
ZARN_RECORD(ActorDeleteBuffData)
ZARN_RECORD(ActorAroundMoveData)
ZARN_RECORD(TeamCenterPosData)
ZARN_RECORD(DefaultTargetData)
ZARN_RECORD(ActorSimpleMoveData)
ZARN_RECORD(UpdateHPData)
ZARN_RECORD(BulletData)
ZARN_RECORD(ShowSkillEffectData)
ZARN_RECORD(HideSkillEffectData)
ZARN_RECORD(ChangeSkillTarget)
ZARN_RECORD(ChangeBulletTarget)
ZARN_RECORD(ActorStopMoveData)
ZARN_RECORD(ActorStopAttackData)
ZARN_RECORD(ControlSkillEffect)
ZARN_RECORD(UpdateShieldHPData)
ZARN_RECORD(SummonMove)
ZARN_RECORD(UpdateCKL)
ZARN_RECORD(ImmuneBuffData)
ZARN_RECORD(StartNextSectionData)
ZARN_RECORD(ServerBattleStateData)
ZARN_RECORD(BattleEndData)
#undef ZARN_RECORD

std::string_view BattleActionName(BattleActionTypes kind) noexcept {
  // There is no default case, so a kind without a line here falls out of the switch and gets an
  // empty name.
  switch (kind) {
// The name is made from the enumerator itself, so the two cannot drift apart. The view points to a
// string literal and stays valid for the whole run.
#define ZARN_KIND(name) \
  case BattleActionTypes::name: return #name;
    ZARN_KIND(None) ZARN_KIND(ActorBirth) ZARN_KIND(ActorDead) ZARN_KIND(ActorMove) ZARN_KIND(ActorReleaseSkill)
    ZARN_KIND(BuffAdd) ZARN_KIND(BuffEffect) ZARN_KIND(BuffDelete) ZARN_KIND(ActorAroundMove) ZARN_KIND(TeamCenterPos)
    ZARN_KIND(ConfirmDefaultTarget) ZARN_KIND(ActorSimpleMove) ZARN_KIND(UpdateHP) ZARN_KIND(InstantiateBullet)
    ZARN_KIND(ShowSkillEffect) ZARN_KIND(HideSkillEffect) ZARN_KIND(ChangeSkillTarget) ZARN_KIND(ChangeBulletTarget)
    ZARN_KIND(ActorStopMove) ZARN_KIND(ActorStopAttack) ZARN_KIND(ControlSkillEffect) ZARN_KIND(UpdateActorShieldValue)
    ZARN_KIND(SummonMove) ZARN_KIND(UpdateCKL) ZARN_KIND(ImmuneBuff) ZARN_KIND(StartNextSection)
    ZARN_KIND(ServerBattleState) ZARN_KIND(PrepareInitialDataComplete) ZARN_KIND(BattleEnd)
#undef ZARN_KIND
  }
  return {};
}

}  // namespace ZarnServerBattle
