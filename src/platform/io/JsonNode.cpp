#include "platform/io/JsonNode.h"

#include "platform/io/Json.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

namespace zarn::io {
namespace {

// Objects with more members than this find them through an index.
constexpr std::size_t kIndexedObject = 8;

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
// handles. Only one of the three is in use, chosen by kind.
struct JsonNode::Impl {
  enum class Kind { Scalar, Object, Array } kind = Kind::Scalar;
  Json scalar;                                              // Kind::Scalar
  std::vector<std::pair<std::string, JsonNode>> members;    // Kind::Object
  std::vector<JsonNode> elements;                           // Kind::Array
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

JsonNode::JsonNode() : impl_(std::make_shared<Impl>()) {}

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
  if (!IsObject()) return JsonNode(nullptr);
  const std::size_t at = impl_->Find(key);
  return at < impl_->members.size() ? impl_->members[at].second : JsonNode(nullptr);
}

std::optional<std::int64_t> JsonNode::AsInt64() const { return JsonAs<std::int64_t>(Scalar()); }
std::optional<int> JsonNode::AsInt() const { return JsonAs<int>(Scalar()); }
std::optional<double> JsonNode::AsDouble() const { return JsonAs<double>(Scalar()); }
std::optional<bool> JsonNode::AsBool() const { return JsonAs<bool>(Scalar()); }
std::optional<std::string> JsonNode::AsString() const { return JsonAs<std::string>(Scalar()); }

const Json& JsonNode::Scalar() const noexcept {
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
  if (impl_.get() == node) return true;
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
      if (value.Contains(impl_.get())) return false;
      member = value;
      return true;
    }
  }
  if (value.Contains(impl_.get())) return false;
  if (impl_->kind != Impl::Kind::Object) {
    impl_->Clear();
    impl_->kind = Impl::Kind::Object;
  }
  impl_->AddMember(key, value);
  return true;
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
  if (!impl_ || !value || value.Contains(impl_.get())) return false;
  if (impl_->kind != Impl::Kind::Array) {
    impl_->Clear();
    impl_->kind = Impl::Kind::Array;
  }
  impl_->elements.push_back(value);
  return true;
}

}  // namespace zarn::io
