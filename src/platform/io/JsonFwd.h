#pragma once
// The JSON value type of the whole client, declared without the full library:
// nlohmann::ordered_json keeps members in the order they were first set, which
// requests and files rely on. Include "platform/io/Json.h" to use values.
#include <nlohmann/json_fwd.hpp>

namespace zarn::io {

using Json = nlohmann::ordered_json;

}  // namespace zarn::io
