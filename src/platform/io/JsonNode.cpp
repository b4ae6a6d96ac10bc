#include "platform/io/JsonNode.h"

#include "platform/io/Json.h"
#include "platform/io/JsonTape.h"
#include "platform/io/JsonText.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <functional>
#include <unordered_map>
#include <utility>

namespace zarn::io {
namespace {

// Objects with more members than this find them through an index. A record
// of a reply (a hero, an item) has a dozen or so short keys: comparing them in
// turn costs less than building an index of its own for each record.
constexpr std::size_t kIndexedObject = 16;

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

}  // namespace

// Member positions by name, kept beside the members of a large object.
struct JsonNode::MemberIndex {
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> positions;
};

// A node is a scalar (held as a Json value), a text (read from a document;
// other texts are Json scalars), an object or an array of child handles: only
// the one its kind names exists, so that a node takes 48 bytes
// and the hundred thousand of a large reply stay close in the caches. Nodes
// and their lists come from the JSON values' per-thread free lists, or from
// the blocks of the document they were parsed from.
struct JsonNode::Impl {
  using Member = std::pair<JsonText, JsonNode>;
  using Members = std::vector<Member, JsonAllocator<Member>>;
  using Elements = std::vector<JsonNode, JsonAllocator<JsonNode>>;
  enum class Kind : std::uint8_t { Scalar, Text, Object, Array };

  Impl() noexcept : scalar() {}
  Impl(const Impl&) = delete;
  __attribute__((always_inline)) ~Impl() { EndContent(); }
  // The content only: the count and the blocks stay with the node.
  Impl& operator=(Impl&& other) noexcept {
    EndContent();
    kind = other.kind;
    switch (kind) {
      case Kind::Scalar: new (&scalar) Json(std::move(other.scalar)); break;
      case Kind::Text: new (&text) JsonText(std::move(other.text)); break;
      case Kind::Object: new (&members) Members(std::move(other.members)); break;
      case Kind::Array: new (&elements) Elements(std::move(other.elements)); break;
    }
    index = std::move(other.index);
    return *this;
  }

  std::atomic<std::uint32_t> holders{1};
  Kind kind = Kind::Scalar;
  Arena* arena = nullptr;  // the blocks it was made in, if any
  union {
    Json scalar;        // Kind::Scalar
    JsonText text;      // Kind::Text
    Members members;    // Kind::Object
    Elements elements;  // Kind::Array
  };
  std::unique_ptr<MemberIndex> index;  // large objects; built on first look-up

  // True when the content holds nothing on the heap: a number, boolean,
  // null or short text.
  [[nodiscard]] bool HoldsNothing() const noexcept {
    if (kind == Kind::Text) return !text.HoldsBlock();
    return kind == Kind::Scalar && !(scalar.is_string() || scalar.is_binary() || scalar.is_structured());
  }
  // Ends the content's life; content that holds nothing on the heap needs no
  // destructor (a call per node).
  __attribute__((always_inline)) void EndContent() noexcept {
    switch (kind) {
      case Kind::Scalar:
        if (!HoldsNothing()) scalar.~Json();
        break;
      case Kind::Text: text.~JsonText(); break;
      case Kind::Object: members.~Members(); break;
      case Kind::Array: elements.~Elements(); break;
    }
  }
  // Makes the node an empty one of kind k (null for a scalar or text).
  void Become(Kind k) noexcept {
    EndContent();
    index.reset();
    kind = k == Kind::Text ? Kind::Scalar : k;
    switch (kind) {
      case Kind::Scalar:
      case Kind::Text: new (&scalar) Json(); break;
      case Kind::Object: new (&members) Members(); break;
      case Kind::Array: new (&elements) Elements(); break;
    }
  }

  // The position of member `key`, or members.size() when there is none.
  [[nodiscard]] std::size_t Find(std::string_view key) {
    if (members.size() > kIndexedObject) {
      if (!index) {
        index = std::make_unique<MemberIndex>();
        index->positions.reserve(members.size() * 2);
        for (std::size_t i = 0; i < members.size(); ++i) index->positions.emplace(members[i].first.View(), i);
      }
      const auto it = index->positions.find(key);
      return it == index->positions.end() ? members.size() : it->second;
    }
    for (std::size_t i = 0; i < members.size(); ++i)
      if (members[i].first == key) return i;
    return members.size();
  }
  void AddMember(std::string_view key, const JsonNode& value) {
    members.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(value));
    if (index) index->positions.emplace(members.back().first.View(), members.size() - 1);
  }
};

