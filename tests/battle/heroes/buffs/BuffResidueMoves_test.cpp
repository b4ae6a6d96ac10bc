// Residue of the lasting rows on skills, moves and looks: a buff applied three
// times, restacked once and run to its end leaves its carrier as it found it
// (counters, skill-effect parameters, locked targets, avatar scale, state
// bits, and every actor call that opens something closed again).
#include "BuffActionFixture.h"

#include <cmath>

namespace {

using namespace buffs_test;

using CarrierState = std::map<std::string, double>;

// The calls that open something, and the call that closes each (a restack
// may open again without closing: what counts is the last of them).
const std::pair<const char*, const char*> kPairedCalls[] = {
    {"colour ", "colour reset"}, {"special ", "special reset"}, {"avatar ", "avatar 0"},
    {"swap ", "back=true"},      {"intensive", "remove"},       {"bubble '", "bubble off"},
    {"around ", "stop around"},  {"marked true", "marked false"},
};

CarrierState Snapshot(ActingActor& carrier, ActingServices& services) {
  CarrierState s;
  const BuffManager& m = *carrier.manager;
  s["Moving_Around_Target"] = m.Moving_Around_Target_Counter;
  for (const auto& [id, param] : m.ExtraSkillEffectParamDic) {
    s["ExtraSkillEffectParam count " + std::to_string(id)] = param.EffectCount;
    s["ExtraSkillEffectParam duration " + std::to_string(id)] = param.EffectDuration;
  }
  for (const auto& [id, list] : services.locked) s["locked " + std::to_string(id)] = static_cast<double>(list.size());
  s["scale"] = std::round(carrier.oldScale.x * 1e4) / 1e4;
  s["state bits"] = carrier.stateBits;
  std::vector<std::string> calls = carrier.calls;
  calls.insert(calls.end(), services.calls.begin(), services.calls.end());
  for (const auto& [open, close] : kPairedCalls) {
    bool isOpen = false;
    for (const std::string& call : calls) {
      if (call.find(close) != std::string::npos) {
        isOpen = false;
      } else if (call.starts_with(open)) {
        isOpen = true;
      }
    }
    s[std::string("open ") + open] = isOpen;
  }
  return s;
}

TEST_F(BuffActionTest, LastingRowsLeaveNothingBehind) {
  const std::vector<std::vector<double>> rows = {
      {518, 30001, 30002}, {522, 3, 1}, {524, 2},      {525, 20101, 20102, 1}, {531, 1, 7}, {535, 1, 2},
      {536, 1.2},          {539, 7, 20101, 1},           {540, 1, 90, 5},        {549, 30001, 1, 0.5},
      {549, 30002, 2, 1},  {550, 3},    {556, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("code " + std::to_string(static_cast<int>(row[0])));
    const int id = 200 + static_cast<int>(&row - rows.data());
    LoadBuffs({Lasting(id, {row}, {{"effectCount", 3}, {"maxLayers", 2}})});
    ActingActor& giver = Acting(id * 10 + 1);
    ActingActor& carrier = Acting(id * 10 + 2, 2);
    carrier.type = 2;  // an enemy summon: every move row acts on it
    carrier.hero->Side = BattleSide::Enemy;
    const CarrierState before = Snapshot(carrier, *acting);
    Offer(carrier, giver, id);
    EXPECT_NE(Snapshot(carrier, *acting), before) << "the row changes its carrier";
    Frames(3);
    Offer(carrier, giver, id);  // restack to 2 layers
    Frames(20);
    ASSERT_EQ(Live(carrier, giver, id), nullptr) << "the buff ran to its end";
    CarrierState after = Snapshot(carrier, *acting);
    // A parameter record stays under its key, zeroed, as good as absent.
    std::erase_if(after, [&](const auto& entry) {
      return entry.first.starts_with("ExtraSkillEffectParam") && !before.contains(entry.first) && entry.second == 0;
    });
    EXPECT_EQ(after, before);
    acting->calls.clear();
  }
}

}  // namespace
