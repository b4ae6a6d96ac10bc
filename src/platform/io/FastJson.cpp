#include "platform/io/FastJson.h"

#include "platform/io/Json.h"
#include "platform/io/JsonPlace.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace zarn::io {
namespace {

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

// The parsed document as simdjson lays it out (its "tape", a documented
// format): one 64-bit word per value with the value's kind in the top byte.
// A string's word holds its offset in the string buffer, where a 32-bit
// length comes before the bytes; a number's value is the next word; an array
// or object word holds, in its low 32 bits, the index after its closing word
// and above them the number of its elements or members (saturated). Reading
// the words directly costs far less than stepping simdjson's element views.
class Tape {
public:
  explicit Tape(const simdjson::dom::document& document)
      : words_(document.tape.get()), strings_(document.string_buf.get()) {}

  // The index of the document's value (after the root word).
  static constexpr std::size_t kRoot = 1;

  // Builds the value at index at with put (which constructs it where it
  // stays) and returns the index after it.
  template <class Put>
  std::size_t Value(std::size_t at, int depth, const Put& put) const;

  // The same value as a shared node, made in blocks.
  JsonNode Node(std::size_t& at, int depth, JsonNode::Blocks& blocks) const;

private:
  static constexpr std::uint64_t kPayload = (std::uint64_t{1} << 56) - 1;
  static constexpr std::uint32_t kSaturated = 0xFFFFFF;

  static char Kind(std::uint64_t word) noexcept { return static_cast<char>(word >> 56); }
  static std::size_t After(std::uint64_t word) noexcept { return static_cast<std::uint32_t>(word); }
  // How many elements or members to make room for: none when the count is
  // saturated, so that a huge container grows as it is read instead.
  static std::size_t Count(std::uint64_t word) noexcept {
    const auto count = static_cast<std::uint32_t>((word >> 32) & kSaturated);
    return count == kSaturated ? 0 : count;
  }
  std::string_view Text(std::uint64_t word) const noexcept {
    const std::uint8_t* at = strings_ + (word & kPayload);
    std::uint32_t length;
    std::memcpy(&length, at, sizeof length);
    return {reinterpret_cast<const char*>(at + sizeof length), length};
  }
  template <class T>
  T Word(std::size_t at) const noexcept {
    T value;
    std::memcpy(&value, &words_[at], sizeof value);
    return value;
  }

  const std::uint64_t* words_;
  const std::uint8_t* strings_;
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
  const std::uint64_t word = words_[at];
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
      KeySieve sieve;
      bool mayRepeat = false;
      const std::size_t close = After(word) - 1;
      for (std::size_t i = at + 1; i < close;) {
        const std::string_view key = Text(words_[i]);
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

// Repeated keys are merged once the object is read, when the sieve let some
// through, with the same result as the value's walk.
JsonNode Tape::Node(std::size_t& at, int depth, JsonNode::Blocks& blocks) const {
  const std::uint64_t word = words_[at];
  const char kind = Kind(word);
  if (kind != '[' && kind != '{') {
    JsonNode scalar = JsonNode::NewParsed(blocks, JsonNode::Parsed::Scalar);
    at = Value(at, depth, Over{scalar.ParsedScalar()});
    return scalar;
  }
  if (depth >= kMaxJsonDepth) throw TooDeep{};
  JsonNode node = JsonNode::NewParsed(blocks, kind == '[' ? JsonNode::Parsed::Array : JsonNode::Parsed::Object);
  node.ReserveParsed(Count(word));
  const std::size_t close = After(word) - 1;
  at = at + 1;
  if (kind == '[') {
    while (at < close) node.AddParsedElement(Node(at, depth + 1, blocks));
  } else {
    KeySieve sieve;
    bool mayRepeat = false;
    while (at < close) {
      const std::string_view key = Text(words_[at++]);
      mayRepeat |= sieve.Add(key);
      node.AddParsedMember(key, Node(at, depth + 1, blocks));
    }
    if (mayRepeat) node.MergeRepeatedMembers();
  }
  at = close + 1;
  return node;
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
    try {
      std::size_t at = Tape::kRoot;
      JsonNode::Blocks blocks(text.size());
      return Tape(impl_->parser.doc).Node(at, 0, blocks);
    } catch (const TooDeep&) {
    }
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
