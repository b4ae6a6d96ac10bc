#include "net/pomelo/PomeloProtobuf.h"

#include "platform/engine/Log.h"
#include "platform/io/JsonPlace.h"

#include <fmt/core.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ZarnGamePlay::pomelo {

using zarn::io::ByteView;
using zarn::io::Bytes;
using zarn::io::Error;
using zarn::io::Json;
using zarn::io::JsonNode;
using zarn::io::Result;
using zarn::io::Status;

namespace {

constexpr int kMaxNesting = zarn::io::kMaxJsonDepth;

enum class Kind : std::uint8_t { UInt32, SInt32, Float, Double, String, Message, Unsupported };
enum class Option : std::uint8_t { Required, Optional, Repeated };

Kind KindOf(std::string_view type) {
  if (type == "uInt32") return Kind::UInt32;
  if (type == "int32" || type == "sInt32") return Kind::SInt32;
  if (type == "float") return Kind::Float;
  if (type == "double") return Kind::Double;
  if (type == "string") return Kind::String;
  if (type == "uInt64" || type == "sInt64") return Kind::Unsupported;
  return Kind::Message;
}

std::uint8_t WireType(Kind kind) {
  switch (kind) {
    case Kind::UInt32:
    case Kind::SInt32: return 0;
    case Kind::Double: return 1;
    case Kind::Float: return 5;
    default: return 2;
  }
}

bool IsNumber(Kind kind) { return kind == Kind::UInt32 || kind == Kind::SInt32 || kind == Kind::Float || kind == Kind::Double; }

std::optional<Option> OptionOf(std::string_view option) {
  if (option == "required") return Option::Required;
  if (option == "optional") return Option::Optional;
  if (option == "repeated") return Option::Repeated;
  return std::nullopt;
}

}  // namespace

struct ProtoField {
  // What the decoder reads for each key first, together.
  Kind kind = Kind::Message;
  Option option = Option::Optional;
  std::uint32_t index = 0;                // its place in the message's fields
  const ProtoMessage* message = nullptr;  // Kind::Message, once resolved
  std::string name;
  std::uint32_t tag = 0;
  std::string typeName;
};

struct ProtoMessage {
  std::vector<ProtoField> fields;
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> byName;
  std::unordered_map<std::uint32_t, std::size_t> byTag;
  std::unordered_map<std::string, std::unique_ptr<ProtoMessage>> nested;
  // What the decoder needs of each one-byte key (tags below 16 with their own
  // wire type), held in the table itself so that most keys are read in one
  // step; field is null for keys the schema does not know.
  struct Key {
    const ProtoField* field = nullptr;
    Kind kind = Kind::Unsupported;
    Option option = Option::Optional;
    std::uint32_t index = 0;
  };
  std::vector<Key> byKey;
  std::vector<Key> keys;  // the same for every field, by its index

