#pragma once
// The source tree's root, for tests that read sources or run the peers of
// tools/. CTest passes it as ZARN_SOURCE_DIR; a test program started by hand
// falls back to this header's own path, which the compiler may have written
// relative to the build folder (a compiler cache does that), so it is only
// the second choice.
#include <cstdlib>
#include <filesystem>

namespace zarn::testing {

inline std::filesystem::path SourceDir() {
  if (const char* dir = std::getenv("ZARN_SOURCE_DIR"); dir != nullptr && *dir != '\0') return dir;
  return (std::filesystem::path(__FILE__).parent_path() / "..").lexically_normal();
}

}  // namespace zarn::testing
