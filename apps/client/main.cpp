// The headless client: starts the engine on the built content, runs the first
// scene and drives frames until the application quits or a stop condition is
// met. Scene changes, dialogs and the sign-in are printed to standard output;
// warnings and errors of the game go to standard error whatever the start-up
// does with the engine log. Exit codes: RunOutcome.h.
#include "apps/client/ClientOptions.h"
#include "apps/client/RunOutcome.h"
#include "apps/client/SettingsFiles.h"
#include "apps/client/Signals.h"
#include "net/gateway/GatewaySettings.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FolderSceneSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/ui/DialogRecorder.h"
#include "platform/ui/UIDump.h"
#include "shell/AssetLoader.h"
#include "shell/AsyncLoadSceneManager.h"
#include "shell/SeamRegistry.h"
#include "startup/ClientComposition.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace zarn::engine;
using namespace zarn::client;

namespace {

int Refuse(const std::string& why, int code) {
  std::fprintf(stderr, "zarn_client: %s\n", why.c_str());
  return code;
}

// The gateway's values the start-up needs, checked before the first frame.
std::string CheckGatewaySecrets(const ClientOptions& options) {
  if (options.gateway.empty()) return {};
  const char* where = "put it into --gateway-settings FILE or config.local.json";
  if (!GatewaySettings::IsGatewayKey(GatewaySettings::GatewayKey()))
    return std::string("--gateway needs the gateway key (\"gatewayKey\", 16 ASCII characters): ") + where;
  if (!GatewaySettings::IsDeveloperToken(GatewaySettings::DeveloperToken()))
    return std::string("--gateway needs the developer token (\"developerToken\", 32 lower-case letters and digits): ") + where;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const auto parsed = ParseClientOptions(argc, argv);
  if (!parsed.error.empty()) return Refuse(parsed.error + "\n(see --help)", kExitUsage);
  const auto& options = parsed.options;
  if (options.help) {
    std::fputs(ClientUsage().c_str(), stdout);
    return kExitOk;
  }
  Log::SetLevel(options.logLevel);
  InstallStopSignals();

  if (auto fault = CheckNamedFiles(options); !fault.empty()) return Refuse(fault, kExitFailed);
  std::error_code ec;
  fs::create_directories(options.persistentFolder, ec);
  if (ec || !fs::is_directory(options.persistentFolder, ec))
    return Refuse("cannot create the persistent folder \"" + options.persistentFolder + "\": " +
                      (ec ? ec.message() : "a file stands there"),
                  kExitFailed);
  std::string error;
  if (!LoadLocalSettings((fs::path(options.persistentFolder) / "config.local.json").string(), error))
    return Refuse(error, kExitFailed);
  if (!options.gatewaySettings.empty() && !LoadGatewaySettings(options.gatewaySettings, error))
    return Refuse(error, kExitFailed);
  if (auto missing = CheckGatewaySecrets(options); !missing.empty()) return Refuse(missing, kExitFailed);

  EngineConfig config;
  config.application.persistentDataPath = options.persistentFolder;
  config.application.streamingAssetsPath = options.contentFolder;
  config.resourcesFolder = (fs::path(options.contentFolder) / "Resources").string();
  Engine engine(config);
  SceneManager::AddSource(std::make_shared<FolderSceneSource>(options.contentFolder));
  // The start-up library composes the client from the options.
  ZarnDaemon::ClientComposition composition;
  ZarnDaemon::ClientSetup setup;
  if (!options.gateway.empty()) {
    GatewayAddress address;
    if (!ParseGatewayAddress(options.gateway, address, error)) return Refuse(error, kExitUsage);
    setup.gatewayScheme = address.scheme;
    setup.gatewayHost = address.host;
    setup.gatewayPort = address.port;
  }
  setup.caFile = options.caFile;
  setup.developerUser = options.developerUser;
  setup.scriptsFolder = options.scriptsFolder;
  setup.trace = [](const std::string& step) { std::printf("frame %d: %s\n", Time::FrameCount(), step.c_str()); };
  if (!composition.Compose(setup, error)) return Refuse(error, kExitUsage);
  zarn::ui::DialogRecorder::SetListener([](const zarn::ui::ShownDialog& dialog) {
    std::printf("frame %d: %s\n", Time::FrameCount(), zarn::ui::DialogRecorder::Describe(dialog).c_str());
  });

  bool reachedTarget = false;
  int framesAfterTarget = 0;
  const auto token = SceneManager::SubscribeSceneLoaded([&](const std::string& scene) {
    std::printf("frame %d: scene \"%s\" loaded\n", Time::FrameCount(), scene.c_str());
    if (scene == options.untilScene) reachedTarget = true;
  });

  if (!SceneManager::LoadScene(options.firstScene))
    return Refuse("cannot load the first scene \"" + options.firstScene + "\"", kExitFailed);

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  bool timedOut = false;
  bool signedIn = false;
  for (long frame = 0;; ++frame) {
    if (options.maxFrames >= 0 && frame >= options.maxFrames) break;
    if (options.maxSeconds >= 0 && Time::TimeSinceStartup() >= options.maxSeconds) break;
    if (Application::IsQuitting() || StopSignal() != 0) break;
    if (reachedTarget && ++framesAfterTarget > kFramesAfterTargetScene) break;
    if (options.timeoutSeconds >= 0 &&
        std::chrono::duration<double>(Clock::now() - start).count() >= options.timeoutSeconds) {
      timedOut = true;
      break;
    }

    double dt = options.dt;
    if (options.realtime) {
      const auto target = last + std::chrono::duration<double>(options.dt);
      std::this_thread::sleep_until(target);
      const auto now = Clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
    } else {
      // A fixed-step run repeats itself: the asset-map merge is awaited
      // instead of raced.
      AssetBundleManagement::AssetLoader::WaitForMerge();
    }
    engine.Frame(dt);
    // The loading bar twice a second while it runs.
    if (auto* loading = ZarnDaemon::AsyncLoadSceneManager::Instance.Get();
        loading && loading->IsLoadingScene() && Time::FrameCount() % 30 == 0) {
      std::printf("frame %d: loading bar %.2f\n", Time::FrameCount(), loading->CurrentProgress);
    }
    if (!signedIn) {
      if (auto line = SignedInLine(); !line.empty()) {
        signedIn = true;
        std::printf("frame %d: %s\n", Time::FrameCount(), line.c_str());
      }
    }
  }
  SceneManager::UnsubscribeSceneLoaded(token);
  // Read before the network stops: the step it was at.
  const auto waiting = WaitingFor(TakeRunSnapshot(options.untilScene, !options.gateway.empty()));
  composition.Stop();
  zarn::ui::DialogRecorder::SetListener(nullptr);
  // Which seams the run had connected. With a gateway every part is in play,
  // so a seam whose filler is built but that stayed on its default is an
  // error of the composition.
  std::fputs(ZarnDaemon::ClientComposition::SeamReport().c_str(), stdout);
  const auto open = options.gateway.empty() ? std::vector<ZarnDaemon::SeamRow>{} : ZarnDaemon::SeamRegistry::BuiltButOpen();
  for (const auto& seam : open) {
    std::fprintf(stderr, "zarn_client: seam %.*s is still on its default (%.*s fills it)\n",
                 static_cast<int>(seam.name.size()), seam.name.data(), static_cast<int>(seam.filler.size()),
                 seam.filler.data());
  }

  const bool missed = !options.untilScene.empty() && !reachedTarget;
  if (options.dumpUi) std::fputs(zarn::ui::DumpWidgetTree().c_str(), stdout);
  std::fflush(stdout);
  const int frames = Time::FrameCount();
  const double gameSeconds = Time::TimeSinceStartup();
  if (const int signal = StopSignal(); signal != 0) {
    std::fprintf(stderr, "zarn_client: stopped by %s after %d frames (%.2f s of game time); %s\n", SignalName(signal),
                 frames, gameSeconds, waiting.c_str());
    return SignalExitCode(signal);
  }
  if (timedOut) {
    std::fprintf(stderr, "zarn_client: --timeout of %g s ran out after %d frames (%.2f s of game time); %s\n",
                 options.timeoutSeconds, frames, gameSeconds, waiting.c_str());
    return kExitTimeout;
  }
  if (missed) {
    std::fprintf(stderr, "zarn_client: scene \"%s\" was not reached within the frame limit (%d frames, %.2f s of game time); %s\n",
                 options.untilScene.c_str(), frames, gameSeconds, waiting.c_str());
    return kExitFailed;
  }
  std::printf("zarn_client: stopped after %d frames (%.2f s of game time)\n", frames, gameSeconds);
  return kExitOk;
}