// Chunks that nodes are cut from, in a list, and a count of the nodes not yet
// dropped. Whoever takes the count to zero frees the chunks. Only the building
// thread cuts nodes; it counts them without a locked step and adds them to
// the count once, when it is done. Until then the count holds a large hold of
// its own, which the nodes dropped meanwhile cannot use up.
struct JsonNode::Arena {
  static constexpr std::size_t kLargeDocument = 16 * 1024;  // bytes of text
  static constexpr std::size_t kSmallestChunk = 64 * 1024;
  static constexpr std::size_t kLargestChunk = 4 * 1024 * 1024;
  struct Chunk {
    Chunk* next;
  };
  static constexpr std::size_t kHeader = (sizeof(Chunk) + alignof(Impl) - 1) / alignof(Impl) * alignof(Impl);

  static constexpr std::uint32_t kBuilding = std::uint32_t{1} << 31;
  std::atomic<std::uint32_t> live{kBuilding};
  std::uint32_t cut = 0;  // by the building thread
  Chunk* chunks = nullptr;
  std::byte* cursor = nullptr;
  std::byte* end = nullptr;
  std::size_t nextChunk;

  // A document has about one node for every 8 to 20 bytes of its text.
  explicit Arena(std::size_t textBytes) noexcept
      : nextChunk(std::clamp(textBytes / 8 * sizeof(Impl), kSmallestChunk, kLargestChunk)) {}

  void* Cut() {
    if (cut == kBuilding - 1) return nullptr;  // the rest of a document this large goes to the heap
    if (static_cast<std::size_t>(end - cursor) < sizeof(Impl)) {
      // Each chunk twice the last, so a large document needs few of them
      // and a small one wastes little.
      auto* chunk = static_cast<Chunk*>(::operator new(nextChunk));
      chunk->next = chunks;
      chunks = chunk;
      cursor = reinterpret_cast<std::byte*>(chunk) + kHeader;
      end = reinterpret_cast<std::byte*>(chunk) + nextChunk;
      nextChunk = std::min(nextChunk * 2, kLargestChunk);
    }
    void* at = cursor;
    cursor += sizeof(Impl);
    ++cut;
    return at;
  }
  // The builder is done: its hold becomes the count of the nodes it cut.
  void Built() noexcept { Drop(kBuilding - cut); }
  void Drop(std::uint32_t count = 1) noexcept {
    if (live.fetch_sub(count, std::memory_order_acq_rel) != count) return;
    while (Chunk* chunk = chunks) {
      chunks = chunk->next;
      ::operator delete(chunk);
    }
    delete this;
  }
};

JsonNode::Blocks::~Blocks() {
  if (arena_) arena_->Built();
}

JsonNode::JsonNode() : impl_(new (json_blocks::Take(sizeof(Impl))) Impl) {
  static_assert(sizeof(Impl) <= 48, "a node stays small: most of a reply's nodes are numbers");
}

inline __attribute__((always_inline)) JsonNode::Impl* JsonNode::NewImpl(Blocks& blocks) {
#ifndef ZARN_JSON_BLOCKS_DIRECT
  // A push of a few hundred nodes is served as fast by the free lists, which
  // it leaves as it found them, without a chunk of its own from the heap.
  if (blocks.textBytes_ >= Arena::kLargeDocument) {
    if (!blocks.arena_) blocks.arena_ = new Arena(blocks.textBytes_);
    if (void* at = blocks.arena_->Cut()) {
      Impl* impl = new (at) Impl;
      impl->arena = blocks.arena_;
      return impl;
    }
  }
#endif
  return new (json_blocks::Take(sizeof(Impl))) Impl;
}

namespace {
struct TapeTooDeep {};
}  // namespace

