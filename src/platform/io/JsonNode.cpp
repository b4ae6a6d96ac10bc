#include "platform/io/JsonNode.h"

#include "platform/io/Json.h"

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

// A node is a scalar (held as a Json value), an object or an array of child
// handles. Only one of the three is in use, chosen by kind. Nodes and their
// lists come from the JSON values' per-thread free lists: a parsed push or
// reply makes and drops many of them at once.
struct JsonNode::Impl {
  using Member = std::pair<std::string, JsonNode>;
  Impl() = default;
  Impl(const Impl&) = delete;
  // The content only: the count stays with the node.
  Impl& operator=(Impl&& other) noexcept {
    kind = other.kind;
    scalar = std::move(other.scalar);
    members = std::move(other.members);
    elements = std::move(other.elements);
    index = std::move(other.index);
    return *this;
  }

  std::atomic<std::uint32_t> holders{1};
  enum class Kind { Scalar, Object, Array } kind = Kind::Scalar;
  Json scalar;                                              // Kind::Scalar
  std::vector<Member, JsonAllocator<Member>> members;      // Kind::Object
  std::vector<JsonNode, JsonAllocator<JsonNode>> elements;  // Kind::Array
  std::unique_ptr<MemberIndex> index;                       // large objects; built on first look-up

  void Clear() {
    scalar = nullptr;
    members.clear();
    elements.clear();
    index.reset();
  }

  // The position of member `key`, or members.size() when there is none.
  [[nodiscard]] std::size_t Find(std::string_view key) {
    if (members.size() > kIndexedObject) {
      if (!index) {
        index = std::make_unique<MemberIndex>();
        index->positions.reserve(members.size() * 2);
        for (std::size_t i = 0; i < members.size(); ++i) index->positions.emplace(members[i].first, i);
      }
      const auto it = index->positions.find(key);
      return it == index->positions.end() ? members.size() : it->second;
    }
    for (std::size_t i = 0; i < members.size(); ++i)
      if (members[i].first == key) return i;
    return members.size();
  }
  void AddMember(std::string_view key, const JsonNode& value) {
    members.emplace_back(std::string(key), value);
    if (index) index->positions.emplace(members.back().first, members.size() - 1);
  }
};

JsonNode::JsonNode() : impl_(new (json_blocks::Take(sizeof(Impl))) Impl) {}

void JsonNode::Retain(Impl* impl) noexcept { impl->holders.fetch_add(1, std::memory_order_relaxed); }

void JsonNode::Release(Impl* impl) noexcept {
  // The only holder frees the node without a locked step: no other thread
  // can make a new handle to it then.
  if (impl->holders.load(std::memory_order_acquire) != 1 && impl->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  impl->~Impl();
  json_blocks::Give(impl, sizeof(Impl));
}

JsonNode JsonNode::Object() {
  JsonNode node;
  node.impl_->kind = Impl::Kind::Object;
  return node;
}

JsonNode JsonNode::Array() {
  JsonNode node;
  node.impl_->kind = Impl::Kind::Array;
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
    fresh.kind = Impl::Kind::Object;
    fresh.members.reserve(value.size());
    for (const auto& [key, member] : value.items()) fresh.members.emplace_back(key, FromJson(member));
  } else if (value.is_array()) {
    fresh.kind = Impl::Kind::Array;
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
      for (const auto& [key, member] : impl_->members) out[key] = member.ToJson();
      return out;
    }
    case Impl::Kind::Array: {
      Json out = Json::array();
      for (const auto& element : impl_->elements) out.push_back(element.ToJson());
      return out;
    }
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

std::optional<std::int64_t> JsonNode::AsInt64() const { return JsonAs<std::int64_t>(ScalarValue()); }
std::optional<int> JsonNode::AsInt() const { return JsonAs<int>(ScalarValue()); }
std::optional<double> JsonNode::AsDouble() const { return JsonAs<double>(ScalarValue()); }
std::optional<bool> JsonNode::AsBool() const { return JsonAs<bool>(ScalarValue()); }
std::optional<std::string> JsonNode::AsString() const { return JsonAs<std::string>(ScalarValue()); }

const Json& JsonNode::ScalarValue() const noexcept {
  static const Json kNull;
  return impl_ && impl_->kind == Impl::Kind::Scalar ? impl_->scalar : kNull;
}

void JsonNode::Clear() {
  if (!impl_) return;
  const Impl::Kind kind = impl_->kind;
  impl_->Clear();
  impl_->kind = kind;
}

bool JsonNode::Contains(const Impl* node) const {
  if (!impl_) return false;
  if (impl_ == node) return true;
  for (const auto& [name, member] : impl_->members)
    if (member.Contains(node)) return true;
  for (const auto& element : impl_->elements)
    if (element.Contains(node)) return true;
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
  if (impl_->kind != Impl::Kind::Object) {
    impl_->Clear();
    impl_->kind = Impl::Kind::Object;
  }
  impl_->AddMember(key, value);
  return true;
}

Json& JsonNode::ParsedScalar() noexcept { return impl_->scalar; }

void JsonNode::ReserveParsed(std::size_t count) {
  if (IsObject()) impl_->members.reserve(count);
  else if (IsArray()) impl_->elements.reserve(count);
}

JsonNode& JsonNode::AddParsedMember(std::string_view key, JsonNode value) {
  if (impl_->kind != Impl::Kind::Object) {
    impl_->Clear();
    impl_->kind = Impl::Kind::Object;
  }
  impl_->index.reset();  // positions are indexed again on the next look-up
  return impl_->members.emplace_back(std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(std::move(value))).second;
}

JsonNode& JsonNode::AddParsedElement(JsonNode value) {
  if (impl_->kind != Impl::Kind::Array) {
    impl_->Clear();
    impl_->kind = Impl::Kind::Array;
  }
  return impl_->elements.emplace_back(std::move(value));
}

void JsonNode::MergeRepeatedMembers() {
  if (!IsObject()) return;
  auto& members = impl_->members;
  std::unordered_map<std::string_view, std::size_t> firstAt;  // key -> its place in the merged list
  firstAt.reserve(members.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const auto [it, fresh] = firstAt.emplace(members[i].first, kept);
    if (!fresh) {
      members[it->second].second = std::move(members[i].second);
      continue;
    }
    if (kept != i) {
      // Moved down: the key text moves with its member, so the map's view
      // is pointed at the member's new place.
      members[kept] = std::move(members[i]);
      firstAt.erase(it);
      firstAt.emplace(members[kept].first, kept);
    }
    ++kept;
  }
  members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
  impl_->index.reset();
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
    for (const auto& member : impl_->members) keys.push_back(member.first);
  return keys;
}

std::size_t JsonNode::Size() const noexcept {
  if (IsObject()) return impl_->members.size();
  if (IsArray()) return impl_->elements.size();
  return 0;
}

JsonNode JsonNode::At(std::size_t index) const {
  if (!IsArray() || index >= impl_->elements.size()) return JsonNode(nullptr);
  return impl_->elements[index];
}

bool JsonNode::Append(const JsonNode& value) {
  if (!impl_ || !value || value.Contains(impl_)) return false;
  if (impl_->kind != Impl::Kind::Array) {
    impl_->Clear();
    impl_->kind = Impl::Kind::Array;
  }
  impl_->elements.push_back(value);
  return true;
}

}  // namespace zarn::io
