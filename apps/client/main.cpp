// The headless client: starts the engine on the built content, runs the first
// scene and drives frames until the application quits or a stop condition is
// met. Scene changes, dialogs and the sign-in are printed to standard output;
// warnings and errors of the game go to standard error whatever the start-up
// does with the engine log. The last line says how the run ended and, when it
// failed, why. Exit codes: RunOutcome.h.
#include "apps/client/ClientOptions.h"
#include "apps/client/ContentVersion.h"
#include "apps/client/PlayThrough.h"
#include "apps/client/RunOutcome.h"
#include "apps/client/RunWatchdog.h"
#include "apps/client/SettingsFiles.h"
#include "apps/client/Signals.h"
#include "net/gateway/GatewaySettings.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FolderSceneSource.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/io/Files.h"
#include "platform/io/FolderLock.h"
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

// The last line of a run that ends before its frames, with the first error
// logged on the way, if any.
int Refuse(const std::string& why, int code) {
  const std::string cause = FirstErrorSuffix(Log::ErrorCount(), Log::FirstError());
  std::fprintf(stderr, "zarn_client: %s%s\n", why.c_str(), cause.c_str());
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
  const auto started = std::chrono::steady_clock::now();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const auto parsed = ParseClientOptions(argc, argv);
  if (!parsed.error.empty()) return Refuse(parsed.error + " (see --help)", kExitUsage);
  const auto& options = parsed.options;
  if (options.help) {
    std::fputs(ClientUsage().c_str(), stdout);
    return kExitOk;
  }
  if (options.version) {
    std::puts(ClientVersionLine().c_str());
    return kExitOk;
  }
  Log::SetLevel(options.logLevel);
  // Before anything that could wait: a stop signal or the time-out ends the
  // start-up as well as the frames.
  InstallStopSignals();
  RunWatchdog watchdog(started, options.timeoutSeconds);

  watchdog.Doing("checking the files the options name");
  if (auto fault = CheckNamedFiles(options); !fault.empty()) return Refuse(fault, kExitFailed);
  std::error_code ec;
  fs::create_directories(options.persistentFolder, ec);
  if (ec || !fs::is_directory(options.persistentFolder, ec))
    return Refuse("cannot create the persistent folder \"" + options.persistentFolder + "\": " +
                      (ec ? ec.message() : "a file stands there"),
                  kExitFailed);
  // One client at a time in a persistent folder; held until the process ends.
  watchdog.Doing("locking the persistent folder");
  auto folderLock = zarn::io::FolderLock::Acquire(options.persistentFolder);
  if (!folderLock) return Refuse("the persistent folder cannot be used: " + folderLock.error().message, kExitFailed);
  // What a killed run left half-written goes before anything reads the folder.
  if (auto removed = zarn::io::Files::RemoveAbandonedTemporaries(options.persistentFolder); !removed)
    return Refuse("the persistent folder cannot be used: " + removed.error().message, kExitFailed);
  else if (*removed > 0)
    Log::Message("removed {} temporary files that an earlier run left in \"{}\"", *removed, options.persistentFolder);
  watchdog.Doing("reading the settings files");
  std::string error;
  if (!LoadLocalSettings((fs::path(options.persistentFolder) / "config.local.json").string(), error))
    return Refuse(error, kExitFailed);
  if (!options.gatewaySettings.empty() && !LoadGatewaySettings(options.gatewaySettings, error))
    return Refuse(error, kExitFailed);
  if (auto missing = CheckGatewaySecrets(options); !missing.empty()) return Refuse(missing, kExitFailed);

  watchdog.Doing("starting the engine on the content");
  EngineConfig config;
  config.application.persistentDataPath = options.persistentFolder;
  config.application.streamingAssetsPath = options.contentFolder;
  // Content shipped anew is a new version: the start-up then clears what an
  // update installed over the content before it.
  config.application.version = zarn::client::ShippedContentVersion(config.application.version, options.contentFolder);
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
  setup.identityUrl = options.identity;
  setup.scriptsFolder = options.scriptsFolder;
  setup.trace = [](const std::string& step) { std::printf("frame %d: %s\n", Time::FrameCount(), step.c_str()); };
  // The first reason the run cannot go on; the loop ends on it.
  std::string fault;
  setup.fail = [&fault](const std::string& why) {
    if (fault.empty()) fault = why;
  };
  if (!composition.Compose(setup, error)) return Refuse(error, kExitUsage);
  zarn::ui::DialogRecorder::SetListener([](const zarn::ui::ShownDialog& dialog) {
    std::printf("frame %d: %s\n", Time::FrameCount(), zarn::ui::DialogRecorder::Describe(dialog).c_str());
  });

  bool reachedTarget = false;
  int framesAfterTarget = 0;
  // --play-through: the scripts play from the main city on; the run ends a
  // few frames after they are through.
  PlayThrough play([](const std::string& line) { std::printf("frame %d: play-through: %s\n", Time::FrameCount(), line.c_str()); });
  bool inMainCity = false;
  const auto token = SceneManager::SubscribeSceneLoaded([&](const std::string& scene) {
    std::printf("frame %d: scene \"%s\" loaded\n", Time::FrameCount(), scene.c_str());
    if (scene == options.untilScene) reachedTarget = true;
    if (scene == "MainScene") inMainCity = true;
  });

  if (!SceneManager::LoadScene(options.firstScene))
    return Refuse("cannot load the first scene \"" + options.firstScene + "\"", kExitFailed);

  using Clock = std::chrono::steady_clock;
  watchdog.FramesRunning();
  auto last = Clock::now();
  bool timedOut = false;
  bool signedIn = false;
  for (long frame = 0;; ++frame) {
    if (options.maxFrames >= 0 && frame >= options.maxFrames) break;
    if (options.maxSeconds >= 0 && Time::TimeSinceStartup() >= options.maxSeconds) break;
    if (Application::IsQuitting() || StopSignal() != 0 || !fault.empty()) break;
    const bool playEnded = play.CurrentStage() == PlayThrough::Stage::Completed || play.CurrentStage() == PlayThrough::Stage::Failed;
    if ((reachedTarget || playEnded) && ++framesAfterTarget > kFramesAfterTargetScene) break;
    if (options.timeoutSeconds >= 0 &&
        std::chrono::duration<double>(Clock::now() - started).count() >= options.timeoutSeconds) {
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
    if (options.playThrough && inMainCity) {
      play.Start();
      play.Poll();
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
  RunEnd end;
  end.waiting = WaitingFor(TakeRunSnapshot(options.untilScene, !options.gateway.empty()));
  composition.Stop();
  zarn::ui::DialogRecorder::SetListener(nullptr);
  // Which seams the run had connected, for those who look at the detail.
  if (Log::Threshold() <= zarn::engine::LogLevel::Message)
    std::fputs(ZarnDaemon::ClientComposition::SeamReport().c_str(), stdout);
  // With a gateway every part is in play, so a seam whose filler is built but
  // that stayed on its default is an error of the composition.
  const auto open = options.gateway.empty() ? std::vector<ZarnDaemon::SeamRow>{} : ZarnDaemon::SeamRegistry::BuiltButOpen();
  for (const auto& seam : open) Log::Error("seam {} is still on its default ({} fills it)", seam.name, seam.filler);

  if (options.dumpUi) std::fputs(zarn::ui::DumpWidgetTree().c_str(), stdout);
  std::fflush(stdout);
  end.frames = Time::FrameCount();
  end.gameSeconds = Time::TimeSinceStartup();
  end.signal = StopSignal();
  end.timedOut = timedOut;
  end.timeoutSeconds = options.timeoutSeconds;
  end.fault = fault;
  if (!options.untilScene.empty() && !reachedTarget) end.missedScene = options.untilScene;
  if (options.playThrough && !reachedTarget) end.unfinishedPlay = play.Unfinished();
  end.errors = Log::ErrorCount();
  end.firstError = Log::FirstError();
  const RunVerdict verdict = Conclude(end);
  std::fprintf(verdict.code == kExitOk ? stdout : stderr, "zarn_client: %s\n", verdict.lastLine.c_str());
  // A run whose trace was lost (a full disk, a closed pipe) did not do what
  // it was asked: never exit 0 then.
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && verdict.code == kExitOk) {
    std::fprintf(stderr, "zarn_client: %s, but the standard output could not be written whole\n", verdict.lastLine.c_str());
    return kExitFailed;
  }
  return verdict.code;
}