  // A second field with a tag already taken is skipped, as the servers do.
  void Add(ProtoField field) {
    if (byTag.count(field.tag) || byName.find(field.name) != byName.end()) return;
    field.index = static_cast<std::uint32_t>(fields.size());
    byTag.emplace(field.tag, fields.size());
    byName.emplace(field.name, fields.size());
    fields.push_back(std::move(field));
  }
  [[nodiscard]] const ProtoField* Field(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : &fields[it->second];
  }
  [[nodiscard]] const ProtoField* Field(std::uint32_t tag) const {
    auto it = byTag.find(tag);
    return it == byTag.end() ? nullptr : &fields[it->second];
  }
  // Once the fields are complete (and no longer move).
  void IndexKeys() {
    byKey.clear();
    keys.clear();
    for (const auto& field : fields) {
      keys.push_back({&field, field.kind, field.option, field.index});
      const std::uint32_t key = field.tag << 3 | WireType(field.kind);
      if (key >= 0x80) continue;
      if (key >= byKey.size()) byKey.resize(key + 1);
      byKey[key] = keys.back();
    }
  }
};
namespace {

// ---- Schemas -----------------------------------------------------------

std::unique_ptr<ProtoMessage> ParseSchema(const Json& schema, int depth);

bool IsParsedForm(const Json& schema) {
  for (const auto& [key, value] : schema.items())
    if (key == "__messages" || key == "__tags" || (value.is_object() && value.contains("option"))) return true;
  return false;
}

void ParseSourceEntry(ProtoMessage& message, const std::string& key, const Json& value, int depth) {
  std::vector<std::string_view> words;
  std::string_view rest = key;
  while (!rest.empty()) {
    auto space = rest.find(' ');
    words.push_back(rest.substr(0, space));
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  if (words.size() == 2 && words[0] == "message" && value.is_object()) {
    if (auto nested = ParseSchema(value, depth + 1)) message.nested[std::string(words[1])] = std::move(nested);
    return;
  }
  auto option = words.size() == 3 ? OptionOf(words[0]) : std::nullopt;
  auto tag = zarn::io::JsonAs<std::int64_t>(value);
  if (!option || !tag || *tag <= 0 || *tag > (1 << 29)) return;
  message.Add({KindOf(words[1]), *option, 0, nullptr, std::string(words[2]), static_cast<std::uint32_t>(*tag), std::string(words[1])});
}

void ParseParsedEntry(ProtoMessage& message, const std::string& key, const Json& value, int depth) {
  if (key == "__tags") return;
  if (key == "__messages") {
    if (!value.is_object()) return;
    for (const auto& [name, nested] : value.items())
      if (nested.is_object())
        if (auto parsed = ParseSchema(nested, depth + 1)) message.nested[name] = std::move(parsed);
    return;
  }
  auto option = zarn::io::JsonMemberAs<std::string>(value, "option");
  auto type = zarn::io::JsonMemberAs<std::string>(value, "type");
  auto tag = zarn::io::JsonMemberAs<std::int64_t>(value, "tag");
  auto parsedOption = option ? OptionOf(*option) : std::nullopt;
  if (!parsedOption || !type || !tag || *tag <= 0 || *tag > (1 << 29)) return;
  message.Add({KindOf(*type), *parsedOption, 0, nullptr, key, static_cast<std::uint32_t>(*tag), *type});
}

std::unique_ptr<ProtoMessage> ParseSchema(const Json& schema, int depth) {
  if (!schema.is_object() || depth >= kMaxNesting) return nullptr;
  auto message = std::make_unique<ProtoMessage>();
  const bool parsed = IsParsedForm(schema);
  for (const auto& [key, value] : schema.items()) {
    if (parsed) ParseParsedEntry(*message, key, value, depth);
    else ParseSourceEntry(*message, key, value, depth);
  }
  return message;
}

template <class Routes>
void Resolve(ProtoMessage& message, const Routes& routes, int depth) {
  if (depth >= kMaxNesting) return;
  message.IndexKeys();
  for (auto& field : message.fields) {
    if (field.kind != Kind::Message) continue;
    if (auto it = message.nested.find(field.typeName); it != message.nested.end()) field.message = it->second.get();
    else if (auto top = routes.find("message " + field.typeName); top != routes.end()) field.message = top->second.get();
  }
  for (auto& [name, nested] : message.nested) Resolve(*nested, routes, depth + 1);
}

// ---- Encoding ------------------------------------------------------------

void PutVarint(Bytes& out, std::uint64_t value) {
  do {
    std::uint8_t group = value & 0x7F;
    value >>= 7;
    out.push_back(value ? group | 0x80 : group);
  } while (value);
}

template <class T>
void PutLittleEndian(Bytes& out, T value) {
  std::uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if constexpr (std::endian::native == std::endian::big)
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

// A JSON number as a whole number, cut toward zero as the servers' codec does.
std::optional<std::int64_t> WholeNumber(const Json& value) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
      return static_cast<std::int64_t>(u);
    }
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    double d = std::trunc(value.get<double>());
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

Status Wrong(const ProtoField& field, const char* what) {
  return Error{fmt::format("protobuf field \"{}\": {}", field.name, what), {}};
}

Status EncodeMessage(const ProtoMessage& message, const Json& value, Bytes& out, int depth);

Status EncodeValue(const ProtoField& field, const Json& value, Bytes& out, int depth) {
  switch (field.kind) {
    case Kind::UInt32: {
      auto n = WholeNumber(value);
      if (!n || *n < 0) return Wrong(field, "not a non-negative number");
      PutVarint(out, static_cast<std::uint64_t>(*n));
      return {};
    }
    case Kind::SInt32: {
      auto n = WholeNumber(value);
      if (!n) return Wrong(field, "not a number");
      PutVarint(out, (static_cast<std::uint64_t>(*n) << 1) ^ static_cast<std::uint64_t>(*n >> 63));
      return {};
    }
    case Kind::Float:
      if (!value.is_number()) return Wrong(field, "not a number");
      PutLittleEndian(out, static_cast<float>(value.get<double>()));
      return {};
    case Kind::Double:
      if (!value.is_number()) return Wrong(field, "not a number");
      PutLittleEndian(out, value.get<double>());
      return {};
    case Kind::String: {
      if (!value.is_string()) return Wrong(field, "not a string");
      const auto& text = value.get_ref<const std::string&>();
      PutVarint(out, text.size());
      out.insert(out.end(), text.begin(), text.end());
      return {};
    }
    case Kind::Message: {
      if (!field.message) return Wrong(field, "its message type is not in the schemas");
      // Written in place after a one-byte length, which is widened afterwards
      // in the rare case that the message is 128 bytes or longer.
      const std::size_t lengthAt = out.size();
      out.push_back(0);
      if (auto status = EncodeMessage(*field.message, value, out, depth + 1); !status) return status;
      const std::size_t length = out.size() - lengthAt - 1;
      if (length < 0x80) {
        out[lengthAt] = static_cast<std::uint8_t>(length);
        return {};
      }
      Bytes prefix;
      PutVarint(prefix, length);
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(lengthAt) + 1, prefix.begin() + 1, prefix.end());
      std::copy(prefix.begin(), prefix.end(), out.begin() + static_cast<std::ptrdiff_t>(lengthAt));
      return {};
    }
    case Kind::Unsupported: break;
  }
  return Wrong(field, "64-bit types cannot be encoded");
}

Status EncodeMessage(const ProtoMessage& message, const Json& value, Bytes& out, int depth) {
  if (depth >= kMaxNesting) return Error{"protobuf message nested too deep", {}};
  if (!value.is_object()) return Error{"protobuf message is not a JSON object", {}};
  for (const auto& field : message.fields)
    if (field.option == Option::Required && !value.contains(field.name)) return Wrong(field, "required but missing");
  for (const auto& [name, member] : value.items()) {
    const ProtoField* field = message.Field(name);
    if (!field) continue;  // members the schema does not name are not sent
    const std::uint64_t key = (std::uint64_t{field->tag} << 3) | WireType(field->kind);
    if (field->option != Option::Repeated) {
      PutVarint(out, key);
      if (auto status = EncodeValue(*field, member, out, depth); !status) return status;
      continue;
    }
    if (!member.is_array()) return Wrong(*field, "repeated but not an array");
    if (member.empty()) continue;
    if (IsNumber(field->kind)) {
      PutVarint(out, key);
      PutVarint(out, member.size());
      for (const auto& element : member)
        if (auto status = EncodeValue(*field, element, out, depth); !status) return status;
    } else {
      for (const auto& element : member) {
        PutVarint(out, key);
        if (auto status = EncodeValue(*field, element, out, depth); !status) return status;
      }
    }
  }
  return {};
}

// ---- Decoding ------------------------------------------------------------

class Reader {
public:
  explicit Reader(ByteView bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  [[nodiscard]] bool AtEnd() const noexcept { return at_ == end_; }
  [[nodiscard]] std::size_t Left() const noexcept { return static_cast<std::size_t>(end_ - at_); }

  // At most ten bytes, and the tenth holds only the 64th bit: a longer
  // varint, or one with bits past 64, is malformed rather than cut short.
  bool Varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ == end_) return false;
      const std::uint8_t b = *at_++;
      value |= std::uint64_t{b & 0x7Fu} << shift;
      if (b < 0x80) return shift < 63 || b <= 1;
    }
    return false;
  }
  template <class T>
  bool LittleEndian(T& value) {
    if (Left() < sizeof(T)) return false;
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, at_, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
      for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool Span(std::uint64_t length, ByteView& out) {
    if (length > Left()) return false;
    out = ByteView(at_, static_cast<std::size_t>(length));
    at_ += length;
    return true;
  }

private:
  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

// How a decoded message is built: as the client's JSON value (ValueTree) or
// straight into the player data store's nodes (NodeTree). Each gives the
// places a value is constructed in: a new member of a message, the next
// element of a repeated field, or over a singular field that comes again
// (whose last value counts); NewObject makes the value an empty message there.
struct ValueTree {
  using Object = Json::object_t;
  using Array = Json::array_t;
  using Value = Json;

  struct IntoMember {
    Object& members;
    const std::string& name;
    Json*& made;
    template <class... Args>
    Json& operator()(Args&&... args) const {
      made = &members.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple(std::forward<Args>(args)...)).second;
      return *made;
    }
    // Json::value_t::object, not Json::object(), which goes through an initializer list
    Object& NewObject() const { return (*this)(Json::value_t::object).template get_ref<Object&>(); }
  };
  struct IntoElements : zarn::io::IntoElements {
    Object& NewObject() const { return (*this)(Json::value_t::object).template get_ref<Object&>(); }
  };
  struct Over : zarn::io::Over {
    Object& NewObject() const { return (*this)(Json::value_t::object).template get_ref<Object&>(); }
  };

  static void Reserve(Object& members, std::size_t count) { members.reserve(count); }
  static Json* Find(Object& members, const std::string& name) {
    auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
    return it == members.end() ? nullptr : &it->second;
  }
  // The elements of a repeated field's member, made an empty array when it
  // is missing. A member found is this field's own array: fields have
  // names of their own.
  static Array& ArrayOf(Object& members, const std::string& name, Json*& member) {
    if (!member) IntoMember{members, name, member}(Json::value_t::array);
    return member->get_ref<Array&>();
  }
  static void ReserveElements(Array& elements, std::size_t count) { elements.reserve(count); }
};

