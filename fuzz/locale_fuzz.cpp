// The locale text reader on arbitrary bytes: a load either fails cleanly or
// gives texts that every lookup reads inside the text, and a parsed file
// encodes back to the same entries.
#include "config/RegionTextFile.h"
#include "config/RegionTextLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto file = ParseRegionTextFile(bytes, error);

  RegionTextLoader loader([](bool) {});
  if (loader.LoadBytes(bytes, "fuzz.bbb") != file.has_value()) std::abort();
  if (!file) return 0;
  for (const RegionTextEntry& entry : file->entries) (void)loader.GetDescripton(entry.key);

  std::string again;
  const auto reparsed = ParseRegionTextFile(EncodeRegionTextFile(*file), again);
  if (!reparsed || reparsed->entries != file->entries || reparsed->text != file->text) std::abort();
  return 0;
}
