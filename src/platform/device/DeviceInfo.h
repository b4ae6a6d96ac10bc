#pragma once
// What the device tells about itself (the engine's system information on a
// phone): its unique identifier, names and model, the operating system, the
// application's product name and package identifier, the system language
// and the battery level. The runner sets them; tests set their own. Main thread.
#include <string>
#include <string_view>

namespace zarn::device {

// The system languages the engine knows, in its own order.
enum class SystemLanguage {
  Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English,
  Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hungarian, Icelandic, Indonesian,
  Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian,
  SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese,
  ChineseSimplified, ChineseTraditional, Unknown,
};

struct DeviceFacts {
  std::string uniqueIdentifier = "headless-device";
  std::string deviceName = "headless";
  std::string deviceModel = "Zarn headless";
  std::string deviceType = "Handheld";
  std::string operatingSystem = "Android OS (headless)";
  std::string productName = "Zarn";
  std::string applicationIdentifier = "com.pellumar.zarn";
  SystemLanguage systemLanguage = SystemLanguage::English;
  float batteryLevel = -1.0f;  // 0 to 1; -1 when the device does not know it
};

class DeviceInfo {
public:
  [[nodiscard]] static const DeviceFacts& Facts() noexcept;
  static void SetFacts(DeviceFacts facts);
  // Back to the defaults above (tests).
  static void Reset();
};

}  // namespace zarn::device
