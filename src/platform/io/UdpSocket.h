#pragma once
// A UDP socket on a NetService, bound to a local ephemeral port and connected
// to one peer: datagrams go to that peer and only its datagrams are received.
#include "platform/io/Bytes.h"
#include "platform/io/NetService.h"
#include "platform/io/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zarn::io {

class UdpSocket {
public:
  UdpSocket(NetService& service, std::function<void(Bytes)> onReceived);
  // Closes the socket; no callback runs afterwards.
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Resolves the peer and starts receiving. Open once per object.
  void Open(std::string host, std::uint16_t port, std::function<void(Status)> done);
  // One datagram; dropped when the socket is not open (UDP promises nothing).
  void Send(Bytes datagram);
  void Close();

private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace zarn::io