struct NodeTree {
  using Object = JsonNode;
  using Array = JsonNode;
  using Value = JsonNode;

  // Built over the new node's null, which owns nothing to be destroyed first.
  template <class... Args>
  static JsonNode Scalar(Args&&... args) {
    JsonNode node;
    new (&node.ParsedScalar()) Json(std::forward<Args>(args)...);
    return node;
  }
  struct IntoMember {
    JsonNode& object;
    const std::string& name;
    JsonNode*& made;
    template <class... Args>
    void operator()(Args&&... args) const {
      made = &object.AddParsedMember(name, Scalar(std::forward<Args>(args)...));
    }
    JsonNode& NewObject() const { return *(made = &object.AddParsedMember(name, JsonNode::Object())); }
  };
  struct IntoElements {
    JsonNode& elements;
    template <class... Args>
    void operator()(Args&&... args) const {
      elements.AddParsedElement(Scalar(std::forward<Args>(args)...));
    }
    JsonNode& NewObject() const { return elements.AddParsedElement(JsonNode::Object()); }
  };
  struct Over {
    JsonNode& target;
    template <class... Args>
    void operator()(Args&&... args) const {
      target = Scalar(std::forward<Args>(args)...);
    }
    JsonNode& NewObject() const { return target = JsonNode::Object(); }
  };

