#pragma once
// The table of every seam of the client (shell/Seams.def): which module
// declares it, what fills it, and whether the start-up library has connected
// it. A seam's default reports its first use once in the log, so a part that
// is built but never reached shows in the running client; the client prints
// the table when it stops, and its boot test fails on a seam that has a filler
// but is still on its default. Main thread only.
#include <string_view>
#include <vector>

namespace ZarnDaemon {

enum class Seam : int {
#define ZARN_SEAM(id, module, filler) id,
#include "shell/Seams.def"
#undef ZARN_SEAM
};

struct SeamRow {
  Seam seam;
  std::string_view name;
  std::string_view module;
  std::string_view filler;  // empty: not built yet
  bool connected = false;
};

class SeamRegistry {
public:
  // The start-up library: the seam's filler is installed (or taken out again).
  static void Connect(Seam seam, bool connected = true);
  [[nodiscard]] static bool IsConnected(Seam seam);
  // A default was used: logs and traces (the scene flow's trace), the first
  // time only, that the seam is not connected. Nothing for a connected seam.
  static void DefaultUsed(Seam seam);
  [[nodiscard]] static std::vector<SeamRow> Rows();
  // Seams whose filler is built but that are still on their default.
  [[nodiscard]] static std::vector<SeamRow> BuiltButOpen();
  // Every seam back to its default, first uses forgotten (tests).
  static void Reset();
};

}  // namespace ZarnDaemon
