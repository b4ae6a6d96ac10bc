/*
 * Forwards a room's JSON messages, resend ticks and shutdown to one owned transport, which either
 * form of InitClient creates and starts. Before that, and after disconnect, messages and resend
 * ticks are dropped without an error.
 */
#include "serverbattle/PomeloUdpClient.h"

#include "platform/io/Json.h"

namespace ZarnServerBattle {

PomeloUdpClient::~PomeloUdpClient() { disconnect(); }

void PomeloUdpClient::InitClient(zarn::io::NetService& service, const std::string& host, int port,
                                 const std::function<void()>& callback, AsyncClient::BodyHandler onBody) {
  asyncClient_ = std::make_unique<AsyncClient>(service, host, port, std::move(onBody));
  asyncClient_->start(callback);
}

void PomeloUdpClient::InitClient(AsyncClient::Wire wire, const std::function<void()>& callback, AsyncClient::BodyHandler onBody) {
  asyncClient_ = std::make_unique<AsyncClient>(std::move(wire), std::move(onBody));
  asyncClient_->start(callback);
}

void PomeloUdpClient::send(const zarn::io::Json& message) {
  if (asyncClient_ && !disposed_) asyncClient_->send(zarn::io::DumpJson(message));
}

void PomeloUdpClient::UDPSignalCheck() {
  if (asyncClient_ && !disposed_) asyncClient_->ReSend();
}

void PomeloUdpClient::disconnect() {
  if (disposed_) return;
  // The flag is set before the close, so a second call, such as the destructor's after an explicit
  // disconnect, returns at the check above.
  disposed_ = true;
  if (asyncClient_) asyncClient_->close();
}

}  // namespace ZarnServerBattle