  static void Reserve(JsonNode& object, std::size_t count) { object.ReserveParsed(count); }
  // A member's own handle, which the decoder replaces in place.
  static JsonNode* Find(JsonNode& object, const std::string& name) { return const_cast<JsonNode*>(object.Member(name)); }
  static JsonNode& ArrayOf(JsonNode& object, const std::string& name, JsonNode*& member) {
    if (!member) member = &object.AddParsedMember(name, JsonNode::Array());
    return *member;
  }
  static void ReserveElements(JsonNode& elements, std::size_t count) { elements.ReserveParsed(count); }
};

// Decodes straight into the tree. Each step returns false on the first
// fault and leaves its reason in error, so that the many values of a message
// carry no status of their own.
template <class Tree>
class Decoder {
public:
  // Fills members, an empty message, from bytes.
  bool Message(const ProtoMessage& message, ByteView bytes, typename Tree::Object& members, int depth);
  std::string error;

private:
  using Key = ProtoMessage::Key;
  template <class Put>
  bool Value(const Key& field, Reader& in, const Put& put, int depth);
  // count numbers of a number field, one after another.
  template <class Put>
  bool Numbers(const Key& field, Reader& in, std::uint64_t count, const Put& put);
  bool Fail(const Key& field, const char* what) {
    error = fmt::format("protobuf field \"{}\": {}", field.field->name, what);
    return false;
  }
  bool Truncated(const Key& field) { return Fail(field, "truncated value"); }
  // The field of a key not in the one-byte table, or null with the reason.
  const Key* Unlisted(const ProtoMessage& message, std::uint64_t key);
};

