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

// A cheap sieve over an object's keys as they are read: keys that differ in
// length or end letters cannot be equal, and in most objects no two keys
// share a bit, so the exact search for repeated keys is seldom needed.
class KeySieve {
public:
  // True when key may repeat an earlier one.
  bool Add(std::string_view key) noexcept {
    const unsigned mix = key.empty() ? 0u : static_cast<unsigned char>(key.front()) * 7u + static_cast<unsigned char>(key.back());
    const std::uint64_t bit = std::uint64_t{1} << ((static_cast<unsigned>(key.size()) * 31u + mix) & 63u);
    const bool seen = bits_ & bit;
    bits_ |= bit;
    return seen;
  }

private:
  std::uint64_t bits_ = 0;
};

// A repeated key keeps its first place and takes the last value, as the
// slower parser does. Members were appended in text order; duplicates are
// rare, so they are looked for only once the object is built, and only when
// the sieve let some through.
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

// Where the next value goes: an array's next element, an object's next member
// or the root. Each node is constructed where it stays.
struct Place {
  Json::array_t* elements = nullptr;
  Json::object_t* members = nullptr;
  std::string_view key;
  Json* root = nullptr;

  template <class... Args>
  Json& Make(Args&&... args) {
    if (elements) return elements->emplace_back(std::forward<Args>(args)...);
    if (members)
      return members->emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(std::forward<Args>(args)...)).second;
    return *root = Json(std::forward<Args>(args)...);
  }
};

// Builds one element in its place: containers sized from the parse (simdjson
// counts their members), strings and numbers constructed straight from the
// parsed ones.
void Build(element value, int depth, Place place) {
  switch (value.type()) {
    case element_type::ARRAY: {
      if (depth >= kMaxJsonDepth) throw TooDeep{};
      auto& elements = place.Make(Json::value_t::array).get_ref<Json::array_t&>();
      const auto array = value.get_array().value_unsafe();
      elements.reserve(array.size());
      const Place next{&elements, nullptr, {}, nullptr};
      for (element child : array) Build(child, depth + 1, next);
      return;
    }
    case element_type::OBJECT: {
      if (depth >= kMaxJsonDepth) throw TooDeep{};
      auto& members = place.Make(Json::value_t::object).get_ref<Json::object_t&>();
      const auto object = value.get_object().value_unsafe();
      members.reserve(object.size());
      KeySieve sieve;
      bool mayRepeat = false;
      for (auto field : object) {
        mayRepeat |= sieve.Add(field.key);
        Build(field.value, depth + 1, Place{nullptr, &members, field.key, nullptr});
      }
      if (mayRepeat) MergeRepeatedKeys(members);
      return;
    }
    case element_type::STRING: place.Make(value.get_string().value_unsafe()); return;
    case element_type::INT64: {
      const std::int64_t number = value.get_int64().value_unsafe();
      if (number >= 0) place.Make(static_cast<std::uint64_t>(number));
      else place.Make(number);
      return;
    }
    case element_type::UINT64: place.Make(value.get_uint64().value_unsafe()); return;
    case element_type::DOUBLE: place.Make(value.get_double().value_unsafe()); return;
    case element_type::BOOL: place.Make(value.get_bool().value_unsafe()); return;
    case element_type::NULL_VALUE: place.Make(nullptr); return;
  }
}

// The value of a whole document.
Json BuildRoot(element value) {
  Json root;
  Build(value, 0, Place{nullptr, nullptr, {}, &root});
  return root;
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
    default: return JsonNode::Scalar(BuildRoot(value));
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
    return BuildRoot(root);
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
