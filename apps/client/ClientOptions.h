#pragma once
// Command-line options of the headless client, and the checks of what they
// name (folders, files, the gateway address) that run before the engine starts.
#include "platform/engine/Log.h"

#include <string>

namespace zarn::client {

// Frames the client keeps running after the --until-scene scene is in (enough
// for the loading panel to close after a scene change).
inline constexpr int kFramesAfterTargetScene = 30;
// The longest frame --dt accepts, and the longest --seconds and --timeout.
inline constexpr double kMaxFrameSeconds = 1.0;
inline constexpr double kMaxRunSeconds = 1e7;

struct ClientOptions {
  std::string contentFolder = "build/sample-content";
  std::string persistentFolder;  // default: under the user's data folder
  std::string firstScene = "Startup";
  std::string untilScene;        // stop a few frames after this scene is in
  double dt = 1.0 / 60.0;
  bool realtime = false;
  bool dumpUi = false;           // print the widget tree when the run ends
  bool playThrough = false;      // play the scripts' play-through from the main city, then stop
  long maxFrames = -1;           // -1: no limit
  double maxSeconds = -1.0;      // game seconds; -1: no limit
  double timeoutSeconds = -1.0;  // wall-clock seconds; -1: no limit
  zarn::engine::LogLevel logLevel = zarn::engine::LogLevel::Warning;
  std::string gatewaySettings;   // a JSON file with the gateway key, developer token and application id
  std::string gateway;           // the gateway: a host, or https://host[:port]; empty: no network start-up
  std::string caFile;            // PEM certificate authorities trusted for the gateway besides the system's
  std::string developerUser;     // signs in as this user id once the start-up is through (headless sign-in)
  std::string identity;          // the publisher's identity service: signs in through the channel instead
  std::string scriptsFolder;     // the shipped Lua scripts; empty: the content folder's "Lua"
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  ClientOptions options;
  std::string error;  // empty when the command line was understood
};

// The gateway option taken apart: "https" or "http", the host, the port (0:
// the addresses' own ports).
struct GatewayAddress {
  std::string scheme = "https";
  std::string host;
  int port = 0;
};

// Each option takes its value as the next argument or after "=" in the same
// one ("--frames 10" or "--frames=10").
[[nodiscard]] ParsedOptions ParseClientOptions(int argc, const char* const* argv);
// The --help text; it names the persistent folder the client would use.
[[nodiscard]] std::string ClientUsage();
// "zarn_client <version> (build <n>, resource version <n>)".
[[nodiscard]] std::string ClientVersionLine();
// The default persistent folder: $XDG_DATA_HOME/zarn-client, else
// $HOME/.local/share/zarn-client, else ./zarn-persistent.
[[nodiscard]] std::string DefaultPersistentFolder();
// A bare host, or http(s)://host[:port] with nothing after but one slash;
// false with the reason in error, which names the option.
[[nodiscard]] bool ParseGatewayAddress(const std::string& text, GatewayAddress& address, std::string& error,
                                       const std::string& option = "--gateway");
// What the options name on disk: the content folder, the scripts folder,
// the gateway settings file, the certificate file. The first fault, or "".
[[nodiscard]] std::string CheckNamedFiles(const ClientOptions& options);

}  // namespace zarn::client
