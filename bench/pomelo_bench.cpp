// The game-server client's codecs against the npm codecs (pomelo-protocol
// 0.1.6, pomelo-protobuf 0.4.0), run by Node on the same messages in the same
// run: a 1.1 KB JSON push and a protobuf push of about 550 bytes.
//
// Goals: framing (package and message layers) and protobuf at least 10x the
// npm codecs' throughput; a JSON push decoded into the value its handlers get
// at least 5x, and under 2.5 us. The table at the end prints npm time / our
// time (medians when repeated) and whether each goal is met. A decode frees
// its value as the client does once the handlers have run.
#include "net/pomelo/PomeloCodec.h"
#include "net/pomelo/PomeloMessage.h"
#include "net/pomelo/PomeloPackage.h"
#include "net/pomelo/PomeloProtobuf.h"
#include "platform/engine/Log.h"
#include "platform/io/FastJson.h"
#include "platform/io/Json.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <fmt/core.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

namespace pomelo = ZarnGamePlay::pomelo;
using zarn::io::Bytes;
using zarn::io::Json;

namespace {

constexpr std::uint16_t kJsonRouteCode = 21;
constexpr std::uint16_t kProtoRouteCode = 22;
constexpr const char* kProtoRoute = "onBattle";

// A player-update push of the kind the game server sends after a battle.
Json JsonPush() {
  Json heroes = Json::array();
  for (int i = 0; i < 5; ++i)
    heroes.push_back({{"instanceId", 100230 + i}, {"configId", 1010 + i * 7}, {"level", 60 + i}, {"star", 5},
                      {"exp", 123456 + i * 1000}, {"skills", {1101 + i, 1102 + i, 1103 + i}},
                      {"equips", {{"weapon", 30001 + i}, {"armor", 30101 + i}}}, {"power", 15234.5 + i}});
  return {{"code", 200},
          {"transId", 4711},
          {"data", {{"player_info", {{"uid", 88001234}, {"name", "Ari the Brave"}, {"level", 67}, {"vip", 6},
                                     {"coin", 1234567}, {"diamond", 8910}, {"energy", 120}, {"energyCTS", 1767000000}}},
                    {"heroes", heroes},
                    {"rewards", {{{"id", 2001}, {"count", 3}}, {{"id", 2002}, {"count", 10}}}},
                    {"ts", 1767001234}}}};
}

Json ProtoSchemas() {
  return Json::parse(R"({"onBattle": {
    "required uInt32 battleId": 1, "optional string mode": 2, "repeated Unit units": 3, "repeated sInt32 offsets": 4,
    "message Unit": {"required uInt32 id": 1, "optional sInt32 hp": 2, "optional double x": 3, "optional float y": 4,
                     "optional Skill skill": 5, "message Skill": {"required uInt32 id": 1, "optional string name": 2}}}})");
}

Json ProtoPush() {
  Json units = Json::array();
  for (int i = 0; i < 14; ++i)
    units.push_back({{"id", 500 + i}, {"hp", 12000 - i * 731}, {"x", 10.25 + i}, {"y", -3.5 + i},
                     {"skill", {{"id", 11000 + i}, {"name", fmt::format("skill-{}", i)}}}});
  Json offsets = Json::array();
  for (int i = 0; i < 40; ++i) offsets.push_back(i * 37 - 600);
  return {{"battleId", 4096}, {"mode", "team-instance"}, {"units", units}, {"offsets", offsets}};
}

struct Messages {
  Json jsonPush = JsonPush();
  std::string jsonText = zarn::io::DumpJson(jsonPush);
  pomelo::ProtobufSchemas schemas = pomelo::ProtobufSchemas::FromJson(ProtoSchemas());
  Json protoPush = ProtoPush();
  Bytes protoBody;
  Bytes jsonPackage, protoPackage;
  pomelo::PomeloCodec codec;

