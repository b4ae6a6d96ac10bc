/*
 * Keeps two flags for each seam, connected and reported, beside a constant table of its texts. The
 * table and the Seam enum are both generated from Seams.def in the same order, so a seam's number
 * is its index in the table and in both flag arrays. Rows joins table and flags, and BuiltButOpen
 * filters that result.
 */
#include "shell/SeamRegistry.h"

#include "platform/engine/Log.h"
#include "shell/SceneFlowSeams.h"

#include <fmt/format.h>

#include <array>
#include <cstddef>

namespace ZarnDaemon {
namespace {

struct Entry {
  std::string_view name, module, filler;
};

constexpr Entry kEntries[] = {
#define ZARN_SEAM(id, module, filler) {#id, module, filler},
#include "shell/Seams.def"
#undef ZARN_SEAM
};
constexpr std::size_t kCount = std::size(kEntries);

struct State {
  std::array<bool, kCount> connected{};
  std::array<bool, kCount> reported{};
};

State& S() {
  // Built on first use, so a call made during static initialization finds the flags ready.
  static State state;
  return state;
}

std::size_t Index(Seam seam) { return static_cast<std::size_t>(seam); }

}  // namespace

// Leaves the reported flag alone: a seam that was reported once stays quiet even if it is
// disconnected later.
void SeamRegistry::Connect(Seam seam, bool connected) { S().connected[Index(seam)] = connected; }

bool SeamRegistry::IsConnected(Seam seam) { return S().connected[Index(seam)]; }

void SeamRegistry::DefaultUsed(Seam seam) {
  const std::size_t i = Index(seam);
  if (S().connected[i] || S().reported[i]) return;
  // Set before anything is written, so a default used again during the trace or the log does not
  // report twice.
  S().reported[i] = true;
  const Entry& e = kEntries[i];
  // The client switches its log off; the trace it prints shows the open seam.
  SceneFlowSeams::TraceStep(fmt::format("seam {} is not connected", e.name));
  if (e.filler.empty()) {
    zarn::engine::Log::Message("seam {} ({}) is not connected: its implementation is not built yet", e.name, e.module);
  } else {
    zarn::engine::Log::Warning("seam {} ({}) is not connected: {} should fill it", e.name, e.module, e.filler);
  }
}

std::vector<SeamRow> SeamRegistry::Rows() {
  std::vector<SeamRow> rows;
  rows.reserve(kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    const Entry& e = kEntries[i];
    rows.push_back({static_cast<Seam>(i), e.name, e.module, e.filler, S().connected[i]});
  }
  return rows;
}

std::vector<SeamRow> SeamRegistry::BuiltButOpen() {
  std::vector<SeamRow> open;
  for (const auto& row : Rows()) {
    if (!row.filler.empty() && !row.connected) open.push_back(row);
  }
  return open;
}

void SeamRegistry::Reset() { S() = State{}; }

}  // namespace ZarnDaemon
