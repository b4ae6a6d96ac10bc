#pragma once
// What a connection learns in its handshake and applies to every message:
// the route dictionary (route text <-> 2-byte code) and the protobuf schemas
// of both directions. Requests and notifies go out with their route's code
// when the dictionary has one and in protobuf when the client schemas name the
// route; pushes and responses come in the same way with the server schemas.
// Every other body is JSON text, parsed with the fast parser straight into the
// player data store's nodes, which the handlers keep as they are.
//
// A codec is filled once, from the handshake, and read-only afterwards.
#include "net/pomelo/PomeloMessage.h"
#include "net/pomelo/PomeloProtobuf.h"
#include "platform/io/Bytes.h"
#include "platform/io/Json.h"
#include "platform/io/JsonNode.h"
#include "platform/io/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ZarnGamePlay::pomelo {

class PomeloCodec {
public:
  // From the handshake reply's "sys": "routeToCode" (or "dict") when the
  // server uses the dictionary, "protos" {"server", "client"} when it uses
  // protobuf. Members that are absent leave that part off.
  void Configure(const zarn::io::Json& sys);

  // Appends a whole data package with a request (id > 0) or a notify (id 0).
  [[nodiscard]] zarn::io::Status AppendRequest(zarn::io::Bytes& out, std::uint32_t id, std::string_view route,
                                               const zarn::io::Json& body) const;

  // The route of a compressed route code, or nothing when the dictionary lacks it.
  [[nodiscard]] std::optional<std::string_view> RouteOfCode(std::uint16_t code) const;
  // The body of a push or response of route.
  [[nodiscard]] zarn::io::Result<zarn::io::JsonNode> DecodeBody(std::string_view route, zarn::io::ByteView body) const;

  [[nodiscard]] bool UsesDictionary() const noexcept { return !codeOfRoute_.empty(); }
  [[nodiscard]] bool UsesProtobuf() const noexcept { return !serverProtos_.Empty() || !clientProtos_.Empty(); }

private:
  std::unordered_map<std::string, std::uint16_t, TextHash, std::equal_to<>> codeOfRoute_;
  std::unordered_map<std::uint16_t, std::string> routeOfCode_;
  ProtobufSchemas serverProtos_;  // pushes and responses
  ProtobufSchemas clientProtos_;  // requests and notifies
};

}  // namespace ZarnGamePlay::pomelo
