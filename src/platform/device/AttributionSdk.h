#pragma once
// Stand-in for the attribution analytics SDK: a component carrying the SDK's
// settings, started once with them, and the events tracked since, by their
// event token. Nothing leaves the process; tests read the record. Main thread.
#include "platform/engine/Component.h"

#include <optional>
#include <string>
#include <vector>

namespace zarn::device {

struct AttributionSettings {
  enum class Environment { Sandbox, Production };
  enum class LogLevel { Verbose, Debug, Info, Warn, Error, Suppress };

  std::string appToken;
  Environment environment = Environment::Sandbox;
  LogLevel logLevel = LogLevel::Info;
  bool sendInBackground = false;
  bool eventBuffering = false;
  bool launchDeferredDeeplink = true;
};

class AttributionSdk : public engine::Component {
public:
  // The SDK's settings, with the component's defaults.
  AttributionSettings settings;

  // Starts the SDK with this component's settings; a later start is ignored
  // (logged).
  void StartSdk();

  // The settings the SDK was started with; nothing before it started.
  [[nodiscard]] static const std::optional<AttributionSettings>& StartedWith() noexcept;
  static void TrackEvent(const std::string& eventToken);
  [[nodiscard]] static const std::vector<std::string>& TrackedEvents() noexcept;
  // Not started, nothing tracked (tests).
  static void Reset();

protected:
  void OnCreated() override;
};

}  // namespace zarn::device
