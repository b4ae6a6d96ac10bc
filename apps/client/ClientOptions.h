#pragma once
// Command-line options of the headless client.
#include <string>

namespace zarn::client {

// Frames the client keeps running after the --until-scene scene is in.
inline constexpr int kFramesAfterTargetScene = 10;

struct ClientOptions {
  std::string contentFolder = "build/sample-content";
  std::string persistentFolder;  // default: under the user's data folder
  std::string firstScene = "Startup";
  std::string untilScene;        // stop a few frames after this scene is in
  double dt = 1.0 / 60.0;
  bool realtime = false;
  bool dumpUi = false;           // print the widget tree when the run ends
  long maxFrames = -1;           // -1: no limit
  double maxSeconds = -1.0;      // game seconds; -1: no limit
  std::string gatewaySettings;   // a JSON file with the gateway key, developer token and application id
  std::string gateway;           // the gateway: a host, or https://host[:port]; empty: no network start-up
  std::string caFile;            // PEM certificate authorities trusted for the gateway besides the system's
  std::string developerUser;     // signs in as this user id once the start-up is through (headless sign-in)
  bool help = false;
};

struct ParsedOptions {
  ClientOptions options;
  std::string error;  // empty when the command line was understood
};

[[nodiscard]] ParsedOptions ParseClientOptions(int argc, const char* const* argv);
[[nodiscard]] std::string ClientUsage();
// The default persistent folder: $XDG_DATA_HOME/zarn-client, else
// $HOME/.local/share/zarn-client, else ./zarn-persistent.
[[nodiscard]] std::string DefaultPersistentFolder();

}  // namespace zarn::client
