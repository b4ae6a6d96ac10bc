// The asset mapper file reader on arbitrary bytes: it never fails hard, and
// the table it gives writes out and reads back unchanged.
#include "shell/ABExtractItemBuilder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using AssetBundleManagement::ABExtractItemBuilder;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto table = ABExtractItemBuilder::ReadAssetMapper(bytes, "fuzz");
  for (const auto& [key, value] : table)
    if (key.empty() || !ABExtractItemBuilder::IsSafeBundleName(value)) std::abort();
  if (ABExtractItemBuilder::ReadAssetMapper(ABExtractItemBuilder::WriteAssetMapper(table), "again") != table) std::abort();
  return 0;
}