std::size_t JsonNode::Build(Impl* node, const JsonTape& tape, std::size_t at, int depth, Blocks& blocks) {
  // Builds the value at index i into a new null node and gives the index
  // after it. A number, boolean, null or text (most of a document's values)
  // is built here, without a call; node holds a null, which owns nothing, so
  // content is constructed over it without running a destructor first.
  const auto value = [&](Impl* into, std::size_t i) __attribute__((always_inline)) -> std::size_t {
    const std::uint64_t word = tape[i];
    switch (JsonTape::Kind(word)) {
      case '[':
      case '{': return Build(into, tape, i, depth + 1, blocks);
      case '"':
        into->kind = Impl::Kind::Text;
        new (&into->text) JsonText(tape.Text(word));
        return i + 1;
      case 'l': {
        const auto number = tape.Word<std::int64_t>(i + 1);
        if (number >= 0) new (&into->scalar) Json(static_cast<std::uint64_t>(number));
        else new (&into->scalar) Json(number);
        return i + 2;
      }
      case 'u': new (&into->scalar) Json(tape.Word<std::uint64_t>(i + 1)); return i + 2;
      case 'd': new (&into->scalar) Json(tape.Word<double>(i + 1)); return i + 2;
      case 't': new (&into->scalar) Json(true); return i + 1;
      case 'f': new (&into->scalar) Json(false); return i + 1;
      default: return i + 1;  // 'n': the node is null already
    }
  };
  const std::uint64_t word = tape[at];
  switch (JsonTape::Kind(word)) {
    case '[': {
      if (depth >= kMaxJsonDepth) throw TapeTooDeep{};
      node->kind = Impl::Kind::Array;
      auto& elements = *new (&node->elements) Impl::Elements();
      elements.reserve(JsonTape::Count(word));
      const std::size_t close = JsonTape::After(word) - 1;
      for (std::size_t i = at + 1; i < close;) {
        // Placed first, so that a document found too deep further down is
        // freed with the tree.
        Impl* child = NewImpl(blocks);
        elements.emplace_back(JsonNode(child));
        i = value(child, i);
      }
      return close + 1;
    }
    case '{': {
      if (depth >= kMaxJsonDepth) throw TapeTooDeep{};
      node->kind = Impl::Kind::Object;
      auto& members = *new (&node->members) Impl::Members();
      members.reserve(JsonTape::Count(word));
      JsonKeySieve sieve;
      bool mayRepeat = false;
      const std::size_t close = JsonTape::After(word) - 1;
      for (std::size_t i = at + 1; i < close;) {
        const std::string_view key = tape.Text(tape[i]);
        mayRepeat |= sieve.Add(key);
        Impl* child = NewImpl(blocks);
        members.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(JsonNode(child)));
        i = value(child, i + 1);
      }
      if (mayRepeat) MergeRepeated(node);
      return close + 1;
    }
    default: return value(node, at);  // a document that is one value
  }
}

std::optional<JsonNode> JsonNode::FromTape(const JsonTape& tape, Blocks& blocks) {
  JsonNode root(NewImpl(blocks));
  try {
    Build(root.impl_, tape, JsonTape::kRoot, 0, blocks);
  } catch (const TapeTooDeep&) {
    return std::nullopt;
  }
  return root;
}

void JsonNode::Retain(Impl* impl) noexcept { impl->holders.fetch_add(1, std::memory_order_relaxed); }

