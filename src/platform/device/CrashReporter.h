#pragma once
// Stand-in for the crash-report SDK: records that it was initialised and with
// which application id, so tests can check the start-up. The key is held for
// the SDK's use only; nothing here prints it.
#include <string>

namespace zarn::device {

class CrashReporter {
public:
  static void Init(const std::string& appId, const std::string& appKey);
  [[nodiscard]] static bool IsInitialised() noexcept;
  [[nodiscard]] static const std::string& AppId() noexcept;
  // Whether the key given to Init equals `key` (the key itself is not exposed).
  [[nodiscard]] static bool HasKey(const std::string& key) noexcept;
  static void Reset() noexcept;
};

}  // namespace zarn::device
