// Fuzzes the table file reader: any bytes as one table file, then every reader
// on every cell of whatever loaded. Loads may fail; nothing may crash.
#include "config/BinLoader.h"
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// The process id in the name keeps fuzzers running side by side from overwriting each other's
// input. The path is built once and reused for each input.
const std::string& FuzzFile() {
  static const std::string path = "/tmp/bin_loader_fuzz_" + std::to_string(::getpid()) + ".bbb";
  return path;
}

// Swallows only TableError, the reader's refusal of a bad cell. Any other exception passes through
// and ends the run as a finding.
template <class Read>
void Try(Read read) {
  try {
    read();
  } catch (const TableError&) {
  }
}

void ReadEverything(const BinLoader& loader) {
  for (int t = 0; t < loader.TableCount(); ++t) {
    // Caps the work when a table claims a huge size. The loops below run past these bounds on
    // purpose: with 3 rows, r goes from -1 to 3, so one row before the table and one after it are
    // tried too.
    const int rows = std::min(loader.GetObjectCount(t), 64);
    const int columns = static_cast<int>(std::min<std::size_t>(loader.GetFieldORInfo(t).size(), 64));
    for (int r = -1; r <= rows; ++r) {
      for (int c = 0; c <= columns; ++c) {
        Try([&] { (void)loader.GetDoubleField(t, r, c); });
        Try([&] { (void)loader.GetIntFieldAsId(t, r, c); });
        Try([&] { (void)loader.GetCellBytes(t, r, c); });
        Try([&] { (void)loader.GetString(loader.GetQXStringField(t, r, c), t); });
        Try([&] { (void)loader.GetStringArray1D(loader.GetQXPolyArrayField(t, r, c), t); });
        Try([&] { (void)loader.GetFloatArray1D(loader.GetQXPolyArrayField(t, r, c), t); });
        Try([&] {
          const auto matrix = loader.GetQXPolyArray2DField(t, r, c);
          // The index reaches length itself, one past the last inner array, when length is 8 or
          // less. The first refusal ends the loop for this cell.
          for (int k = 0; k <= std::min<int>(matrix.length, 8); ++k) (void)loader.GetIntArray1D(loader.GetPolyArray1D(matrix, k, t), t);
        });
        Try([&] { (void)loader.GetStringObject(loader.GetQXPolyObjectField(t, r, c), t); });
        Try([&] { (void)loader.GetDoubleObject(loader.GetQXPolyObjectField(t, r, c), t); });
      }
    }
  }
  Try([&] { (void)loader.GetGlobalSettingValueById("x"); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zarn::engine::Log::SetEnabled(false);
  return 0;
}

// The inner block closes the stream, so all bytes are on disk before the loader opens the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(FuzzFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  BinLoader loader;
  bool loaded = true;
  try {
    const std::string files[] = {FuzzFile()};
    loader.LoadTableFiles(files);
  } catch (const TableLoadError&) {
    loaded = false;
  }
  std::remove(FuzzFile().c_str());
  if (loaded) ReadEverything(loader);
  return 0;
}