void JsonNode::Release(Impl* impl) noexcept {
  // The only holder frees the node without a locked step: no other thread
  // can make a new handle to it then.
  if (impl->holders.load(std::memory_order_acquire) != 1 && impl->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  Free(impl);
}

// In the loops of Free: a call only for a child that holds more.
inline __attribute__((always_inline)) void JsonNode::DropChild(JsonNode& child) noexcept {
  Impl* impl = child.impl_;
  child.impl_ = nullptr;
  if (!impl) return;
  if (impl->holders.load(std::memory_order_acquire) != 1 && impl->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  if (!impl->arena && impl->HoldsNothing()) {
    json_blocks::Give(impl, sizeof(Impl));  // a number, boolean, null or short text owns nothing else
    return;
  }
  Free(impl);
}

void JsonNode::Free(Impl* impl) noexcept {
  // Children are let go here rather than by the lists' destructors: most are
  // numbers and short texts held nowhere else, which go straight back to the
  // free lists without a call or a destructor of their own.
  if (impl->kind == Impl::Kind::Object) {
    for (auto& member : impl->members) DropChild(member.second);
  } else if (impl->kind == Impl::Kind::Array) {
    for (auto& element : impl->elements) DropChild(element);
  }
  Arena* arena = impl->arena;
  impl->~Impl();
  if (arena) arena->Drop();
  else json_blocks::Give(impl, sizeof(Impl));
}

JsonNode JsonNode::Object() {
  JsonNode node;
  node.impl_->Become(Impl::Kind::Object);
  return node;
}

JsonNode JsonNode::Array() {
  JsonNode node;
  node.impl_->Become(Impl::Kind::Array);
  return node;
}

JsonNode JsonNode::Scalar(Json&& value) {
  JsonNode node;
  if (value.is_object() || value.is_array()) node.Assign(value);
  else node.impl_->scalar = std::move(value);
  return node;
}

JsonNode JsonNode::FromJson(const Json& value) {
  JsonNode node;
  node.Assign(value);
  return node;
}

void JsonNode::Assign(const Json& value) {
  if (!impl_) return;
  // Built aside first, so that value may be this node's own ToJson().
  Impl fresh;
  if (value.is_object()) {
    fresh.Become(Impl::Kind::Object);
    fresh.members.reserve(value.size());
    for (const auto& [key, member] : value.items()) fresh.members.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(FromJson(member)));
  } else if (value.is_array()) {
    fresh.Become(Impl::Kind::Array);
    fresh.elements.reserve(value.size());
    for (const auto& element : value) fresh.elements.push_back(FromJson(element));
  } else {
    fresh.scalar = value;
  }
  *impl_ = std::move(fresh);
}

Json JsonNode::ToJson() const {
  if (!impl_) return nullptr;
  switch (impl_->kind) {
    case Impl::Kind::Object: {
      Json out = Json::object();
      for (const auto& [key, member] : impl_->members) out[std::string(key.View())] = member.ToJson();
      return out;
    }
    case Impl::Kind::Array: {
      Json out = Json::array();
      for (const auto& element : impl_->elements) out.push_back(element.ToJson());
      return out;
    }
    case Impl::Kind::Text: return std::string(impl_->text.View());
    case Impl::Kind::Scalar: break;
  }
  return impl_->scalar;
}

bool JsonNode::IsNull() const noexcept {
  return !impl_ || (impl_->kind == Impl::Kind::Scalar && impl_->scalar.is_null());
}
bool JsonNode::IsObject() const noexcept { return impl_ && impl_->kind == Impl::Kind::Object; }
bool JsonNode::IsArray() const noexcept { return impl_ && impl_->kind == Impl::Kind::Array; }

JsonNode JsonNode::Get(std::string_view key) const {
  const JsonNode* member = Member(key);
  return member ? *member : JsonNode(nullptr);
}

const JsonNode* JsonNode::Member(std::string_view key) const {
  if (!IsObject()) return nullptr;
  const std::size_t at = impl_->Find(key);
  return at < impl_->members.size() ? &impl_->members[at].second : nullptr;
}

// A text node answers only as a string, without a Json value made for it.
const Json& JsonNode::NonText() const noexcept {
  static const Json kNull;
  return impl_ && impl_->kind == Impl::Kind::Scalar ? impl_->scalar : kNull;
}

std::optional<std::int64_t> JsonNode::AsInt64() const { return JsonAs<std::int64_t>(NonText()); }
std::optional<int> JsonNode::AsInt() const { return JsonAs<int>(NonText()); }
std::optional<double> JsonNode::AsDouble() const { return JsonAs<double>(NonText()); }
std::optional<bool> JsonNode::AsBool() const { return JsonAs<bool>(NonText()); }
std::optional<std::string> JsonNode::AsString() const {
  if (impl_ && impl_->kind == Impl::Kind::Text) return std::string(impl_->text.View());
  return JsonAs<std::string>(NonText());
}

const Json& JsonNode::ScalarValue() const {
  if (impl_ && impl_->kind == Impl::Kind::Text) {
    Json value(std::string(impl_->text.View()));  // made first: nothing changes if this throws
    impl_->text.~JsonText();
    impl_->kind = Impl::Kind::Scalar;
    new (&impl_->scalar) Json(std::move(value));
  }
  return NonText();
}

void JsonNode::Clear() {
  if (!impl_) return;
  impl_->Become(impl_->kind);
}

bool JsonNode::Contains(const Impl* node) const {
  if (!impl_) return false;
  if (impl_ == node) return true;
  if (impl_->kind == Impl::Kind::Object) {
    for (const auto& [name, member] : impl_->members)
      if (member.Contains(node)) return true;
  } else if (impl_->kind == Impl::Kind::Array) {
    for (const auto& element : impl_->elements)
      if (element.Contains(node)) return true;
  }
  return false;
}

bool JsonNode::Set(std::string_view key, const JsonNode& value) {
  if (!impl_ || !value) return false;
  if (impl_->kind == Impl::Kind::Object) {
    const std::size_t at = impl_->Find(key);
    if (at < impl_->members.size()) {
      JsonNode& member = impl_->members[at].second;
      // Writing back the node a member already holds changes nothing, whatever
      // its size: no walk for cycles.
      if (member.SameNode(value)) return true;
      if (value.Contains(impl_)) return false;
      member = value;
      return true;
    }
  }
  if (value.Contains(impl_)) return false;
  if (impl_->kind != Impl::Kind::Object) impl_->Become(Impl::Kind::Object);
  impl_->AddMember(key, value);
  return true;
}

Json& JsonNode::ParsedScalar() noexcept { return impl_->scalar; }

void JsonNode::ReserveParsed(std::size_t count) {
  if (IsObject()) impl_->members.reserve(count);
  else if (IsArray()) impl_->elements.reserve(count);
}

JsonNode& JsonNode::AddParsedMember(std::string_view key, JsonNode value) {
  if (impl_->kind != Impl::Kind::Object) impl_->Become(Impl::Kind::Object);
  impl_->index.reset();  // positions are indexed again on the next look-up
  // The key is made in its place: a moved temporary would be read back right
  // after its overlapping stores, which the processor cannot forward.
  return impl_->members
      .emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(std::move(value)))
      .second;
}

