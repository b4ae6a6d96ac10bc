#pragma once
// The JSON value type of the whole client, declared without the full library.
// Members keep the order they were first set in (nlohmann's ordered_map),
// which requests and files rely on; nodes come from JsonAllocator's
// per-thread free lists. Include "platform/io/Json.h" to use values.
#include "platform/io/JsonAllocator.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::io {

using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                  double, JsonAllocator>;

}  // namespace zarn::io
