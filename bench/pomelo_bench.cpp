// The game-server client's codecs against the npm codecs (pomelo-protocol
// 0.1.6, pomelo-protobuf 0.4.0), run by Node on the same messages in the same
// run, each right after ours: a 1.1 KB JSON push and a protobuf push of about
// 550 bytes.
//
// Goals: framing (package and message layers) and protobuf at least 10x the
// npm codecs' throughput; a JSON push decoded into what its handlers read (the
// player data store's nodes) at least 5x, under 2.5 us, and within 2x
// simdjson's own parse of the same bytes. The table at the end prints npm
// time / our time (medians when repeated) and whether each goal is met. A
// decode frees its tree as the client does once the handlers have run.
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

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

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
    });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package.size()));
}

void BM_JsonPushDecode(benchmark::State& state) { DecodePush(state, M().jsonPackage); }
BENCHMARK(BM_JsonPushDecode);

// The body alone straight into shared nodes (the player data store's tree), as
// the push decode does it, without the framing.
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

// The same body into the player data store's nodes, as a push or reply is
// handed to its handlers.
void BM_ProtobufDecodeIntoNodes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(M().schemas.DecodeNode(kProtoRoute, M().protoBody));
}
BENCHMARK(BM_ProtobufDecodeIntoNodes);

void BM_ProtobufPushDecode(benchmark::State& state) { DecodePush(state, M().protoPackage); }
BENCHMARK(BM_ProtobufPushDecode);

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The npm codecs in a Node process of their own (pomelo_npm_codecs.js) that
// measures an operation when asked; nothing when Node or the peer's packages
// are missing.
class NpmCodecs {
public:
  NpmCodecs() {
#if defined(ZARN_NODE) && defined(ZARN_POMELO_NODE_MODULES)
    file_ = std::filesystem::temp_directory_path() / fmt::format("zarn-pomelo-bench-{}.json", ::getpid());
    std::ofstream(file_) << zarn::io::DumpJson({{"jsonPush", M().jsonPush}, {"jsonRouteCode", kJsonRouteCode},
                                                {"protoRoute", kProtoRoute}, {"protoRouteCode", kProtoRouteCode},
                                                {"protoSchemas", ProtoSchemas()}, {"protoPush", M().protoPush}});
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::string node = ZARN_NODE, script = ZARN_BENCH_DIR "/pomelo_npm_codecs.js", data = file_.string();
    char* argv[] = {node.data(), script.data(), data.data(), nullptr};
    std::vector<std::string> env = {std::string("NODE_PATH=") + ZARN_POMELO_NODE_MODULES};
    for (char** e = environ; *e; ++e)
      if (std::string_view(*e).rfind("NODE_PATH=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, node.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
    if (pid_ <= 0 || !to_ || !from_ || ReadLine() != "ready") Stop();
#endif
  }
  ~NpmCodecs() { Stop(); }
  NpmCodecs(const NpmCodecs&) = delete;
  NpmCodecs& operator=(const NpmCodecs&) = delete;

  [[nodiscard]] bool Running() const noexcept { return pid_ > 0; }

  // The median of times measurements of operation, or nothing.
  std::optional<double> Measure(std::string_view operation, int times) {
    if (!Running()) return std::nullopt;
    fmt::print(to_, "{} {} 300\n", operation, times);
    std::fflush(to_);
    auto reply = zarn::io::ParseJson(ReadLine());
    const zarn::io::Json* ns = reply ? zarn::io::JsonMember(*reply, "ns") : nullptr;
    if (!ns || !ns->is_array() || ns->empty()) return std::nullopt;
    std::vector<double> values;
    for (const auto& v : *ns)
      if (v.is_number()) values.push_back(v.get<double>());
    if (values.empty()) return std::nullopt;
    return Median(std::move(values));
  }

private:
  std::string ReadLine() {
    std::string line;
    if (!from_) return line;
    for (int c; (c = std::fgetc(from_)) != EOF && c != '\n';) line.push_back(static_cast<char>(c));
    return line;
  }
  void Stop() {
    if (to_) std::fclose(to_);
    if (from_) std::fclose(from_);
    to_ = from_ = nullptr;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);  // it ends when its input closes
    pid_ = -1;
    std::error_code ec;
    if (!file_.empty()) std::filesystem::remove(file_, ec);
  }

  std::filesystem::path file_;
  pid_t pid_ = -1;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
};

// The same work on both sides, and the goal where there is one (a ratio, and
// a time for the JSON push).
struct Pair {
  const char* ours;
  const char* npm;
  double ratio = 0;
  double underNs = 0;
};
constexpr Pair kPairs[] = {
    {"BM_FramingEncode", "framingEncode", 10},      {"BM_FramingDecode", "framingDecode", 10},
    {"BM_JsonParseFast", "jsonParse"},              {"BM_JsonParseSimdjsonOnly", "jsonParse"},
    {"BM_JsonTreeCopy", nullptr},                   {"BM_JsonParseNlohmann", "jsonParse"},
    {"BM_JsonPushEncode", "jsonPushEncode"},        {"BM_JsonPushDecode", "jsonPushDecode", 5, 2500},
    {"BM_JsonBodyIntoSharedNodes", "jsonParse"},    {"BM_ProtobufEncode", "protoEncode", 10},
    {"BM_ProtobufDecode", "protoDecode", 10},       {"BM_ProtobufDecodeIntoNodes", "protoDecode", 10},
    {"BM_ProtobufPushDecode", "protoPushDecode", 10}};

// Keeps each benchmark's time per operation (the median when repeated) and,
// right after each benchmark, has Node measure the same work as many times:
// the load of this machine changes from one second to the next, and the two
// sides of a ratio should see the same. Each round of benchmarks adds one
// pair of times per benchmark.
class Recorder : public benchmark::ConsoleReporter {
public:
  explicit Recorder(NpmCodecs& npm) : npm_(npm) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    std::string name;
    double ours = 0;
    int repetitions = 1;
    for (const auto& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        const double ns = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                          benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (median || name.empty()) ours = ns;
        name = run.run_name.function_name;
        repetitions = static_cast<int>(std::max<std::int64_t>(1, run.repetitions));
      }
    }
    if (name.empty()) return;
    ours_[name].push_back(ours);
    for (const auto& pair : kPairs)
      if (pair.npm && name == pair.ours)
        if (auto ns = npm_.Measure(pair.npm, repetitions)) npm_ns_[name].push_back(*ns);
  }

  // The median over the rounds of our time.
  [[nodiscard]] std::optional<double> Ours(const std::string& name) const {
    auto us = ours_.find(name);
    if (us == ours_.end() || us->second.empty()) return std::nullopt;
    return Median(us->second);
  }

  // Medians over the rounds of our time, Node's time and the ratio of each
  // round's pair; nothing without Node's side.
  struct Summary {
    double ours, npm, ratio;
  };
  [[nodiscard]] std::optional<Summary> Of(const std::string& name) const {
    auto us = ours_.find(name);
    auto them = npm_ns_.find(name);
    if (us == ours_.end() || them == npm_ns_.end() || them->second.size() != us->second.size()) return std::nullopt;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < us->second.size(); ++i) ratios.push_back(them->second[i] / us->second[i]);
    return Summary{Median(us->second), Median(them->second), Median(ratios)};
  }

