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
// ToJson before writing.
//
// Threads: a tree may be built on one thread and handed to another (a push
// parsed on the receiving thread and handled on the main thread); handles to
// one node may be copied and dropped on several threads at once, as
// shared_ptr's may. Reading and changing a tree is for one thread at a time.
//
// A node may appear in more than one place (both see its changes), but never
// inside itself: Set and Append refuse a value that contains the target node.
// Setting a member to the node it already holds (a node read, changed and
// written back) costs nothing, and large objects find members through an index,
// so reading by key stays cheap however many members an object has.
#include "platform/io/JsonFwd.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::io {

class JsonTape;

class JsonNode {
  struct Arena;

public:
  JsonNode();                                 // a new null node
  JsonNode(const JsonNode& other) noexcept : impl_(other.impl_) {
    if (impl_) Retain(impl_);
  }
  JsonNode(JsonNode&& other) noexcept : impl_(other.impl_) { other.impl_ = nullptr; }
  JsonNode& operator=(const JsonNode& other) noexcept {
    JsonNode(other).Swap(*this);
    return *this;
  }
  JsonNode& operator=(JsonNode&& other) noexcept {
    JsonNode(std::move(other)).Swap(*this);
    return *this;
  }
  ~JsonNode() {
    if (impl_) Release(impl_);
  }
  [[nodiscard]] static JsonNode FromJson(const Json& value);
  // A new scalar node holding value (a string, number, boolean or null).
  [[nodiscard]] static JsonNode Scalar(Json&& value);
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
  // A text parsed from a document is kept in the node in a form of its own
  // and read by AsString as it is; asked for here, the node holds it as a
  // Json value from then on (the same text, read on the tree's one thread).
  [[nodiscard]] const Json& ScalarValue() const;
  // Makes this node an empty object or array, or null, in place.
  void Clear();
  [[nodiscard]] bool SameNode(const JsonNode& other) const noexcept { return impl_ == other.impl_; }

  // Objects. Get gives an empty handle (false in a test) when this is not an
  // object or has no such member. Set turns a non-object into an object, keeps
  // an existing member's place and appends a new one.
  [[nodiscard]] JsonNode Get(std::string_view key) const;
  // The member's handle itself, without a copy: null when Get would give the
  // empty handle. Valid until this object's members change.
  [[nodiscard]] const JsonNode* Member(std::string_view key) const;
  bool Set(std::string_view key, const JsonNode& value);
  bool Remove(std::string_view key);
  [[nodiscard]] std::vector<std::string> Keys() const;

  // Arrays. At gives an empty handle out of range; Append turns a non-array
  // into an array.
  [[nodiscard]] std::size_t Size() const noexcept;  // members or elements; 0 for scalars
  [[nodiscard]] JsonNode At(std::size_t index) const;
  // The element's handle itself, without a copy: null when At would give the
  // empty handle. Valid until this array's elements change.
  [[nodiscard]] const JsonNode* Element(std::size_t index) const;
  bool Append(const JsonNode& value);

  // The blocks that the nodes of one parsed document are made in: a large
  // reply's hundred thousand nodes then cost one bump of a pointer each, and
  // the blocks go back to the heap together, on whichever thread drops the
  // last of those nodes. Only the parsing thread makes nodes in them, and
  // only while it holds this; the nodes may outlive it. A small document (a
  // push) takes its nodes from the free lists, as other nodes do.
  class Blocks {
  public:
    // textBytes, the length of the document's text, sizes the first chunk.
    explicit Blocks(std::size_t textBytes) noexcept : textBytes_(textBytes) {}
    ~Blocks();
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;

  private:
    friend class JsonNode;
    std::size_t textBytes_;
    Arena* arena_ = nullptr;
  };
  // The document on a parsed tape as a tree of new nodes, made in blocks (or
  // on the heap in sanitizer builds, whose checks should see each node).
  // Built here, beside the node's internals, so that making a node, filling
  // it and placing it in its parent cost no calls and no counting. Nothing
  // when the document nests deeper than kMaxJsonDepth.
  [[nodiscard]] static std::optional<JsonNode> FromTape(const JsonTape& tape, Blocks& blocks);

  // For parsers building a new tree: makes room for count members or
  // elements, and appends one made just now and held nowhere else, without
  // the cycle check or a search for the key. A parser that may have added a
  // key twice calls MergeRepeatedMembers once the object is complete: a
  // repeated key keeps its first place and takes its last value.
  // ParsedScalar is the value of a new null node, to be read into in place.
  void ReserveParsed(std::size_t count);
  [[nodiscard]] Json& ParsedScalar() noexcept;
  // The handles returned stay where they are while no more is added than
  // ReserveParsed made room for.
  JsonNode& AddParsedMember(std::string_view key, JsonNode value);
  JsonNode& AddParsedElement(JsonNode value);
  void MergeRepeatedMembers();

  // Replaces this node's content in place (every holder of the node sees it).
  void Assign(const Json& value);

  // False for the empty handle that Get and At give for a missing node.
  explicit operator bool() const noexcept { return impl_ != nullptr; }

private:
  struct Impl;
  struct MemberIndex;
  // Takes over one count of impl (none for null).
  explicit JsonNode(Impl* impl) noexcept : impl_(impl) {}
  void Swap(JsonNode& other) noexcept {
    Impl* held = impl_;
    impl_ = other.impl_;
    other.impl_ = held;
  }
  // A new null node, in blocks when the document is large.
  static Impl* NewImpl(Blocks& blocks);
  // Builds the value at tape index at into node (a new null node) and
  // returns the index after it.
  static std::size_t Build(Impl* node, const JsonTape& tape, std::size_t at, int depth, Blocks& blocks);
  static void MergeRepeated(Impl* object);  // see MergeRepeatedMembers
  static void Retain(Impl* impl) noexcept;
  static void Release(Impl* impl) noexcept;
  static void Free(Impl* impl) noexcept;           // impl held by its caller alone
  static void DropChild(JsonNode& child) noexcept;  // releases and empties a child's handle
  [[nodiscard]] bool Contains(const Impl* node) const;
  // The scalar held as a Json value: null for a text kept in the node's own
  // form, and for what ScalarValue gives null.
  [[nodiscard]] const Json& NonText() const noexcept;
  // Counted by hand rather than through shared_ptr: a parsed tree makes and
  // drops thousands of nodes, and one free-list block without a control
  // block's two calls per node halves what that costs.
  Impl* impl_;
};

}  // namespace zarn::io
