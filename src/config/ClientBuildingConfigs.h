#pragma once
// The build's own identity: build number, resource version before any asset
// update, distribution channel and the crash-report SDK's credentials.
//
// The credentials are settings: they start at the build's defaults and can be
// overridden from a local configuration file that is not part of the
// repository. They are never logged.
#include <string>

class ClientBuildingConfigs {
public:
  static inline std::string BuildVersion = "1";
  static inline int Resourceversion = 1000;
  static inline std::string GameChannel = "korea_android";

  [[nodiscard]] static const std::string& CrashReportAppId() noexcept;
  [[nodiscard]] static const std::string& CrashReportAppKey() noexcept;

  // Reads "crashReportAppId" and "crashReportAppKey" from a JSON object file,
  // if the file exists. A malformed file or a value of the wrong form is
  // reported (without the value) and the defaults stay. Returns whether the
  // credentials were replaced.
  static bool LoadLocalOverrides(const std::string& path);
  // Restores the built-in defaults (for tests).
  static void ResetToDefaults();
};
