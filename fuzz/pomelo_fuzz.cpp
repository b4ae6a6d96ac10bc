// Bytes from the game server: the package reader, the message decoder and the
// body decoders (pomelo-protobuf with nested and repeated fields, and JSON
// through the fast parser) must give packages, messages and values or refuse
// them, never crash, never read past their input, never keep more than the
// package limit. The first byte chooses how the stream is cut into reads.
// The fast JSON parser must also agree with the project's other parser.
#include "net/pomelo/PomeloCodec.h"
#include "net/pomelo/PomeloMessage.h"
#include "net/pomelo/PomeloPackage.h"
#include "platform/io/FastJson.h"
#include "platform/io/Json.h"

#include <cstdint>
#include <cstdlib>

namespace {

namespace pomelo = ZarnGamePlay::pomelo;

const pomelo::PomeloCodec& Codec() {
  static const pomelo::PomeloCodec codec = [] {
    pomelo::PomeloCodec c;
    c.Configure(zarn::io::Json::parse(R"({
      "routeToCode": {"onBattle": 1, "onText": 2, "onDeep": 3},
      "protos": {"server": {
        "onBattle": {"required uInt32 battleId": 1, "optional string mode": 2, "repeated Unit units": 3,
                     "repeated sInt32 offsets": 4, "repeated double weights": 5, "optional float f": 6,
                     "message Unit": {"required uInt32 id": 1, "optional sInt32 hp": 2, "optional Unit next": 3}},
        "onDeep": {"optional Deep d": 1, "repeated string names": 2}, "message Deep": {"optional Deep d": 1}
      }, "client": {}}})"));
    return c;
  }();
  return codec;
}

void Body(std::string_view route, zarn::io::ByteView body) {
  (void)Codec().DecodeBody(route, body);
  std::string_view text = zarn::io::AsText(body);
  auto fast = zarn::io::ParseJsonFast(text);
  auto slow = zarn::io::ParseJson(text);
  if (fast.has_value() != slow.has_value()) std::abort();
  if (fast && *fast != *slow) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 17;
  zarn::io::ByteView stream(data + 1, size - 1);
  pomelo::PackageReader reader(4096);
  auto onPackage = [](const pomelo::PackageView& package) {
    if (package.type != pomelo::PackageType::Data) {
      Body("", package.body);
      return true;
    }
    auto message = pomelo::DecodeMessage(package.body);
    if (!message) return true;
    std::string_view route = message->route.text;
    if (message->route.compressed) route = Codec().RouteOfCode(message->route.code).value_or("");
    if (message->type == pomelo::MessageType::Response) route = message->id % 2 ? "onBattle" : "onDeep";
    Body(route, message->body);
    return true;
  };
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    if (!reader.Feed(stream.subspan(at, std::min(piece, stream.size() - at)), onPackage)) break;
    if (reader.Pending() > 4 + 4096) std::abort();
  }
  return 0;
}
