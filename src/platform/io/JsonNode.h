#pragma once
// A JSON tree whose nodes keep their identity, for code that shares nodes by
// reference (the player data store, read-change-write-back merges).
//
// A JsonNode is a handle to one node; copies of the handle are the same node.
// A node taken from a tree and changed changes the tree, and the handle stays
// valid whatever is added to or removed from the objects around it, which a
// reference into an ordered_json object does not (its members live in a
// vector that moves when it grows). Objects keep their members in the order in
// which they were first set. Convert at the edges: FromJson after parsing,
// ToJson before writing. Main thread only; no locking.
//
// A node may appear in more than one place (both see its changes), but never
// inside itself: Set and Append refuse a value that contains the target node.
// Setting a member to the node it already holds (a node read, changed and
// written back) costs nothing, and large objects find members through an index,
// so reading by key stays cheap however many members an object has.
#include "platform/io/JsonFwd.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::io {

class JsonNode {
public:
  JsonNode();                                 // a new null node
  [[nodiscard]] static JsonNode FromJson(const Json& value);
  [[nodiscard]] static JsonNode Object();     // a new empty object
  [[nodiscard]] static JsonNode Array();      // a new empty array
  [[nodiscard]] static JsonNode Missing() noexcept { return JsonNode(nullptr); }  // the empty handle
  [[nodiscard]] Json ToJson() const;

  [[nodiscard]] bool IsNull() const noexcept;
  [[nodiscard]] bool IsObject() const noexcept;
  [[nodiscard]] bool IsArray() const noexcept;

  // Scalars, read without copying the tree: the value as T when the node is a
  // scalar of T's own kind (the typed reads of Json.h), else nothing.
  [[nodiscard]] std::optional<std::int64_t> AsInt64() const;
  [[nodiscard]] std::optional<int> AsInt() const;
  [[nodiscard]] std::optional<double> AsDouble() const;
  [[nodiscard]] std::optional<bool> AsBool() const;
  [[nodiscard]] std::optional<std::string> AsString() const;
  // The scalar value itself; null for objects, arrays and the empty handle.
  [[nodiscard]] const Json& Scalar() const noexcept;
  // Makes this node an empty object or array, or null, in place.
  void Clear();
  [[nodiscard]] bool SameNode(const JsonNode& other) const noexcept { return impl_ == other.impl_; }

  // Objects. Get gives an empty handle (false in a test) when this is not an
  // object or has no such member. Set turns a non-object into an object, keeps
  // an existing member's place and appends a new one.
  [[nodiscard]] JsonNode Get(std::string_view key) const;
  bool Set(std::string_view key, const JsonNode& value);
  bool Remove(std::string_view key);
  [[nodiscard]] std::vector<std::string> Keys() const;

  // Arrays. At gives an empty handle out of range; Append turns a non-array
  // into an array.
  [[nodiscard]] std::size_t Size() const noexcept;  // members or elements; 0 for scalars
  [[nodiscard]] JsonNode At(std::size_t index) const;
  bool Append(const JsonNode& value);

  // Replaces this node's content in place (every holder of the node sees it).
  void Assign(const Json& value);

  // False for the empty handle that Get and At give for a missing node.
  explicit operator bool() const noexcept { return impl_ != nullptr; }

private:
  struct Impl;
  struct MemberIndex;
  explicit JsonNode(std::shared_ptr<Impl> impl) noexcept : impl_(std::move(impl)) {}
  [[nodiscard]] bool Contains(const Impl* node) const;
  std::shared_ptr<Impl> impl_;
};

}  // namespace zarn::io
