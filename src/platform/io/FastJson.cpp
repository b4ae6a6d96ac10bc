#include "platform/io/FastJson.h"

#include "platform/io/Json.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace zarn::io {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

struct TooDeep {};

// A repeated key keeps its first place and takes the last value, as the
// slower parser does. Members were appended in text order; duplicates are
// rare, so they are looked for only once the object is built.
void MergeRepeatedKeys(Json::object_t& members) {
  bool repeated = false;
  if (members.size() <= 16) {
    for (auto i = members.begin(); i != members.end() && !repeated; ++i)
      for (auto j = members.begin(); j != i && !repeated; ++j) repeated = i->first == j->first;
  } else {
    std::unordered_set<std::string_view> seen;
    seen.reserve(members.size());
    for (const auto& member : members)
      if (!seen.insert(member.first).second) { repeated = true; break; }
  }
  if (!repeated) return;
  Json::object_t merged;
  for (auto& [key, value] : members) merged[key] = std::move(value);
  members = std::move(merged);
}

void Build(element value, Json& out, int depth) {
  switch (value.type()) {
    case element_type::ARRAY: {
      if (depth >= kMaxJsonDepth) throw TooDeep{};
      out = Json(Json::value_t::array);
      auto& elements = out.get_ref<Json::array_t&>();
      auto array = value.get_array().value_unsafe();
      elements.reserve(array.size());
      for (element child : array) Build(child, elements.emplace_back(), depth + 1);
      return;
    }
    case element_type::OBJECT: {
      if (depth >= kMaxJsonDepth) throw TooDeep{};
      out = Json(Json::value_t::object);
      auto& members = out.get_ref<Json::object_t&>();
      auto object = value.get_object().value_unsafe();
      members.reserve(object.size());
      for (auto field : object) {
        members.emplace_back(std::string(field.key), nullptr);
        Build(field.value, members.back().second, depth + 1);
      }
      MergeRepeatedKeys(members);
      return;
    }
    case element_type::STRING: {
      out = Json::value_t::string;
      out.get_ref<std::string&>().assign(value.get_string().value_unsafe());
      return;
    }
    case element_type::INT64: {
      std::int64_t number = value.get_int64().value_unsafe();
      if (number >= 0) out = static_cast<std::uint64_t>(number);
      else out = number;
      return;
    }
    case element_type::UINT64: out = value.get_uint64().value_unsafe(); return;
    case element_type::DOUBLE: out = value.get_double().value_unsafe(); return;
    case element_type::BOOL: out = value.get_bool().value_unsafe(); return;
    case element_type::NULL_VALUE: out = nullptr; return;
  }
}

}  // namespace

struct FastJsonParser::Impl {
  simdjson::dom::parser parser;
  // The text with simdjson's padding after it, kept between calls so that a
  // parse allocates nothing once the buffer is large enough.
  std::unique_ptr<char[]> padded;
  std::size_t capacity = 0;
};

FastJsonParser::FastJsonParser() : impl_(std::make_unique<Impl>()) {}
FastJsonParser::~FastJsonParser() = default;

std::optional<Json> FastJsonParser::Parse(std::string_view text, std::string* error) {
  if (impl_->capacity < text.size() + simdjson::SIMDJSON_PADDING) {
    impl_->capacity = std::max(text.size() + simdjson::SIMDJSON_PADDING, 2 * impl_->capacity);
    impl_->padded = std::make_unique<char[]>(impl_->capacity);
  }
  std::memcpy(impl_->padded.get(), text.data(), text.size());
  std::memset(impl_->padded.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
  element root;
  if (impl_->parser.parse(impl_->padded.get(), text.size(), false).get(root) != simdjson::SUCCESS)
    return ParseJson(text, error);
  Json out;
  try {
    Build(root, out, 0);
  } catch (const TooDeep&) {
    if (error) *error = "JSON nesting deeper than " + std::to_string(kMaxJsonDepth);
    return std::nullopt;
  }
  return out;
}

std::optional<Json> ParseJsonFast(std::string_view text, std::string* error) {
  thread_local FastJsonParser parser;
  return parser.Parse(text, error);
}

}  // namespace zarn::io