  Messages() {
    (void)schemas.Encode(kProtoRoute, protoPush, protoBody);
    jsonPackage = Package(kJsonRouteCode, zarn::io::AsBytes(jsonText));
    protoPackage = Package(kProtoRouteCode, protoBody);
    codec.Configure({{"routeToCode", {{"onPlayer", kJsonRouteCode}, {kProtoRoute, kProtoRouteCode}}},
                     {"protos", {{"server", ProtoSchemas()}, {"client", Json::object()}}}});
  }
  static Bytes Package(std::uint16_t code, zarn::io::ByteView body) {
    Bytes message;
    pomelo::AppendMessage(message, pomelo::MessageType::Push, 0, {true, code, {}}, body);
    return pomelo::EncodePackage(pomelo::PackageType::Data, message);
  }
};

const Messages& M() {
  static const Messages messages;
  return messages;
}

// Framing a push: message layer and package header around a body already encoded.
void BM_FramingEncode(benchmark::State& state) {
  const auto body = zarn::io::AsBytes(M().jsonText);
  for (auto _ : state) benchmark::DoNotOptimize(Messages::Package(kJsonRouteCode, body));
}
BENCHMARK(BM_FramingEncode);

// Cutting the package out of the stream and reading its message header.
template <class Use>
void ReadPush(const Bytes& stream, pomelo::PackageReader& reader, Use&& use) {
  (void)reader.Feed(stream, [&](const pomelo::PackageView& package) {
    auto message = pomelo::DecodeMessage(package.body);
    use(*message);
    return true;
  });
}

void BM_FramingDecode(benchmark::State& state) {
  pomelo::PackageReader reader;
  for (auto _ : state) ReadPush(M().jsonPackage, reader, [](const pomelo::MessageView& m) { benchmark::DoNotOptimize(m.body.data()); });
}
BENCHMARK(BM_FramingDecode);

void BM_JsonParseFast(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zarn::io::ParseJsonFast(M().jsonText));
}
BENCHMARK(BM_JsonParseFast);

// simdjson's parse alone, without building the client's tree: the floor.
void BM_JsonParseSimdjsonOnly(benchmark::State& state) {
  simdjson::dom::parser parser;
  simdjson::padded_string text(M().jsonText);
  for (auto _ : state) benchmark::DoNotOptimize(parser.parse(text).value_unsafe());
}
BENCHMARK(BM_JsonParseSimdjsonOnly);

// Copying the parsed tree: what making (and freeing) the client's tree costs
// by itself, whatever parser reads the text.
void BM_JsonTreeCopy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Json(M().jsonPush));
}
BENCHMARK(BM_JsonTreeCopy);

void BM_JsonParseNlohmann(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zarn::io::ParseJson(M().jsonText));
}
BENCHMARK(BM_JsonParseNlohmann);

void BM_JsonPushEncode(benchmark::State& state) {
  for (auto _ : state) {
    std::string text = zarn::io::DumpJson(M().jsonPush);
    benchmark::DoNotOptimize(Messages::Package(kJsonRouteCode, zarn::io::AsBytes(text)));
  }
}
BENCHMARK(BM_JsonPushEncode);

// A whole push into the client's tree: framing, route code, body (and the
// tree freed again, as each iteration drops it).
void DecodePush(benchmark::State& state, const Bytes& package) {
  pomelo::PackageReader reader;
  for (auto _ : state)
    ReadPush(package, reader, [](const pomelo::MessageView& m) {
      auto route = M().codec.RouteOfCode(m.route.code);
      auto body = M().codec.DecodeBody(*route, m.body);
      benchmark::DoNotOptimize(body);
      zarn::io::ReleaseJson(*body);
    });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package.size()));
}

void BM_JsonPushDecode(benchmark::State& state) { DecodePush(state, M().jsonPackage); }
BENCHMARK(BM_JsonPushDecode);

// The same body straight into shared nodes (the player data store's tree), for
// comparison: a node per value costs more than the value handlers get.
void BM_JsonBodyIntoSharedNodes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(zarn::io::ParseJsonNodeFast(M().jsonText));
}
BENCHMARK(BM_JsonBodyIntoSharedNodes);

