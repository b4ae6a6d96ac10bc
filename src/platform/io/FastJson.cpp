#include "platform/io/FastJson.h"

#include "platform/io/Json.h"
#include "platform/io/JsonPlace.h"
#include "platform/io/JsonTape.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace zarn::io {
namespace {

struct TooDeep {};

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

// Json values built from simdjson's tape.
class Tape : public JsonTape {
public:
  explicit Tape(const simdjson::dom::document& document) : JsonTape(document.tape.get(), document.string_buf.get()) {}

  // Builds the value at index at with put (which constructs it where it
  // stays) and returns the index after it.
  template <class Put>
  std::size_t Value(std::size_t at, int depth, const Put& put) const;
};

// Where Tape::Value constructs an object's next member (elements and the
// root go where JsonPlace.h puts them). The key is kept as a pointer and a
// length, not a string_view: copying a view built from two stores as one
// 16-byte load stalls the processor on every member.
struct IntoObject {
  Json::object_t& members;
  const char* key;
  std::size_t length;
  template <class... Args>
  Json& operator()(Args&&... args) const {
    return members.emplace_back(std::piecewise_construct, std::forward_as_tuple(key, length), std::forward_as_tuple(std::forward<Args>(args)...)).second;
  }
};

template <class Put>
std::size_t Tape::Value(std::size_t at, int depth, const Put& put) const {
  const std::uint64_t word = (*this)[at];
  switch (Kind(word)) {
    case '[': {
      if (depth >= kMaxJsonDepth) throw TooDeep{};
      auto& elements = put(Json::value_t::array).template get_ref<Json::array_t&>();
      elements.reserve(Count(word));
      const std::size_t close = After(word) - 1;
      for (std::size_t i = at + 1; i < close;) i = Value(i, depth + 1, IntoElements{elements});
      return close + 1;
    }
    case '{': {
      if (depth >= kMaxJsonDepth) throw TooDeep{};
      auto& members = put(Json::value_t::object).template get_ref<Json::object_t&>();
      members.reserve(Count(word));
      JsonKeySieve sieve;
      bool mayRepeat = false;
      const std::size_t close = After(word) - 1;
      for (std::size_t i = at + 1; i < close;) {
        const std::string_view key = Text((*this)[i]);
        mayRepeat |= sieve.Add(key);
        i = Value(i + 1, depth + 1, IntoObject{members, key.data(), key.size()});
      }
      if (mayRepeat) MergeRepeatedKeys(members);
      return close + 1;
    }
    case '"': put(Text(word)); return at + 1;
    case 'l': {
      const auto number = Word<std::int64_t>(at + 1);
      if (number >= 0) put(static_cast<std::uint64_t>(number));
      else put(number);
      return at + 2;
    }
    case 'u': put(Word<std::uint64_t>(at + 1)); return at + 2;
    case 'd': put(Word<double>(at + 1)); return at + 2;
    case 't': put(true); return at + 1;
    case 'f': put(false); return at + 1;
    default: put(nullptr); return at + 1;  // 'n'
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

bool FastJsonParser::Load(std::string_view text) {
  if (impl_->capacity < text.size() + simdjson::SIMDJSON_PADDING) {
    impl_->capacity = std::max(text.size() + simdjson::SIMDJSON_PADDING, 2 * impl_->capacity);
    impl_->padded = std::make_unique<char[]>(impl_->capacity);
  }
  std::memcpy(impl_->padded.get(), text.data(), text.size());
  std::memset(impl_->padded.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
  return impl_->parser.parse(impl_->padded.get(), text.size(), false).error() == simdjson::SUCCESS;
}

// Text that simdjson refuses or that nests too deep goes to ParseJson, whose
// verdict and message are then the answer.
std::optional<JsonNode> FastJsonParser::ParseNode(std::string_view text, std::string* error) {
  if (Load(text)) {
    JsonNode::Blocks blocks(text.size());
    const auto& document = impl_->parser.doc;
    if (auto node = JsonNode::FromTape(JsonTape(document.tape.get(), document.string_buf.get()), blocks)) return node;
  }
  auto value = ParseJson(text, error);
  return value ? std::optional(JsonNode::FromJson(*value)) : std::nullopt;
}

std::optional<Json> FastJsonParser::Parse(std::string_view text, std::string* error) {
  if (Load(text)) {
    try {
      Json root;
      Tape(impl_->parser.doc).Value(Tape::kRoot, 0, Over{root});
      return root;
    } catch (const TooDeep&) {
    }
  }
  return ParseJson(text, error);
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
