#include "platform/io/FastJson.h"

#include "platform/io/Json.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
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
  // A cheap sieve first: keys that differ in length or end letters cannot be
  // equal, and in most objects every key passes the sieve alone.
  std::uint64_t sieve = 0;
  bool collision = false;
  for (auto it = members.begin(); it != members.end() && !collision; ++it) {
    const std::string& key = it->first;
    const unsigned mix = key.empty() ? 0u : static_cast<unsigned char>(key.front()) * 7u + static_cast<unsigned char>(key.back());
    const unsigned bit = (static_cast<unsigned>(key.size()) * 31u + mix) & 63u;
    collision = (sieve >> bit) & 1u;
    sieve |= std::uint64_t{1} << bit;
  }
  if (!collision) return;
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

// The value of one element, each node made in place: containers sized from
// the parse (simdjson counts their members), strings and numbers constructed
// straight from the parsed ones.
Json Build(element value, int depth) {
  switch (value.type()) {
    case element_type::ARRAY: {
      if (depth >= kMaxJsonDepth) throw TooDeep{};
      Json out(Json::value_t::array);
      auto& elements = out.get_ref<Json::array_t&>();
      const auto array = value.get_array().value_unsafe();
      elements.reserve(array.size());
      for (element child : array) elements.push_back(Build(child, depth + 1));
      return out;
    }
    case element_type::OBJECT: {
      if (depth >= kMaxJsonDepth) throw TooDeep{};
      Json out(Json::value_t::object);
      auto& members = out.get_ref<Json::object_t&>();
      const auto object = value.get_object().value_unsafe();
      members.reserve(object.size());
      for (auto field : object) members.emplace_back(field.key, Build(field.value, depth + 1));
      if (members.size() > 1) MergeRepeatedKeys(members);
      return out;
    }
    case element_type::STRING: return Json(value.get_string().value_unsafe());
    case element_type::INT64: {
      const std::int64_t number = value.get_int64().value_unsafe();
      return number >= 0 ? Json(static_cast<std::uint64_t>(number)) : Json(number);
    }
    case element_type::UINT64: return Json(value.get_uint64().value_unsafe());
    case element_type::DOUBLE: return Json(value.get_double().value_unsafe());
    case element_type::BOOL: return Json(value.get_bool().value_unsafe());
    case element_type::NULL_VALUE: break;
  }
  return Json();
}

// The same walk into the shared-node tree. Repeated keys are merged as they
// come (JsonNode::AddParsedMember), with the same result.
JsonNode BuildNode(element value, int depth) {
  switch (value.type()) {
    case element_type::ARRAY: {
      if (depth >= kMaxJsonDepth) throw TooDeep{};
      JsonNode node = JsonNode::Array();
      const auto array = value.get_array().value_unsafe();  // kept: the range must outlive the loop
      for (element child : array) node.AddParsedElement(BuildNode(child, depth + 1));
      return node;
    }
    case element_type::OBJECT: {
      if (depth >= kMaxJsonDepth) throw TooDeep{};
      JsonNode node = JsonNode::Object();
      const auto object = value.get_object().value_unsafe();
      for (auto field : object) node.AddParsedMember(field.key, BuildNode(field.value, depth + 1));
      return node;
    }
    default: return JsonNode::Scalar(Build(value, depth));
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

bool FastJsonParser::Load(std::string_view text, void* root) {
  if (impl_->capacity < text.size() + simdjson::SIMDJSON_PADDING) {
    impl_->capacity = std::max(text.size() + simdjson::SIMDJSON_PADDING, 2 * impl_->capacity);
    impl_->padded = std::make_unique<char[]>(impl_->capacity);
  }
  std::memcpy(impl_->padded.get(), text.data(), text.size());
  std::memset(impl_->padded.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
  return impl_->parser.parse(impl_->padded.get(), text.size(), false).get(*static_cast<element*>(root)) == simdjson::SUCCESS;
}

std::optional<JsonNode> FastJsonParser::ParseNode(std::string_view text, std::string* error) {
  element root;
  if (!Load(text, &root)) {
    auto value = ParseJson(text, error);
    return value ? std::optional(JsonNode::FromJson(*value)) : std::nullopt;
  }
  try {
    return BuildNode(root, 0);
  } catch (const TooDeep&) {
    if (error) *error = "JSON nesting deeper than " + std::to_string(kMaxJsonDepth);
    return std::nullopt;
  }
}

std::optional<Json> FastJsonParser::Parse(std::string_view text, std::string* error) {
  element root;
  if (!Load(text, &root)) return ParseJson(text, error);
  try {
    return Build(root, 0);
  } catch (const TooDeep&) {
    if (error) *error = "JSON nesting deeper than " + std::to_string(kMaxJsonDepth);
    return std::nullopt;
  }
}

namespace {
FastJsonParser& ThreadParser() {
  thread_local FastJsonParser parser;
  return parser;
}
}  // namespace

namespace {
// Empties every container below value, children first, so that no destructor
// finds a child left to move aside.
void ReleaseLevels(Json& value, int depth) noexcept {
  if (depth >= kMaxJsonDepth) return;
  if (value.is_object()) {
    auto& members = value.get_ref<Json::object_t&>();
    for (auto& member : members)
      if (member.second.is_structured()) ReleaseLevels(member.second, depth + 1);
    members.clear();
  } else if (value.is_array()) {
    auto& elements = value.get_ref<Json::array_t&>();
    for (auto& element : elements)
      if (element.is_structured()) ReleaseLevels(element, depth + 1);
    elements.clear();
  }
}
}  // namespace

void ReleaseJson(Json& value) noexcept {
  ReleaseLevels(value, 0);
  value = nullptr;
}

std::optional<Json> ParseJsonFast(std::string_view text, std::string* error) { return ThreadParser().Parse(text, error); }
std::optional<JsonNode> ParseJsonNodeFast(std::string_view text, std::string* error) { return ThreadParser().ParseNode(text, error); }

}  // namespace zarn::io