void BM_ProtobufEncode(benchmark::State& state) {
  for (auto _ : state) {
    Bytes out;
    (void)M().schemas.Encode(kProtoRoute, M().protoPush, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ProtobufEncode);

void BM_ProtobufDecode(benchmark::State& state) {
  for (auto _ : state) {
    auto body = M().schemas.Decode(kProtoRoute, M().protoBody);
    benchmark::DoNotOptimize(body);
    zarn::io::ReleaseJson(*body);
  }
}
BENCHMARK(BM_ProtobufDecode);

void BM_ProtobufPushDecode(benchmark::State& state) { DecodePush(state, M().protoPackage); }
BENCHMARK(BM_ProtobufPushDecode);

// Keeps each benchmark's time per operation (the median when repeated).
class Recorder : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        double ns = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (median || !nanos.count(run.run_name.function_name)) nanos[run.run_name.function_name] = ns;
      }
    }
  }
  std::map<std::string, double> nanos;
};

// Runs the Node script on the same messages; its results by name.
std::optional<Json> RunNpmCodecs() {
#if defined(ZARN_NODE) && defined(ZARN_POMELO_NODE_MODULES)
  auto file = std::filesystem::temp_directory_path() / fmt::format("zarn-pomelo-bench-{}.json", ::getpid());
  std::ofstream(file) << zarn::io::DumpJson({{"jsonPush", M().jsonPush}, {"jsonRouteCode", kJsonRouteCode},
                                              {"protoRoute", kProtoRoute}, {"protoRouteCode", kProtoRouteCode},
                                              {"protoSchemas", ProtoSchemas()}, {"protoPush", M().protoPush}});
  std::string command = fmt::format("NODE_PATH='{}' '{}' '{}' '{}'", ZARN_POMELO_NODE_MODULES, ZARN_NODE,
                                    ZARN_BENCH_DIR "/pomelo_npm_codecs.js", file.string());
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
  }
  std::filesystem::remove(file);
  return zarn::io::ParseJson(output);
#else
  return std::nullopt;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  zarn::engine::Log::SetEnabled(false);
  benchmark::Initialize(&argc, argv);
  fmt::print("JSON push: {} bytes; protobuf push: {} bytes (JSON text of the same message: {} bytes)\n",
             M().jsonPackage.size(), M().protoPackage.size(), zarn::io::DumpJson(M().protoPush).size());
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  auto npm = RunNpmCodecs();
  if (!npm) {
    fmt::print("the npm codecs did not run (node and the peer's packages are needed): no ratios\n");
    return 0;
  }
  // The same work in both, and the goal where there is one (a ratio, and a
  // time for the JSON push).
  struct Pair {
    const char* npm;
    const char* ours;
    double ratio = 0;
    double underNs = 0;
  };
  const Pair pairs[] = {
      {"framingEncode", "BM_FramingEncode", 10},      {"framingDecode", "BM_FramingDecode", 10},
      {"jsonParse", "BM_JsonParseFast"},              {"jsonParse", "BM_JsonParseSimdjsonOnly"},
      {"jsonParse", "BM_JsonParseNlohmann"},          {"jsonPushEncode", "BM_JsonPushEncode"},
      {"jsonPushDecode", "BM_JsonPushDecode", 5, 2500}, {"jsonParse", "BM_JsonBodyIntoSharedNodes"},
      {"protoEncode", "BM_ProtobufEncode", 10},       {"protoDecode", "BM_ProtobufDecode", 10},
      {"protoPushDecode", "BM_ProtobufPushDecode", 10}};
  fmt::print("\n{:<16} {:<28} {:>9} {:>9} {:>7}  {}\n", "same work", "ours", "npm ns", "ours ns", "ratio", "goal");
  for (const auto& pair : pairs) {
    auto them = zarn::io::JsonMemberAs<double>(*npm, pair.npm);
    auto us = recorder.nanos.find(pair.ours);
    if (!them || us == recorder.nanos.end()) continue;
    const double ratio = *them / us->second;
    std::string goal;
    if (pair.ratio > 0) {
      goal = fmt::format(">= {:.0f}x", pair.ratio);
      if (pair.underNs > 0) goal += fmt::format(", < {:.0f} ns", pair.underNs);
      const bool met = ratio >= pair.ratio && (pair.underNs <= 0 || us->second < pair.underNs);
      goal += met ? ": met" : ": not met";
    }
    fmt::print("{:<16} {:<28} {:>9.0f} {:>9.0f} {:>6.1f}x  {}\n", pair.npm, pair.ours, *them, us->second, ratio, goal);
  }
  return 0;
}
