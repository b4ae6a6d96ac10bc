#pragma once
// The headless client's network start-up: once the login scene is in, the
// connection component joins the start-up object and runs the start-up
// against the gateway given on the command line. Until the scene flow hands
// over from the login scene itself, this is the program's stand-in for that
// hand-over; and with --developer-user it stands in for the update panels and
// the developer sign-in screen, which sign in once the start-up is through.
#include "apps/client/ClientOptions.h"

#include <string>

namespace zarn::client {

// Checks the gateway option (a bare host, or https://host[:port]) and arms the
// start-up for the login scene. False, with the reason in error, for an
// unusable option or certificate file. Nothing happens without --gateway.
bool ArmNetworkStartup(const ClientOptions& options, std::string& error);
// Stops the connection and the gateway client before the engine goes.
void StopNetwork();

}  // namespace zarn::client