template <class Tree>
const ProtoMessage::Key* Decoder<Tree>::Unlisted(const ProtoMessage& message, std::uint64_t key) {
  const ProtoField* field = key >> 3 <= 0xFFFFFFFFu ? message.Field(static_cast<std::uint32_t>(key >> 3)) : nullptr;
  if (!field) {
    error = fmt::format("protobuf tag {} is not in the schema", key >> 3);
    return nullptr;
  }
  // The schema's wire type, which the servers always write: another is not
  // this field's value, and reading it as one would give a wrong value.
  if ((key & 7) != WireType(field->kind)) {
    error = fmt::format("protobuf field \"{}\": wire type {} where {} was expected", field->name, key & 7, WireType(field->kind));
    return nullptr;
  }
  return &message.keys[field->index];
}

template <class Tree>
template <class Put>
bool Decoder<Tree>::Numbers(const Key& field, Reader& in, std::uint64_t count, const Put& put) {
  switch (field.kind) {
    case Kind::UInt32:
      for (; count; --count) {
        std::uint64_t n;
        if (!in.Varint(n)) return Truncated(field);
        put(n);
      }
      return true;
    case Kind::SInt32:
      for (; count; --count) {
        std::uint64_t n;
        if (!in.Varint(n)) return Truncated(field);
        const auto value = static_cast<std::int64_t>(n >> 1) ^ -static_cast<std::int64_t>(n & 1);
        if (value >= 0) put(static_cast<std::uint64_t>(value));
        else put(value);
      }
      return true;
    case Kind::Float:
      for (; count; --count) {
        float f;
        if (!in.LittleEndian(f)) return Truncated(field);
        put(static_cast<double>(f));
      }
      return true;
    case Kind::Double:
      for (; count; --count) {
        double d;
        if (!in.LittleEndian(d)) return Truncated(field);
        put(d);
      }
      return true;
    default: break;
  }
  return Fail(field, "not a number field");
}

template <class Tree>
template <class Put>
bool Decoder<Tree>::Value(const Key& field, Reader& in, const Put& put, int depth) {
  switch (field.kind) {
    case Kind::String: {
      std::uint64_t length;
      ByteView text;
      if (!in.Varint(length) || !in.Span(length, text)) return Truncated(field);
      put(zarn::io::AsText(text));
      return true;
    }
    case Kind::Message: {
      const ProtoMessage* message = field.field->message;
      if (!message) return Fail(field, "its message type is not in the schemas");
      std::uint64_t length;
      ByteView inner;
      if (!in.Varint(length) || !in.Span(length, inner)) return Truncated(field);
      if (depth + 1 >= kMaxNesting) {
        error = "protobuf message nested too deep";
        return false;
      }
      return Message(*message, inner, put.NewObject(), depth + 1);
    }
    case Kind::Unsupported: return Fail(field, "64-bit types cannot be decoded");
    default: return Numbers(field, in, 1, put);
  }
}

