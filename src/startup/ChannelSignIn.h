#pragma once
// The channel sign-in of the running client, standing in for the login
// panel's part of it until that panel is built: the channel layer is
// initialised if the scripts' start-up callback has not done so yet, and its
// sign-in started (the login panel does it). The channel's answer, an id token and a state, becomes the
// platform sign-in at the gateway (kPlatformEnterRoute, through the
// connection's InitPlarformInfo) with that token and the publisher's user id;
// from its reply on the session connects as after any sign-in. A failed
// channel sign-in is logged and nothing more happens. Main thread.
#include <string_view>

namespace ZarnDaemon {

// The gateway's route for a sign-in with the channel's token.
inline constexpr std::string_view kPlatformEnterRoute = "api/enter_game";

void SignInThroughChannel();

}  // namespace ZarnDaemon