JsonNode& JsonNode::AddParsedElement(JsonNode value) {
  if (impl_->kind != Impl::Kind::Array) impl_->Become(Impl::Kind::Array);
  return impl_->elements.emplace_back(std::move(value));
}

namespace {

// Whether two members share a key, without allocating per key: the parsers'
// sieve lets through most objects of more than a few members (a record of
// nine keys, a table of thousands), and nearly all of them have none.
template <class Members>
bool HasRepeatedKey(const Members& members) {
  const std::size_t n = members.size();
  if (n <= kIndexedObject) {
    for (std::size_t i = 1; i < n; ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (members[i].first == members[j].first) return true;
    return false;
  }
  // Open addressing over member positions (plus one; 0 is an empty slot).
  std::size_t slots = 1;
  while (slots < 2 * n) slots *= 2;
  std::vector<std::uint32_t> table(slots, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view key = members[i].first.View();
    for (std::size_t at = std::hash<std::string_view>{}(key) & (slots - 1);; at = (at + 1) & (slots - 1)) {
      if (table[at] == 0) {
        table[at] = static_cast<std::uint32_t>(i + 1);
        break;
      }
      if (members[table[at] - 1].first == key) return true;
    }
  }
  return false;
}

}  // namespace

void JsonNode::MergeRepeatedMembers() {
  if (IsObject()) MergeRepeated(impl_);
}

void JsonNode::MergeRepeated(Impl* impl) {
  auto& members = impl->members;
  if (!HasRepeatedKey(members)) return;
  std::unordered_map<std::string_view, std::size_t> firstAt;  // key -> its place in the merged list
  firstAt.reserve(members.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto [it, fresh] = firstAt.emplace(members[i].first.View(), kept);
    if (!fresh) {
      members[it->second].second = std::move(members[i].second);
      continue;
    }
    if (kept != i) {
      // Moved down: the key text moves with its member, so the map's view
      // is pointed at the member's new place.
      members[kept] = std::move(members[i]);
      firstAt.erase(it);
      firstAt.emplace(members[kept].first.View(), kept);
    }
    ++kept;
  }
  members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
  impl->index.reset();
}

bool JsonNode::Remove(std::string_view key) {
  if (!IsObject()) return false;
  const std::size_t at = impl_->Find(key);
  if (at == impl_->members.size()) return false;
  impl_->members.erase(impl_->members.begin() + static_cast<std::ptrdiff_t>(at));
  impl_->index.reset();  // positions after it moved; rebuilt on the next look-up
  return true;
}

std::vector<std::string> JsonNode::Keys() const {
  std::vector<std::string> keys;
  if (IsObject())
    for (const auto& member : impl_->members) keys.emplace_back(member.first.View());
  return keys;
}

std::size_t JsonNode::Size() const noexcept {
  if (IsObject()) return impl_->members.size();
  if (IsArray()) return impl_->elements.size();
  return 0;
}

JsonNode JsonNode::At(std::size_t index) const {
  const JsonNode* element = Element(index);
  return element ? *element : JsonNode(nullptr);
}

const JsonNode* JsonNode::Element(std::size_t index) const {
  return IsArray() && index < impl_->elements.size() ? &impl_->elements[index] : nullptr;
}

bool JsonNode::Append(const JsonNode& value) {
  if (!impl_ || !value || value.Contains(impl_)) return false;
  if (impl_->kind != Impl::Kind::Array) impl_->Become(Impl::Kind::Array);
  impl_->elements.push_back(value);
  return true;
}

}  // namespace zarn::io
