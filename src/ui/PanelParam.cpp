/*
 * Converts JSON values into panel parameters and writes parameters out as one line of text.
 * Neither direction changes its input.
 */
#include "ui/PanelParam.h"

#include <fmt/format.h>

namespace ZarnGameUI {

using zarn::io::Json;

PanelParam ToPanelParam(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return std::monostate{};
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return value.get<std::int64_t>();
    // An unsigned value stays an integer while it fits in 64 signed bits: 9223372036854775807
    // does, but 9223372036854775808 becomes a double, which AsInteger then reports as absent
    // because it is above 9.2e18.
    case Json::value_t::number_unsigned: {
      const auto n = value.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(n);
      return static_cast<double>(n);
    }
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return value.get<std::string>();
    default: return value;
  }
}

PanelParams ToPanelParams(const std::vector<Json>& values) {
  PanelParams params;
  params.reserve(values.size());
  for (const Json& value : values) params.push_back(ToPanelParam(value));
  return params;
}

std::string DescribeParams(const PanelParams& params) {
  std::string out;
  for (const PanelParam& param : params) {
    if (!out.empty()) out += ' ';
    std::visit(
        [&out](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The branch is chosen at compile time, so fmt::format is instantiated only for the
          // integer and the double. Nothing, true and 3 give "nil true 3".
          if constexpr (std::is_same_v<T, std::monostate>) out += "nil";
          else if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
          else if constexpr (std::is_same_v<T, std::string>) out += v;
          else if constexpr (std::is_same_v<T, Json>) out += zarn::io::DumpJson(v);
          else if constexpr (std::is_same_v<T, PanelAction>) out += "(action)";
          else out += fmt::format("{}", v);
        },
        param);
  }
  return out;
}

}  // namespace ZarnGameUI