template <class Tree>
bool Decoder<Tree>::Message(const ProtoMessage& message, ByteView bytes, typename Tree::Object& members, int depth) {
  using Held = typename Tree::Value;
  // One member per field at most, so the members never move once reserved and
  // the member of each of the first fields is kept by its field's index.
  Tree::Reserve(members, message.fields.size());
  constexpr std::size_t kSlots = 32;
  Held* slots[kSlots];         // read only where filled (bit set in filled)
  std::uint32_t filled = 0;
  Reader in(bytes);
  // Held here: the tree's writes could otherwise be taken to change them.
  const Key* const byKey = message.byKey.data();
  const std::size_t keyCount = message.byKey.size();
  while (!in.AtEnd()) {
    std::uint64_t key;
    if (!in.Varint(key)) {
      error = "protobuf key truncated or too long";
      return false;
    }
    // Read in place: a copy of the entry would be stored and loaded again
    // before its first use.
    const Key* known = key < keyCount ? &byKey[key] : nullptr;
    if (!known || !known->field) known = Unlisted(message, key);
    if (!known) return false;
    const Key& field = *known;
    const std::size_t index = field.index;
    const std::uint32_t bit = index < kSlots ? std::uint32_t{1} << index : 0;
    // The field's member: none yet, or where it is.
    Held* member = nullptr;
    if (bit && (filled & bit)) member = slots[index];
    else if (!bit) member = Tree::Find(members, field.field->name);
    if (field.option != Option::Repeated) {
      const bool ok = member ? Value(field, in, typename Tree::Over{*member}, depth)
                             : Value(field, in, typename Tree::IntoMember{members, field.field->name, member}, depth);
      if (!ok) return false;
    } else {
      const bool first = !member;
      auto& elements = Tree::ArrayOf(members, field.field->name, member);
      const typename Tree::IntoElements into{elements};
      if (IsNumber(field.kind)) {
        std::uint64_t count;
        if (!in.Varint(count)) return Truncated(field);
        // Every element takes at least one byte: a count past the end is a lie.
        if (count > in.Left()) return Truncated(field);
        // Sized for the first run only: later runs of the same field grow the
        // array as usual, so that many short runs stay linear.
        if (first) Tree::ReserveElements(elements, std::min<std::size_t>(count, 4096));
        if (!Numbers(field, in, count, into)) return false;
      } else {
        const std::size_t before = in.Left();
        if (!Value(field, in, into, depth)) return false;
        // Each element of a repeated string or message comes with a key of
        // its own. After the first, room is made for as many more as would
        // fit in the bytes left if they were its size (the elements of a
        // list are much alike), instead of growing the array step by step.
        if (first) {
          const std::size_t size = before - in.Left() + 1;  // the key took a byte at least
          Tree::ReserveElements(elements, 1 + std::min<std::size_t>(in.Left() / size, 4096));
        }
      }
    }
    if (bit) {
      filled |= bit;
      slots[index] = member;
    }
  }
  return true;
}

}  // namespace

ProtobufSchemas::ProtobufSchemas() = default;
ProtobufSchemas::~ProtobufSchemas() = default;
ProtobufSchemas::ProtobufSchemas(ProtobufSchemas&&) noexcept = default;
ProtobufSchemas& ProtobufSchemas::operator=(ProtobufSchemas&&) noexcept = default;

ProtobufSchemas ProtobufSchemas::FromJson(const Json& routes) {
  ProtobufSchemas schemas;
  if (!routes.is_object()) return schemas;
  for (const auto& [route, schema] : routes.items()) {
    if (auto message = ParseSchema(schema, 0)) schemas.routes_.emplace(route, std::move(message));
    else zarn::engine::Log::Warning("protobuf schema of \"{}\" is not an object; the route is sent as JSON", route);
  }
  for (auto& [route, message] : schemas.routes_) Resolve(*message, schemas.routes_, 0);
  return schemas;
}

bool ProtobufSchemas::Has(std::string_view route) const { return routes_.find(route) != routes_.end(); }

Status ProtobufSchemas::Encode(std::string_view route, const Json& message, Bytes& out) const {
  auto it = routes_.find(route);
  if (it == routes_.end()) return Error{fmt::format("no protobuf schema for \"{}\"", route), {}};
  if (auto status = EncodeMessage(*it->second, message, out, 0); !status)
    return Error{fmt::format("{}: {}", route, status.error().message), {}};
  return {};
}

Result<Json> ProtobufSchemas::Decode(std::string_view route, ByteView bytes) const {
  auto it = routes_.find(route);
  if (it == routes_.end()) return Error{fmt::format("no protobuf schema for \"{}\"", route), {}};
  Json out(Json::value_t::object);
  Decoder<ValueTree> decoder;
  if (!decoder.Message(*it->second, bytes, out.get_ref<Json::object_t&>(), 0))
    return Error{fmt::format("{}: {}", route, decoder.error), {}};
  return out;
}

Result<JsonNode> ProtobufSchemas::DecodeNode(std::string_view route, ByteView bytes) const {
  auto it = routes_.find(route);
  if (it == routes_.end()) return Error{fmt::format("no protobuf schema for \"{}\"", route), {}};
  JsonNode out = JsonNode::Object();
  Decoder<NodeTree> decoder;
  if (!decoder.Message(*it->second, bytes, out, 0)) return Error{fmt::format("{}: {}", route, decoder.error), {}};
  return out;
}

}  // namespace ZarnGamePlay::pomelo
