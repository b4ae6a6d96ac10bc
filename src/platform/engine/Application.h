#pragma once
// Facts about the running application, set by whoever runs the engine (the
// client program or a test), and the settings the game asks of the platform,
// recorded so tests can check them. Every call goes to the current engine;
// with no engine the getters give the defaults and the setters do nothing.
#include <string>
#include <string_view>

namespace zarn::engine {

enum class RuntimePlatform {
  Android,
  IPhonePlayer,
  WindowsPlayer,
  OSXPlayer,
  LinuxPlayer,
  WebGLPlayer,
  WindowsEditor,
  OSXEditor,
  LinuxEditor,
};

// The platform's name as the engine writes it ("Android", "LinuxPlayer", ...).
[[nodiscard]] std::string_view PlatformName(RuntimePlatform platform) noexcept;

enum class ThreadPriority { Low, BelowNormal, Normal, High };

// What the runner tells the engine about the device it pretends to be.
struct ApplicationFacts {
  std::string persistentDataPath = "persistent";
  std::string streamingAssetsPath = "streaming";
  // The game's data folder inside its project ("<project>/Assets").
  std::string dataPath = "project/Assets";
  std::string version = "1.0.0";
  RuntimePlatform platform = RuntimePlatform::Android;
  int systemMemoryMB = 4096;
  int screenWidth = 1920;
  int screenHeight = 1080;
};

// Screen sleep time-outs with a meaning of their own; others are seconds.
inline constexpr int kSleepTimeoutNeverSleep = -1;
inline constexpr int kSleepTimeoutSystemSetting = -2;

class Application {
public:
  [[nodiscard]] static const std::string& PersistentDataPath() noexcept;
  [[nodiscard]] static const std::string& StreamingAssetsPath() noexcept;
  [[nodiscard]] static const std::string& DataPath() noexcept;
  [[nodiscard]] static const std::string& Version() noexcept;
  [[nodiscard]] static RuntimePlatform Platform() noexcept;
  [[nodiscard]] static int SystemMemoryMB() noexcept;
  [[nodiscard]] static int ScreenWidth() noexcept;
  [[nodiscard]] static int ScreenHeight() noexcept;
  // The runner changes facts at run time through these.
  static void SetFacts(const ApplicationFacts& facts);
  [[nodiscard]] static const ApplicationFacts& Facts() noexcept;

  // Recorded settings.
  static void SetSwapInterval(int interval) noexcept;
  [[nodiscard]] static int SwapInterval() noexcept;
  static void SetTargetFrameRate(int fps) noexcept;
  [[nodiscard]] static int TargetFrameRate() noexcept;
  static void SetBackgroundLoadingPriority(ThreadPriority priority) noexcept;
  [[nodiscard]] static ThreadPriority BackgroundLoadingPriority() noexcept;
  static void SetScreenSleepTimeout(int timeout) noexcept;
  [[nodiscard]] static int ScreenSleepTimeout() noexcept;
  static void SetAutoSimulation3D(bool on) noexcept;
  [[nodiscard]] static bool AutoSimulation3D() noexcept;
  static void SetAutoSimulation2D(bool on) noexcept;
  [[nodiscard]] static bool AutoSimulation2D() noexcept;

  // The engine log's output switch (Log::SetEnabled); switched back on when
  // the engine that switched it off goes.
  static void SetLogEnabled(bool on) noexcept;
  [[nodiscard]] static bool LogEnabled() noexcept;

  // Asks the application to quit. Every active component gets OnQuit once: at
  // the end of the current frame, or at once when asked between frames. The
  // runner stops driving frames when IsQuitting() is true after a frame.
  static void Quit();
  [[nodiscard]] static bool IsQuitting() noexcept;
};

}  // namespace zarn::engine
