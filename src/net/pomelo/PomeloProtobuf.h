#pragma once
// Bodies in pomelo-protobuf, the Pomelo servers' own protobuf dialect (not
// Google protobuf), with the schemas the handshake reply carries.
//
// Wire format: each field is a key (tag << 3 | wire type, as a varint) and a
// value. uInt32 is a varint; int32 and sInt32 are both zigzag varints; float
// and double are little-endian IEEE; string and message values are a varint
// length and the bytes. A repeated number field is written as one key, then
// the element count, then the elements; repeated strings and messages repeat
// key and value per element. Fields are written in the order of the JSON
// object's members and decoded in wire order; a message type is looked up
// among the enclosing message's nested types, then among the top-level
// "message <Name>" entries.
//
// Schemas come in two forms, both accepted per route: the parsed form that the
// servers send ({"name": {"option", "type", "tag"}, "__messages": {...}}) and
// the source form of their schema files ({"required uInt32 id": 1,
// "message Unit": {...}}). Decoding refuses a tag its schema lacks, a key
// whose wire type is not its field's, a varint of more than 64 bits, a length
// past the end, nesting deeper than 256 and 64-bit types (which the dialect
// cannot encode); encoding refuses a missing required field and a value of the
// wrong kind. Both give a reason rather than a partial result.
#include "platform/io/Bytes.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"
#include "platform/io/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ZarnGamePlay::pomelo {

struct ProtoMessage;

// Hashes text keys so that maps keyed by std::string are searched with a view.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

class ProtobufSchemas {
public:
  ProtobufSchemas();
  ~ProtobufSchemas();
  ProtobufSchemas(ProtobufSchemas&&) noexcept;
  ProtobufSchemas& operator=(ProtobufSchemas&&) noexcept;

  // The schemas of one direction ("server" or "client" of the handshake's
  // "protos"). Entries that are not schemas are skipped with a warning.
  [[nodiscard]] static ProtobufSchemas FromJson(const zarn::io::Json& routes);

  [[nodiscard]] bool Has(std::string_view route) const;
  [[nodiscard]] bool Empty() const noexcept { return routes_.empty(); }

  // Appends the encoded message of route to out.
  [[nodiscard]] zarn::io::Status Encode(std::string_view route, const zarn::io::Json& message, zarn::io::Bytes& out) const;
  [[nodiscard]] zarn::io::Result<zarn::io::Json> Decode(std::string_view route, zarn::io::ByteView bytes) const;
  // The same message straight into the player data store's nodes, as pushes
  // and replies are handed on.
  [[nodiscard]] zarn::io::Result<zarn::io::JsonNode> DecodeNode(std::string_view route, zarn::io::ByteView bytes) const;

private:
  std::unordered_map<std::string, std::unique_ptr<ProtoMessage>, TextHash, std::equal_to<>> routes_;
};

}  // namespace ZarnGamePlay::pomelo
