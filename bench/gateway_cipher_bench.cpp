// The gateway body cipher on a 64 KB JSON body, beside OpenSSL's EVP interface
// doing the same AES-256-CBC on the same bytes, and the Base64 and JSON work
// around it measured apart.
//
// Goal: SecurityAgent's cipher within 1.2x of the raw EVP calls (counter
// "ratio" of BM_*AgainstRawEvp, which alternate the two in one loop so both see
// the same conditions). The whole EncryptString / DecodeString adds Base64.
#include "net/gateway/SecurityAgent.h"
#include "platform/engine/Log.h"
#include "platform/io/Crypto.h"
#include "platform/io/Json.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <string>

namespace {

namespace io = zarn::io;
using ZarnSecurity::SecurityAgent;
constexpr const char* kKey = "0123456789abcdef";

// A JSON body of about 64 KB, like a large start-up reply.
const std::string& Body() {
  static const std::string body = [] {
    io::Json zones = io::Json::array();
    for (int i = 0; zones.dump().size() < 64 * 1024 - 200; ++i)
      zones.push_back({{"_id", i}, {"region", i % 7}, {"name", "zone " + std::to_string(i)}, {"state", 1}});
    std::string text = io::Json{{"code", 200}, {"data", {{"zones", zones}}}}.dump();
    return text;
  }();
  return body;
}

struct Raw {
  io::Sha256Digest key = io::Sha256(io::AsBytes(kKey));
  const std::uint8_t* iv = reinterpret_cast<const std::uint8_t*>(kKey);
  io::Bytes out;

  // The raw cipher: a fresh context per call, as the agent makes one, writing
  // into a buffer kept between calls.
  void Run(io::ByteView in, bool encrypt) {
    out.resize(in.size() + 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int n = 0, tail = 0;
    EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv, encrypt ? 1 : 0);
    EVP_CipherUpdate(context, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(context, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<std::size_t>(n + tail));
  }
};

void Prepare() {
  zarn::engine::Log::SetEnabled(false);
  SecurityAgent::Initialize(kKey);
}

template <bool Encrypt> void CipherAgainstRawEvp(benchmark::State& state) {
  Prepare();
  Raw raw;
  const io::Bytes plain = io::ToBytes(Body());
  const io::Bytes cipher = *SecurityAgent::EncryptBytes(plain);
  const io::Bytes& input = Encrypt ? plain : cipher;
  using Clock = std::chrono::steady_clock;
  Clock::duration rawTime{}, agentTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    raw.Run(input, Encrypt);
    benchmark::DoNotOptimize(raw.out.data());
    const auto t1 = Clock::now();
    auto mine = Encrypt ? SecurityAgent::EncryptBytes(input) : SecurityAgent::DecryptBytes(input);
    benchmark::DoNotOptimize(mine);
    const auto t2 = Clock::now();
    rawTime += t1 - t0;
    agentTime += t2 - t1;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size() * 2));
  state.counters["ratio"] = std::chrono::duration<double>(agentTime) / std::chrono::duration<double>(rawTime);
  state.counters["raw_us"] = std::chrono::duration<double, std::micro>(rawTime).count() / static_cast<double>(state.iterations());
  state.counters["agent_us"] = std::chrono::duration<double, std::micro>(agentTime).count() / static_cast<double>(state.iterations());
}

void BM_EncipherAgainstRawEvp(benchmark::State& state) { CipherAgainstRawEvp<true>(state); }
void BM_DecipherAgainstRawEvp(benchmark::State& state) { CipherAgainstRawEvp<false>(state); }
BENCHMARK(BM_EncipherAgainstRawEvp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecipherAgainstRawEvp)->Unit(benchmark::kMicrosecond);

// The whole text calls: cipher and Base64.
void BM_EncryptString(benchmark::State& state) {
  Prepare();
  for (auto _ : state) benchmark::DoNotOptimize(SecurityAgent::EncryptString(Body()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Body().size()));
}
void BM_DecodeString(benchmark::State& state) {
  Prepare();
  const std::string cipher = *SecurityAgent::EncryptString(Body());
  for (auto _ : state) benchmark::DoNotOptimize(SecurityAgent::DecodeString(cipher));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Body().size()));
}
BENCHMARK(BM_EncryptString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeString)->Unit(benchmark::kMicrosecond);

// The work around the cipher, apart.
void BM_Base64Encode(benchmark::State& state) {
  Prepare();
  const io::Bytes cipher = *SecurityAgent::EncryptBytes(io::ToBytes(Body()));
  for (auto _ : state) benchmark::DoNotOptimize(io::Base64Encode(cipher));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * cipher.size()));
}
void BM_Base64Decode(benchmark::State& state) {
  Prepare();
  const std::string text = *SecurityAgent::EncryptString(Body());
  for (auto _ : state) benchmark::DoNotOptimize(io::Base64Decode(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
void BM_JsonParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(io::ParseJson(Body()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Body().size()));
}
void BM_JsonDump(benchmark::State& state) {
  const io::Json value = *io::ParseJson(Body());
  for (auto _ : state) benchmark::DoNotOptimize(io::DumpJson(value));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Body().size()));
}
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonDump)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
