/*
 * Turns the command line into a ClientOptions and refuses what cannot work before the engine is
 * up. ParseClientOptions walks the arguments, stops at the first fault, and then checks the
 * gateway and identity options against each other, with ParseGatewayAddress taking both addresses
 * apart. CheckNamedFiles is a separate step that looks at the disk. Faults travel as text, an
 * empty string meaning that there is none, so a caller has to look at the error before it uses the
 * options.
 */
#include "apps/client/ClientOptions.h"

#include "config/ClientBuildingConfigs.h"
#include "net/connection/StartupReply.h"
#include "platform/engine/Application.h"
#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "startup/ClientComposition.h"

#include <fmt/core.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace zarn::client {

// The text is a format string: its one {} takes the default persistent folder, and a literal brace
// added to it would have to be doubled. The defaults and limits in it are typed by hand, so they
// have to change along with ClientOptions, kMaxFrameSeconds and the INT_MAX bound of --frames.
std::string ClientUsage() {
  return fmt::format(R"(usage: zarn_client [options]
The headless game client: runs the first scene of the content folder and
drives frames until the game quits or a stop condition is met.

  --content DIR        streaming-assets folder with the built content (default build/sample-content)
  --persistent DIR     persistent-data folder, used by one client at a time (default
                       {}, from $XDG_DATA_HOME, else $HOME/.local/share)
  --scripts DIR        the shipped Lua scripts (default: the content folder's Lua folder)
  --scene NAME         first scene (default Startup)
  --dt SECONDS         frame length in game time, above 0 and at most 1 (default 1/60)
  --realtime           pace frames by the wall clock instead of running them back to back
  --frames N           stop after N frames (a whole number, at most 2147483647)
  --seconds S          stop after S seconds of game time (the sum of the frame lengths)
  --until-scene NAME   stop a few frames after scene NAME is in; exit 1 if it never is
  --timeout S          stop after S seconds of wall-clock time; exit 3
  --play-through       once the main city is in, play the scripts' play-through (every kind of
                       battle and back) and stop a few frames after it ends; exit 1 unless it
                       completed and left nothing behind
  --log-level LEVEL    lowest log level written to standard error: debug, info, warning
                       (default) or error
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
  --identity URL       the publisher's identity service (https://host[:port]): sign in through the
                       channel once the start-up is through, as the device's account; needs --gateway
                       and trusts --ca-file too
  --help               show this text
  --version            show the client's version

Every option takes its value as the next argument or after "=" (--frames=10).
--frames and --seconds count game time: a run without --realtime goes as fast as
the machine allows, so only --timeout bounds the time it takes.

Exit codes:
  0    the run ended as asked (its frame or time limit, its scene, or the game quit)
       and logged no error
  1    the run failed: content, tables, settings or the persistent folder unusable,
       an error logged, --until-scene not reached or the --play-through not
       completed; the last line says why
  2    the command line was refused
  3    --timeout ran out
  130  stopped by SIGINT;  143  stopped by SIGTERM
)",
                     DefaultPersistentFolder());
}

std::string ClientVersionLine() {
  return fmt::format("zarn_client {} (build {}, resource version {})", zarn::engine::ApplicationFacts{}.version,
                     ClientBuildingConfigs::BuildVersion, ClientBuildingConfigs::Resourceversion);
}

