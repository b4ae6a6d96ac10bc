// The headless client: starts the engine on the built content, runs the first
// scene and drives frames until the application quits or a stop condition is
// met. Scene changes are printed to standard output, since the start-up
// switches the engine log off.
#include "apps/client/ClientOptions.h"
#include "config/ClientBuildingConfigs.h"
#include "net/gateway/GatewaySettings.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FolderSceneSource.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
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

int main(int argc, char** argv) {
  const auto parsed = zarn::client::ParseClientOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "zarn_client: %s\n(see --help)\n", parsed.error.c_str());
    return 2;
  }
  const auto& options = parsed.options;
  if (options.help) {
    std::fputs(zarn::client::ClientUsage().c_str(), stdout);
    return 0;
  }

  std::error_code ec;
  if (!fs::is_directory(options.contentFolder, ec)) {
    std::fprintf(stderr, "zarn_client: content folder \"%s\" does not exist (build it with scripts/run)\n",
                 options.contentFolder.c_str());
    return 1;
  }
  fs::create_directories(options.persistentFolder, ec);
  if (ec) {
    std::fprintf(stderr, "zarn_client: cannot create the persistent folder \"%s\": %s\n",
                 options.persistentFolder.c_str(), ec.message().c_str());
    return 1;
  }
  const auto localConfig = (fs::path(options.persistentFolder) / "config.local.json").string();
  ClientBuildingConfigs::LoadLocalOverrides(localConfig);
  GatewaySettings::LoadFromFile(localConfig);
  if (!options.gatewaySettings.empty() && !GatewaySettings::LoadFromFile(options.gatewaySettings)) {
    std::fprintf(stderr, "zarn_client: the gateway settings \"%s\" are missing or wrong (see the log)\n",
                 options.gatewaySettings.c_str());
    return 1;
  }

  EngineConfig config;
  config.application.persistentDataPath = options.persistentFolder;
  config.application.streamingAssetsPath = options.contentFolder;
  config.resourcesFolder = (fs::path(options.contentFolder) / "Resources").string();
  Engine engine(config);
  SceneManager::AddSource(std::make_shared<FolderSceneSource>(options.contentFolder));
  // The start-up library composes the client from the options.
  ZarnDaemon::ClientComposition composition;
  ZarnDaemon::ClientSetup setup;
  setup.gateway = options.gateway;
  setup.caFile = options.caFile;
  setup.developerUser = options.developerUser;
  setup.trace = [](const std::string& step) { std::printf("frame %d: %s\n", Time::FrameCount(), step.c_str()); };
  std::string compositionError;
  if (!composition.Compose(setup, compositionError)) {
    std::fprintf(stderr, "zarn_client: %s\n", compositionError.c_str());
    return 2;
  }

  bool reachedTarget = false;
  int framesAfterTarget = 0;
  const auto token = SceneManager::SubscribeSceneLoaded([&](const std::string& scene) {
    std::printf("frame %d: scene \"%s\" loaded\n", Time::FrameCount(), scene.c_str());
    std::fflush(stdout);
    if (scene == options.untilScene) reachedTarget = true;
  });

  if (!SceneManager::LoadScene(options.firstScene)) {
    std::fprintf(stderr, "zarn_client: cannot load the first scene \"%s\"\n", options.firstScene.c_str());
    return 1;
  }

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  for (long frame = 0;; ++frame) {
    if (options.maxFrames >= 0 && frame >= options.maxFrames) break;
    if (options.maxSeconds >= 0 && Time::TimeSinceStartup() >= options.maxSeconds) break;
    if (Application::IsQuitting()) break;
    if (reachedTarget && ++framesAfterTarget > zarn::client::kFramesAfterTargetScene) break;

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
  }
  SceneManager::UnsubscribeSceneLoaded(token);
  composition.Stop();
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

  if (!options.untilScene.empty() && !reachedTarget) {
    std::fprintf(stderr, "zarn_client: scene \"%s\" was not reached within the frame limit\n", options.untilScene.c_str());
    return 1;
  }
  std::printf("zarn_client: stopped after %d frames (%.2f s of game time)\n", Time::FrameCount(), Time::TimeSinceStartup());
  if (options.dumpUi) std::fputs(zarn::ui::DumpWidgetTree().c_str(), stdout);
  return 0;
}
