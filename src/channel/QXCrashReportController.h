/*
 * Gives callers static crash-reporting functions without their naming CrashReporter themselves.
 * The two callback types are aliases of CrashReporter's own, so a change of signature there
 * reaches the callers of this class as well.
 */
#pragma once
// A static wrapper over the crash-report SDK: each operation hands its
// arguments on unchanged to the SDK's operation of the same meaning.
#include "platform/device/CrashReporter.h"

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

// Holds no data and has only static functions, so no instance is needed and no lifetime has to be
// managed.
class QXCrashReportController {
public:
  using LogCallback = zarn::device::CrashReporter::LogCallback;
  using ExtrasHandler = zarn::device::CrashReporter::ExtrasHandler;

  [[nodiscard]] static std::string PluginVersion();
  [[nodiscard]] static bool IsInitialized();
  [[nodiscard]] static bool AutoQuitApplicationAfterReport();
  static void ConfigCrashReporter(int type, int logLevel);
  static void InitWithAppId(const std::string& appId);
  static void EnableExceptionHandler();
  static void RegisterLogCallback(LogCallback callback);
  static void UnregisterLogCallback(LogCallback callback);
  static void SetLogCallbackExtrasHandler(ExtrasHandler handler);
  // The number of arguments picks the overload: an exception and a message come here, three
  // strings go to the next one.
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
  // The arguments must already be strings; numbers are converted by the caller before the call.
  static void DebugLog(const std::string& tag, const std::string& format, const std::vector<std::string>& arguments);
  static void PrintLog(int level, const std::string& format, const std::vector<std::string>& arguments);
};