// A variable that is set but empty counts as unset. With XDG_DATA_HOME empty and HOME=/home/u the
// result is /home/u/.local/share/zarn-client; with neither, it is a folder relative to the working
// directory.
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
    std::string_view arg = argv[i];
    // "--name=value": the value travels with the name.
    const char* inlineValue = nullptr;
    // Splits at the first "=", so a value may contain others. From here on arg is the bare name,
    // which the comparisons and the error texts use.
    if (const auto equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
      // Points into argv itself, so the value ends with the argument's own terminating null, which
      // strtod relies on. For "--frames=" it points at an empty text, which still counts as a
      // value given.
      inlineValue = argv[i] + equals + 1;
      arg = arg.substr(0, equals);
    }
    bool valueTaken = false;
    // Hands out the option's value and, when that is the next argument, moves i on so that the
    // loop does not read it as an option. Call it once per option: a second call could consume
    // another argument.
    auto value = [&]() -> const char* {
      valueTaken = true;
      if (inlineValue) return inlineValue;
      if (i + 1 >= argc) throw std::invalid_argument("option " + std::string(arg) + " needs a value");
      return argv[++i];
    };
    // A finite number in (0, most], or [0, most] when zero is allowed.
    auto number = [&](const char* text, double most, bool zeroAllowed = false) {
      char* end = nullptr;
      const double v = std::strtod(text, &end);
      // The whole text has to be a number: "1.5x" stops at the x, an empty text leaves end at its
      // start, and "inf", "nan" or an overflowing "1e999" fail the finite test.
      if (end == text || *end != '\0' || !std::isfinite(v))
        throw std::invalid_argument("option " + std::string(arg) + ": \"" + text + "\" is not a finite number");
      if (v < 0 || (v == 0 && !zeroAllowed) || v > most)
        throw std::invalid_argument("option " + std::string(arg) + ": " + text + " is out of range (" +
                                    (zeroAllowed ? "0" : "above 0") + " to " + fmt::format("{}", most) + ")");
      return v;
    };
    try {
      if (arg == "--help" || arg == "-h") o.help = true;
      else if (arg == "--version") o.version = true;
      else if (arg == "--content") o.contentFolder = value();
      else if (arg == "--persistent") o.persistentFolder = value();
      else if (arg == "--scene") o.firstScene = value();
      else if (arg == "--until-scene") o.untilScene = value();
      else if (arg == "--gateway-settings") o.gatewaySettings = value();
      else if (arg == "--gateway") o.gateway = value();
      else if (arg == "--ca-file") o.caFile = value();
      else if (arg == "--scripts") o.scriptsFolder = value();
      else if (arg == "--developer-user") o.developerUser = value();
      else if (arg == "--identity") o.identity = value();
      else if (arg == "--gateway-key")
        throw std::invalid_argument("--gateway-key: the key is a secret; put \"gatewayKey\" into --gateway-settings FILE");
      else if (arg == "--dt") o.dt = number(value(), kMaxFrameSeconds);
      else if (arg == "--realtime") o.realtime = true;
      else if (arg == "--dump-ui") o.dumpUi = true;
      else if (arg == "--play-through") o.playThrough = true;
      else if (arg == "--frames") {
        const char* text = value();
        // Goes through double, which holds every int exactly, so "1e3" gives 1000, while "2.5"
        // differs from its floor and is refused. Zero is allowed here and is not the same as the
        // default -1, which means no limit.
        const double frames = number(text, INT_MAX, true);
        if (frames != std::floor(frames))
          throw std::invalid_argument("option --frames: \"" + std::string(text) + "\" is not a whole number");
        o.maxFrames = static_cast<long>(frames);
      } else if (arg == "--seconds") o.maxSeconds = number(value(), kMaxRunSeconds);
      else if (arg == "--timeout") o.timeoutSeconds = number(value(), kMaxRunSeconds);
      else if (arg == "--log-level") {
        const std::string_view name = value();
        const auto level = zarn::engine::Log::ParseLevel(name);
        if (!level)
          throw std::invalid_argument("option --log-level: \"" + std::string(name) +
                                      "\" is not debug, info, warning or error");
        o.logLevel = *level;
      }
      else throw std::invalid_argument("unknown option " + std::string(arg));
      // A flag such as --realtime does not call value(), so without this "--realtime=no" would
      // switch it on. The test has to follow the chain, because only then is it known whether the
      // value was used.
      if (inlineValue && !valueTaken) throw std::invalid_argument("option " + std::string(arg) + " takes no value");
    } catch (const std::invalid_argument& e) {
      // The first fault ends the parsing: later arguments stay unread and parsed.options is only
      // partly filled.
      parsed.error = e.what();
      return parsed;
    }
  }
  // The gateway is parsed here for its error alone; ArmNetworkStartup takes it apart again when it
  // needs the parts.
  GatewayAddress address;
  if (!o.gateway.empty()) (void)ParseGatewayAddress(o.gateway, address, parsed.error);
  // Skipped after a gateway error, so that the first reason is the one reported. In the last
  // branch the parser writes its own error, and the scheme is compared only if it succeeded; a
  // bare host passes, since its scheme defaults to https.
  if (parsed.error.empty() && !o.identity.empty()) {
    if (o.gateway.empty()) parsed.error = "--identity needs --gateway: the channel's sign-in goes on at the gateway";
    else if (!o.developerUser.empty()) parsed.error = "--identity and --developer-user are two ways to sign in; give one";
    else if (ParseGatewayAddress(o.identity, address, parsed.error, "--identity") && address.scheme != "https")
      parsed.error = "--identity: \"" + o.identity + "\" is not HTTPS; id tokens never travel in the clear";
  }
  return parsed;
}

