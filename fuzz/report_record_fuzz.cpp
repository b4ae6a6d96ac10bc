// Records of the server's battle reports: every record kind's parse must fill
// a record or refuse the item, never crash or read outside it, and what it
// fills must hold together (one slot a bullet in each bullet list, positions
// of two values and only the first of three). The first byte chooses the
// position frame (plain, mirrored, or a turned bounty section); the rest is
// JSON text: one item, an array of items, or a report of keys to items.
#include "platform/io/Json.h"
#include "serverbattle/BattlePosition.h"
#include "serverbattle/ServerBattleData.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace ZarnServerBattle;
using Data = ServerBattleData;
using zarn::io::Json;

void Positions(const std::vector<std::vector<float>>& positions) {
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (positions[i].size() != 2 && !(i == 0 && positions[i].size() == 3)) std::abort();
  }
}

template <class R, class Check>
void Parse(const Json& item, const ReportPositions& positions, Check check) {
  std::string why;
  const auto record = ParseRecord<R>(item, positions, &why);
  if (!record && why.empty()) std::abort();
  if (record) {
    const auto head = ReadReportHead(item);
    if (!head || head->id != record->ReportId) std::abort();
    check(*record);
  }
}

void Item(const Json& item, const ReportPositions& p) {
  const auto none = [](const auto&) {};
  Parse<Data::ActorBirthData>(item, p, [](const Data::ActorBirthData& r) {
    for (const auto& buff : r.Buffs)
      if (buff.size() < 3) std::abort();
    for (const auto& skill : r.UsingSkills)
      if (skill.empty()) std::abort();
  });
  Parse<Data::ActorDeadData>(item, p, none);
  Parse<Data::ActorMoveData>(item, p, none);
  Parse<Data::ActorReleaseSkillData>(item, p, [](const Data::ActorReleaseSkillData& r) { Positions(r.LockedPositions); });
  Parse<Data::ActorAddBuffData>(item, p, none);
  Parse<Data::ActorEffectBuffData>(item, p, none);
  Parse<Data::ActorDeleteBuffData>(item, p, none);
  Parse<Data::ActorAroundMoveData>(item, p, none);
  Parse<Data::TeamCenterPosData>(item, p, none);
  Parse<Data::DefaultTargetData>(item, p, none);
  Parse<Data::ActorSimpleMoveData>(item, p, none);
  Parse<Data::UpdateHPData>(item, p, none);
  Parse<Data::BulletData>(item, p, [](const Data::BulletData& r) {
    const std::size_t n = r.Pos.size();
    if (r.Direct.size() != n || r.RotateType.size() != n || r.Revolution.size() != n || r.BulletKey.size() != n) std::abort();
  });
  Parse<Data::ShowSkillEffectData>(item, p, none);
  Parse<Data::HideSkillEffectData>(item, p, none);
  Parse<Data::ChangeSkillTarget>(item, p, [](const Data::ChangeSkillTarget& r) {
    for (const auto& position : r.LockedPositions)
      if (position.size() != 2) std::abort();
  });
  Parse<Data::ChangeBulletTarget>(item, p, none);
  Parse<Data::ActorStopMoveData>(item, p, none);
  Parse<Data::ActorStopAttackData>(item, p, none);
  Parse<Data::ControlSkillEffect>(item, p, none);
  Parse<Data::UpdateShieldHPData>(item, p, none);
  Parse<Data::SummonMove>(item, p, none);
  Parse<Data::UpdateCKL>(item, p, none);
  Parse<Data::ImmuneBuffData>(item, p, none);
  Parse<Data::StartNextSectionData>(item, p, none);
  Parse<Data::ServerBattleStateData>(item, p, none);
  Parse<Data::BattleEndData>(item, p, none);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ReportPositions positions;
  positions.frame.mirrorFlag = data[0] & 1 ? -1 : 1;
  positions.frame.bounty = (data[0] & 2) != 0;
  positions.frame.subStageRotation = static_cast<float>(data[0] >> 2) * 6;
  positions.frame.centre = {1.5f, 2, -3};
  positions.locatorHeight = 2;
  const auto parsed = zarn::io::ParseJson(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (!parsed) return 0;
  const Json& value = *parsed;
  Item(value, positions);
  if (value.is_array()) {
    for (const Json& item : value) Item(item, positions);
  } else if (value.is_object()) {
    for (const auto& [key, batch] : value.items()) {
      if (!batch.is_array()) continue;
      for (const Json& item : batch) Item(item, positions);
    }
  }
  return 0;
}
