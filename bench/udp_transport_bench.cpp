// The battle room transport on the paths the game takes: a 1.4 KB datagram of
// new messages from the room decoded on the receive thread (the bodies copied
// out and handed over, the acknowledgement message built and sent), and the
// package that every send and resend builds from the queue of unacknowledged
// messages.
//
// Goals: a 1.4 KB datagram decoded in under 10 us; building a package linear
// in the queued bytes (the cost per queued byte at the largest queue within
// 2x of the cost at the smallest). The table at the end prints each figure
// beside its goal.
#include "platform/engine/Log.h"
#include "serverbattle/AsyncClient.h"
#include "serverbattle/UdpPackage.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using ZarnServerBattle::AsyncClient;
using zarn::io::Bytes;

constexpr int kMessagesPerDatagram = 20;

// 20 report messages of about 64 bytes each: 1,406 bytes with the header.
Bytes RoomDatagram(std::vector<std::size_t>& indexAt) {
  Bytes payload;
  for (int i = 0; i < kMessagesPerDatagram; ++i) {
    const std::string body = fmt::format(R"({{"act":4,"report":{{"{:05}":[[{},3,1,250.5,12,0,0]]}}}})", 1000 + i, i);
    indexAt.push_back(6 + payload.size());
    const Bytes m = ZarnServerBattle::EncodeUdpMessage(0, body);
    payload.insert(payload.end(), m.begin(), m.end());
  }
  Bytes out;
  ZarnServerBattle::PutUInt24(out, 0);
  ZarnServerBattle::PutUInt24(out, static_cast<std::uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

void BM_DecodeRoomDatagram(benchmark::State& state) {
  std::vector<std::size_t> indexAt;
  Bytes datagram = RoomDatagram(indexAt);
  std::size_t bodyBytes = 0;
  AsyncClient client([](Bytes sent) { benchmark::DoNotOptimize(sent.data()); },
                     [&](Bytes body) { bodyBytes += body.size(); });
  client.start({});
  std::uint32_t next = 1;
  for (auto _ : state) {
    // New indices each round, and the room's acknowledgement of the client's
    // acknowledgement messages, as in a running battle.
    for (std::size_t at : indexAt) ZarnServerBattle::SetUInt24(datagram.data() + at, next++);
    ZarnServerBattle::SetUInt24(datagram.data(), client.sendMsgIndex());
    client.Receive(datagram);
  }
  benchmark::DoNotOptimize(bodyBytes);
  state.counters["bytes"] = static_cast<double>(datagram.size());
}
BENCHMARK(BM_DecodeRoomDatagram);

void BM_BuildPackage(benchmark::State& state) {
  AsyncClient client([](Bytes sent) { benchmark::DoNotOptimize(sent.data()); }, {});
  client.start({});
  const std::string body = R"({"act":7,"cid":1})";  // 23 bytes a message with its header
  for (int i = 0; i < state.range(0); ++i) client.send(body);
  for (auto _ : state) client.ReSend();
  state.SetComplexityN(state.range(0) * static_cast<std::int64_t>(body.size() + 6));
}
BENCHMARK(BM_BuildPackage)->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(51);

class GoalTable : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // A single run's figure, or the median of repeated runs (the only one
    // reported with --benchmark_report_aggregates_only).
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median) medians_.insert(run.run_name.str());
      else if (run.run_type != Run::RT_Iteration || medians_.contains(run.run_name.str())) continue;
      const double ns = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                        benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_name.function_name == "BM_DecodeRoomDatagram") decodeNs_ = ns;
      else if (run.run_name.function_name == "BM_BuildPackage" && run.complexity_n > 0) buildNsPerByte_[run.complexity_n] = ns / run.complexity_n;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    fmt::print("\n{:<44} {:>12} {:>10} {:>5}\n", "figure", "measured", "goal", "met");
    if (decodeNs_) {
      fmt::print("{:<44} {:>9.2f} us {:>7} us {:>5}\n", "decode of a 1.4 KB room datagram", *decodeNs_ / 1000, "< 10",
                 *decodeNs_ < 10'000 ? "yes" : "NO");
    } else {
      fmt::print("{:<44} {:>12} {:>10}\n", "decode of a 1.4 KB room datagram", "not run", "< 10 us");
    }
    if (buildNsPerByte_.size() >= 2) {
      const double first = buildNsPerByte_.begin()->second;
      const double last = buildNsPerByte_.rbegin()->second;
      for (const auto& [bytes, perByte] : buildNsPerByte_)
        fmt::print("{:<44} {:>9.3f} ns/B\n", fmt::format("package of {} queued bytes", bytes), perByte);
      fmt::print("{:<44} {:>12.2f} {:>10} {:>5}\n", "cost per byte, largest / smallest queue", last / first, "<= 2",
                 last / first <= 2.0 ? "yes" : "NO");
    }
  }

private:
  std::optional<double> decodeNs_;
  std::map<std::int64_t, double> buildNsPerByte_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  zarn::engine::Log::SetEnabled(false);
  benchmark::Initialize(&argc, argv);
  GoalTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  benchmark::Shutdown();
  return 0;
}