private:
  NpmCodecs& npm_;
  std::map<std::string, std::vector<double>> ours_, npm_ns_;  // by our benchmark's name, a time per round
};

}  // namespace

// --rounds=N (default 5): how many times every benchmark runs, each time
// followed by Node's side; the table gives medians over the rounds.
int main(int argc, char** argv) {
  int rounds = 5;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]).rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
      std::copy(argv + i + 1, argv + argc, argv + i);
      --argc;
      --i;
    }
  zarn::engine::Log::SetEnabled(false);
  benchmark::Initialize(&argc, argv);
  fmt::print("JSON push: {} bytes; protobuf push: {} bytes (JSON text of the same message: {} bytes)\n",
             M().jsonPackage.size(), M().protoPackage.size(), zarn::io::DumpJson(M().protoPush).size());
  NpmCodecs codecs;
  if (!codecs.Running()) fmt::print("the npm codecs did not run (node and the peer's packages are needed): no ratios\n");
  Recorder recorder(codecs);
  for (int round = 0; round < rounds; ++round) benchmark::RunSpecifiedBenchmarks(&recorder);
  // The JSON push against simdjson's parse of its body, from our side alone.
  const auto push = recorder.Ours("BM_JsonPushDecode"), simdjson = recorder.Ours("BM_JsonParseSimdjsonOnly");
  if (push && simdjson)
    fmt::print("\nJSON push decode / simdjson's parse of the body: {:.2f}x (goal at most 2x: {})\n", *push / *simdjson,
               *push <= 2 * *simdjson ? "met" : "not met");
  if (!codecs.Running()) return 0;
  fmt::print("\nmedians over {} rounds; the ratio is the median of each round's npm time / ours\n", rounds);
  fmt::print("{:<16} {:<28} {:>9} {:>9} {:>7}  {}\n", "same work", "ours", "npm ns", "ours ns", "ratio", "goal");
  for (const auto& pair : kPairs) {
    auto summary = recorder.Of(pair.ours);
    if (!summary) continue;
    std::string goal;
    if (pair.ratio > 0) {
      goal = fmt::format(">= {:.0f}x", pair.ratio);
      if (pair.underNs > 0) goal += fmt::format(", < {:.0f} ns", pair.underNs);
      const bool met = summary->ratio >= pair.ratio && (pair.underNs <= 0 || summary->ours < pair.underNs);
      goal += met ? ": met" : ": not met";
    }
    fmt::print("{:<16} {:<28} {:>9.0f} {:>9.0f} {:>6.1f}x  {}\n", pair.npm, pair.ours, summary->npm, summary->ours,
               summary->ratio, goal);
  }
  return 0;
}