bool ParseGatewayAddress(const std::string& text, GatewayAddress& address, std::string& error, const std::string& option) {
  std::string_view rest = text;
  // Back to https and port 0, since a caller may pass an address that already holds an earlier
  // result.
  address = {};
  if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
    address.scheme = std::string(rest.substr(0, scheme));
    if (address.scheme != "https" && address.scheme != "http") {
      error = option + ": \"" + text + "\": the scheme \"" + address.scheme + "\" is not https or http";
      return false;
    }
    rest.remove_prefix(scheme + 3);
  }
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  if (const auto slash = rest.find_first_of("/?#"); slash != std::string_view::npos) {
    error = option + ": \"" + text + "\" has a path (\"" + std::string(rest.substr(slash)) +
            "\"); give the host and port only, the routes are the client's own";
    return false;
  }
  if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    const auto digits = rest.substr(colon + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), address.port);
    // Nothing after the colon, trailing characters and a value too large for an int all fail here.
    // Port 0 is refused too, because 0 in GatewayAddress means that no port was given.
    if (ec != std::errc() || end != digits.data() + digits.size() || address.port <= 0 || address.port > 65535) {
      error = option + ": \"" + text + "\" has no usable port (1 to 65535)";
      return false;
    }
    rest = rest.substr(0, colon);
  }
  if (!ZarnGamePlay::IsBareHost(rest)) {
    error = option + ": \"" + text + "\" is not a host or https://host[:port] (or http://host[:port])";
    return false;
  }
  address.host = std::string(rest);
  return true;
}

// The error_code overloads make a file system error come back as false instead of an exception, so
// a folder that cannot be looked up is reported like a missing one. Everything but the content
// folder is checked only when it was named.
std::string CheckNamedFiles(const ClientOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(options.contentFolder, ec))
    return "content folder \"" + options.contentFolder + "\" does not exist (build it with scripts/run)";
  if (!fs::is_directory(options.contentFolder, ec))
    return "--content: \"" + options.contentFolder + "\" is a file, not a folder";
  if (!options.scriptsFolder.empty() && !fs::is_directory(options.scriptsFolder, ec))
    return "--scripts: \"" + options.scriptsFolder + "\" is not a folder";
  if (!options.gatewaySettings.empty() && !fs::exists(options.gatewaySettings, ec))
    return "--gateway-settings: \"" + options.gatewaySettings + "\" does not exist";
  if (!options.caFile.empty()) {
    // The file is read and not just looked up, so that a wrong file is refused here by name. The
    // size limit bounds what a mistaken path can load.
    auto text = zarn::io::Files::ReadText(options.caFile, ZarnDaemon::kMaxSettingsFileBytes);
    if (!text) return "--ca-file: " + text.error().message;
    if (zarn::io::CountPemCertificates(*text) == 0)
      return "--ca-file: \"" + options.caFile + "\" holds no PEM certificate";
  }
  return {};
}

}  // namespace zarn::client
