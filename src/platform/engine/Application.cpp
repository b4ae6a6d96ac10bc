/*
 * Reads and writes the app state held by the current engine's world, which is looked up afresh on
 * every call, so nothing is cached here. Getters go through State(), recorded settings through
 * Change(), and SetFacts replaces the facts in place. Values are stored as given, without range
 * checks; the log switch is also passed on to Log, and Quit() is handed to the world.
 */
#include "platform/engine/Application.h"

#include "platform/engine/Log.h"
#include "platform/engine/detail/World.h"

namespace zarn::engine {
namespace {

const detail::AppState& State() noexcept {
  // Static because getters return references into the result; a local object would leave them
  // dangling.
  static const detail::AppState defaults;
  auto* world = detail::World::TryGet();
  return world ? world->app : defaults;
}

// Runs `change` on the current engine's state; nothing without an engine.
template <class F>
void Change(F&& change) noexcept {
  // The callback gets the live state by reference, so a setter's lambda must take auto& or its
  // write would be lost in a copy.
  if (auto* world = detail::World::TryGet()) change(world->app);
}

}  // namespace

// These references point at the stored strings themselves, so a later SetFacts on that engine
// changes what a holder reads; copy the value to keep it.
const std::string& Application::PersistentDataPath() noexcept { return State().facts.persistentDataPath; }
const std::string& Application::DataPath() noexcept { return State().facts.dataPath; }
const std::string& Application::StreamingAssetsPath() noexcept { return State().facts.streamingAssetsPath; }
const std::string& Application::Version() noexcept { return State().facts.version; }
std::string_view PlatformName(RuntimePlatform platform) noexcept {
  // No default case, so compilers can warn when a new enumerator is left out; a value cast from
  // outside the enum ends at "Unknown".
  switch (platform) {
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
    case RuntimePlatform::WindowsEditor: return "WindowsEditor";
    case RuntimePlatform::OSXEditor: return "OSXEditor";
    case RuntimePlatform::LinuxEditor: return "LinuxEditor";
  }
  return "Unknown";
}

RuntimePlatform Application::Platform() noexcept { return State().facts.platform; }
int Application::SystemMemoryMB() noexcept { return State().facts.systemMemoryMB; }
int Application::ScreenWidth() noexcept { return State().facts.screenWidth; }
int Application::ScreenHeight() noexcept { return State().facts.screenHeight; }
const ApplicationFacts& Application::Facts() noexcept {
  // The engine's first: cameras read the screen's size for every point they convert.
  if (const detail::World* world = detail::World::TryGet()) return world->app.facts;
  return State().facts;
}

// Overwrites the whole record: a fresh ApplicationFacts with only screenWidth set to 1280 also
// puts the paths and version back to their defaults. To change one fact, copy Facts(), edit the
// copy and pass it back.
void Application::SetFacts(const ApplicationFacts& facts) {
  if (auto* world = detail::World::TryGet()) world->app.facts = facts;
}

void Application::SetSwapInterval(int interval) noexcept { Change([&](auto& s) { s.swapInterval = interval; }); }
int Application::SwapInterval() noexcept { return State().swapInterval; }
void Application::SetTargetFrameRate(int fps) noexcept { Change([&](auto& s) { s.targetFrameRate = fps; }); }
int Application::TargetFrameRate() noexcept { return State().targetFrameRate; }

void Application::SetBackgroundLoadingPriority(ThreadPriority priority) noexcept {
  Change([&](auto& s) { s.backgroundLoadingPriority = priority; });
}
ThreadPriority Application::BackgroundLoadingPriority() noexcept { return State().backgroundLoadingPriority; }

void Application::SetScreenSleepTimeout(int timeout) noexcept {
  Change([&](auto& s) { s.screenSleepTimeout = timeout; });
}
int Application::ScreenSleepTimeout() noexcept { return State().screenSleepTimeout; }

void Application::SetAutoSimulation3D(bool on) noexcept { Change([&](auto& s) { s.autoSimulation3D = on; }); }
bool Application::AutoSimulation3D() noexcept { return State().autoSimulation3D; }
void Application::SetAutoSimulation2D(bool on) noexcept { Change([&](auto& s) { s.autoSimulation2D = on; }); }
bool Application::AutoSimulation2D() noexcept { return State().autoSimulation2D; }

void Application::SetLogEnabled(bool on) noexcept {
  Change([&](auto& s) { s.logEnabled = on; });
  // Outside Change(), so the log's own switch follows the call even when no engine is there to
  // record it.
  Log::SetEnabled(on);
}
bool Application::LogEnabled() noexcept { return State().logEnabled; }

void Application::Quit() {
  if (auto* world = detail::World::TryGet()) world->RequestQuit();
}

bool Application::IsQuitting() noexcept { return State().quitRequested; }

}  // namespace zarn::engine
