#pragma once
// Stand-in for the crash-report SDK: records that it was initialised and with
// which application id, so tests can check the start-up, and every further
// operation of the SDK by name with its arguments ("SetUserId(1001)"). The
// key is held for the SDK's use only; nothing here prints or records it.
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zarn::device {

class CrashReporter {
public:
  using LogCallback = std::function<void(const std::string& condition, const std::string& stackTrace, int logType)>;
  using ExtrasHandler = std::function<std::map<std::string, std::string>()>;
  static constexpr const char* kPluginVersion = "headless-1.0";

  static void Init(const std::string& appId, const std::string& appKey);
  [[nodiscard]] static bool IsInitialised() noexcept;
  [[nodiscard]] static const std::string& AppId() noexcept;
  // Whether the key given to Init equals `key` (the key itself is not exposed).
  [[nodiscard]] static bool HasKey(const std::string& key) noexcept;

  // The SDK's other operations.
  [[nodiscard]] static std::string PluginVersion();
  [[nodiscard]] static bool AutoQuitApplicationAfterReport() noexcept;
  static void ConfigCrashReporter(int type, int logLevel);
  static void InitWithAppId(const std::string& appId);
  static void EnableExceptionHandler();
  static void RegisterLogCallback(LogCallback callback);
  static void UnregisterLogCallback(LogCallback callback);
  static void SetLogCallbackExtrasHandler(ExtrasHandler handler);
  static void ReportException(const std::exception& exception, const std::string& message);
  static void ReportException(const std::string& name, const std::string& message, const std::string& stackTrace);
  static void SetUserId(const std::string& userId);
  static void SetScene(int sceneId);
  static void AddSceneData(const std::string& key, const std::string& value);
  static void ConfigDebugMode(bool enable);
  static void ConfigAutoQuitApplication(bool autoQuit);
  static void ConfigAutoReportLogLevel(int level);
  static void ConfigDefault(const std::string& channel, const std::string& version, const std::string& user,
                            std::int64_t delay);
  static void DebugLog(const std::string& tag, const std::string& format, const std::vector<std::string>& arguments);
  static void PrintLog(int level, const std::string& format, const std::vector<std::string>& arguments);

  // The operations asked for since the last Reset, in order.
  [[nodiscard]] static const std::vector<std::string>& Calls() noexcept;
  [[nodiscard]] static const std::string& UserId() noexcept;
  [[nodiscard]] static bool HasLogCallback() noexcept;
  static void Reset() noexcept;
};

}  // namespace zarn::device
