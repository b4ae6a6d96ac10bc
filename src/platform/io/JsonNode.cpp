#include "platform/io/JsonNode.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace zarn::io {

// A node is a scalar (held as a Json value), an object or an array of child
// handles. Only one of the three is in use, chosen by kind.
struct JsonNode::Impl {
  enum class Kind { Scalar, Object, Array } kind = Kind::Scalar;
  Json scalar;                                              // Kind::Scalar
  std::vector<std::pair<std::string, JsonNode>> members;    // Kind::Object
  std::vector<JsonNode> elements;                           // Kind::Array

  void Clear() {
    scalar = nullptr;
    members.clear();
    elements.clear();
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
  for (const auto& [name, member] : impl_->members)
    if (name == key) return member;
  return JsonNode(nullptr);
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
  if (!impl_ || !value || value.Contains(impl_.get())) return false;
  if (impl_->kind != Impl::Kind::Object) {
    impl_->Clear();
    impl_->kind = Impl::Kind::Object;
  }
  for (auto& [name, member] : impl_->members) {
    if (name == key) {
      member = value;
      return true;
    }
  }
  impl_->members.emplace_back(std::string(key), value);
  return true;
}

bool JsonNode::Remove(std::string_view key) {
  if (!IsObject()) return false;
  auto& members = impl_->members;
  auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == key; });
  if (it == members.end()) return false;
  members.erase(it);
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
