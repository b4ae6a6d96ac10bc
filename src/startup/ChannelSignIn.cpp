/*
 * Chains the channel's callbacks into one gateway sign-in: Init's completion starts the login, and
 * the login's answer fills the connection's token, user id and zone before the request is sent.
 */
#include "startup/ChannelSignIn.h"

#include "channel/ChannelManager.h"
#include "channel/TRONDALE.h"
#include "net/connection/NetWorkConnection.h"
#include "platform/engine/Log.h"

#include <limits>
#include <string>

namespace ZarnDaemon {

using PellumarChannel::ChannelManager;
using ZarnGamePlay::NetWorkConnection;
using zarn::engine::Log;

namespace {

void OnChannelAnswer(const std::string& idToken, const std::string&) {
  auto* net = NetWorkConnection::Instance();
  if (idToken.empty()) {
    Log::Error("sign-in: the channel sign-in failed");
    return;
  }
  auto* bridge = PellumarChannel::TRONDALE::Instance();
  const std::int64_t userId = bridge ? bridge->GetUserId() : 0;
  // The bridge's id has 64 bits while InitPlarformInfo takes an int. An id of 3000000000 exceeds
  // 2147483647 and stops here, as does a missing bridge, which counts as id 0.
  if (!net || userId <= 0 || userId > std::numeric_limits<int>::max()) {
    Log::Error("sign-in: the channel signed in no user the gateway can take");
    return;
  }
  net->Token = idToken;
  net->UserId = std::to_string(userId);
  // Takes the first key in the container's order; with no recommended zones the connection keeps
  // its present Zone.
  if (!net->RecommendZones.empty()) net->Zone = net->RecommendZones.begin()->first;
  net->InitPlarformInfo(std::string(kPlatformEnterRoute), net->UserId, static_cast<int>(userId));
}

}  // namespace

void SignInThroughChannel() {
  auto& channel = ChannelManager::GetInstance();
  channel.Init([] { ChannelManager::GetInstance().StartLogin(&OnChannelAnswer, false); });
}

}  // namespace ZarnDaemon
