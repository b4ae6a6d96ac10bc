// Datagrams from the battle room: the package decoder must read only complete
// messages inside the datagram whatever its length fields say; the transport
// must take indices only in order, keep its acknowledgement within what it
// sent and send no datagram larger than its limit; the room client must
// handle or refuse every body without crashing. The first byte chooses how
// the rest is cut into datagrams.
#include "platform/engine/Log.h"
#include "serverbattle/AsyncClient.h"
#include "serverbattle/ServerBattleUDPClient.h"
#include "serverbattle/UdpPackage.h"
#include "shell/DoOnMainThread.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace ZarnServerBattle;

void CheckDecoder(zarn::io::ByteView datagram) {
  UdpPackageHeader header;
  std::size_t read = 0;
  (void)DecodeUdpPackage(datagram, header, [&](std::uint32_t, zarn::io::ByteView body) {
    if (body.data() < datagram.data() || body.data() + body.size() > datagram.data() + datagram.size()) std::abort();
    read += kUdpMessageHeaderSize + body.size();
    return true;
  });
  if (read + (datagram.size() >= kUdpHeaderSize ? kUdpHeaderSize : 0) > datagram.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    zarn::engine::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const std::size_t piece = 6 + data[0] % 64;
  static ServerBattleUDPClient room;
  AsyncClient client(
      [](zarn::io::Bytes sent) {
        if (sent.size() > AsyncClient::kMaxDatagramBytes || sent.size() < kUdpHeaderSize) std::abort();
      },
      [](zarn::io::Bytes body) { room.HandleProtocolCallBack(std::move(body)); });
  client.start({});
  client.send(R"({"act":1})");
  std::uint32_t last = 0;
  for (std::size_t at = 1; at < size; at += piece) {
    const zarn::io::ByteView datagram(data + at, std::min(piece, size - at));
    CheckDecoder(datagram);
    client.Receive(datagram);
    if (client.reciveMsgIndex() < last || client.targetReciveMsgIndex() > client.sendMsgIndex()) std::abort();
    last = client.reciveMsgIndex();
  }
  ZarnDaemon::DoOnMainThread::RunQueuedActions();
  return 0;
}
