/*
 * Packs outgoing messages and decodes incoming bodies by the tables in the handshake's sys object.
 * Configure fills a route dictionary for both directions and the protobuf schemas, the client's
 * for sending and the server's for receiving. AppendRequest and DecodeBody use protobuf for a
 * route that has a schema and JSON for the rest, so before Configure has run routes go out as text
 * and bodies as JSON.
 */
#include "net/pomelo/PomeloCodec.h"

#include "net/pomelo/PomeloPackage.h"
#include "platform/io/FastJson.h"

#include <fmt/core.h>

namespace ZarnGamePlay::pomelo {

using zarn::io::ByteView;
using zarn::io::Bytes;
using zarn::io::Error;
using zarn::io::Json;
using zarn::io::JsonNode;
using zarn::io::Result;
using zarn::io::Status;

void PomeloCodec::Configure(const Json& sys) {
  const Json* dict = zarn::io::JsonMember(sys, "routeToCode");
  if (!dict || !dict->is_object()) dict = zarn::io::JsonMember(sys, "dict");
  if (dict && dict->is_object()) {
    for (const auto& [route, code] : dict->items()) {
      auto number = zarn::io::JsonAs<std::int64_t>(code);
      // A code must fit 16 bits: 65536 would be cast to 0 and take another route's place. A
      // skipped route is simply sent as text.
      if (!number || *number < 0 || *number > 0xFFFF) continue;
      codeOfRoute_[route] = static_cast<std::uint16_t>(*number);
      routeOfCode_[static_cast<std::uint16_t>(*number)] = route;
    }
  }
  if (const Json* protos = zarn::io::JsonMember(sys, "protos")) {
    if (const Json* server = zarn::io::JsonMember(*protos, "server")) serverProtos_ = ProtobufSchemas::FromJson(*server);
    if (const Json* client = zarn::io::JsonMember(*protos, "client")) clientProtos_ = ProtobufSchemas::FromJson(*client);
  }
}

Status PomeloCodec::AppendRequest(Bytes& out, std::uint32_t id, std::string_view route, const Json& body) const {
  RouteRef ref;
  if (auto it = codeOfRoute_.find(route); it != codeOfRoute_.end()) {
    ref.compressed = true;
    ref.code = it->second;
  } else {
    // The protocol gives a text route's length one byte. A route in the dictionary goes out as its
    // code and is not held to this limit.
    if (route.size() > 255) return Error{fmt::format("route \"{}\" is longer than 255 bytes", route), {}};
    ref.text = route;
  }
  Bytes encoded;
  if (clientProtos_.Has(route)) {
    if (auto status = clientProtos_.Encode(route, body, encoded); !status) return status;
  } else {
    std::string text = zarn::io::DumpJson(body);
    encoded.assign(text.begin(), text.end());
  }
  // Header first, its length filled in once the message is written.
  const std::size_t start = out.size();
  out.resize(start + kPackageHeaderSize);
  AppendMessage(out, id ? MessageType::Request : MessageType::Notify, id, ref, encoded);
  const std::size_t length = out.size() - start - kPackageHeaderSize;
  if (length > kMaxPackageBody) {
    // Cuts off only this message, so whatever out held before stays intact.
    out.resize(start);
    return Error{fmt::format("message of \"{}\" is over 16 MiB", route), {}};
  }
  out[start] = static_cast<std::uint8_t>(PackageType::Data);
  // The length goes out in three bytes, highest first: 70000 is 0x011170 and becomes 01 11 70.
  out[start + 1] = static_cast<std::uint8_t>(length >> 16);
  out[start + 2] = static_cast<std::uint8_t>(length >> 8);
  out[start + 3] = static_cast<std::uint8_t>(length);
  return {};
}

std::optional<std::string_view> PomeloCodec::RouteOfCode(std::uint16_t code) const {
  auto it = routeOfCode_.find(code);
  if (it == routeOfCode_.end()) return std::nullopt;
  return it->second;
}

Result<JsonNode> PomeloCodec::DecodeBody(std::string_view route, ByteView body) const {
  if (serverProtos_.Has(route)) return serverProtos_.DecodeNode(route, body);
  // Without a server schema, an empty body becomes an empty object, where the JSON parser would
  // report an error.
  if (body.empty()) return JsonNode::Object();
  std::string error;
  auto value = zarn::io::ParseJsonNodeFast(zarn::io::AsText(body), &error);
  if (!value) return Error{fmt::format("body of \"{}\" is not JSON: {}", route, error), {}};
  return std::move(*value);
}

}  // namespace ZarnGamePlay::pomelo
