#include "apps/client/ClientOptions.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace zarn::client {

std::string ClientUsage() {
  return R"(usage: zarn_client [options]
The headless game client: runs the first scene of the content folder and
drives frames until the game quits or a stop condition is met.

  --content DIR        streaming-assets folder with the built content (default build/sample-content)
  --persistent DIR     persistent-data folder (default $XDG_DATA_HOME/zarn-client)
  --scene NAME         first scene (default Startup)
  --dt SECONDS         frame length (default 1/60)
  --realtime           pace frames by the wall clock instead of running them back to back
  --frames N           stop after N frames
  --seconds S          stop after S seconds of game time
  --until-scene NAME   stop a few frames after scene NAME is in; exit 1 if it never is
  --dump-ui            print the widget tree when the run ends
  --gateway-settings FILE
                       JSON file with "gatewayKey", "developerToken" and "appId"; read after
                       config.local.json of the persistent folder (the values stay off the
                       command line, which other processes can read)
  --gateway URL        the game gateway (a host, or https://host:port when it serves every route
                       on one port; http://host:port for a gateway without TLS); starts the
                       network start-up when the login scene is in
  --ca-file PATH       PEM certificate authorities to trust for the gateway besides the system's
  --developer-user ID  sign in through the developer route as user ID once the start-up is through
                       (the gateway key only ever comes from --gateway-settings or config.local.json)
  --help               show this text
)";
}

std::string DefaultPersistentFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/zarn-client";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/zarn-client";
  return "zarn-persistent";
}

ParsedOptions ParseClientOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  auto& o = parsed.options;
  o.persistentFolder = DefaultPersistentFolder();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) throw std::invalid_argument("option " + std::string(arg) + " needs a value");
      return argv[++i];
    };
    auto number = [&](const char* text) {
      char* end = nullptr;
      const double v = std::strtod(text, &end);
      if (end == text || *end != '\0' || !(v >= 0)) throw std::invalid_argument("option " + std::string(arg) + ": \"" + text + "\" is not a non-negative number");
      return v;
    };
    try {
      if (arg == "--help" || arg == "-h") o.help = true;
      else if (arg == "--content") o.contentFolder = value();
      else if (arg == "--persistent") o.persistentFolder = value();
      else if (arg == "--scene") o.firstScene = value();
      else if (arg == "--until-scene") o.untilScene = value();
      else if (arg == "--gateway-settings") o.gatewaySettings = value();
      else if (arg == "--gateway") o.gateway = value();
      else if (arg == "--ca-file") o.caFile = value();
      else if (arg == "--developer-user") o.developerUser = value();
      else if (arg == "--gateway-key")
        throw std::invalid_argument("--gateway-key: the key is a secret; put \"gatewayKey\" into --gateway-settings FILE");
      else if (arg == "--dt") {
        o.dt = number(value());
        if (o.dt <= 0) throw std::invalid_argument("--dt must be positive");
      } else if (arg == "--realtime") o.realtime = true;
      else if (arg == "--dump-ui") o.dumpUi = true;
      else if (arg == "--frames") o.maxFrames = static_cast<long>(number(value()));
      else if (arg == "--seconds") o.maxSeconds = number(value());
      else throw std::invalid_argument("unknown option " + std::string(arg));
    } catch (const std::invalid_argument& e) {
      parsed.error = e.what();
      return parsed;
    }
  }
  return parsed;
}

}  // namespace zarn::client
