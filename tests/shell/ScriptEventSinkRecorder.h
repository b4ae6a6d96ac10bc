#pragma once
// A script side for tests: records what the bus hands to "DistributeCSEvents"
// and "DistributeIGBEvents", and can react to a call (raise an error, post more).
#include "shell/Events.h"
#include "shell/NotificationCenter.h"
#include "shell/ScriptEventSink.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::test {

class ScriptEventSinkRecorder final : public ZarnNotification::ScriptEventSink {
public:
  struct Call {
    std::string function;  // "DistributeCSEvents" or "DistributeIGBEvents"
    int eventID = 0;
    std::optional<ZarnNotification::ScriptArgs> param;  // nothing: no array at all
  };

  bool up = true;
  std::vector<Call> calls;
  // Runs inside each call, after it has been recorded.
  std::function<void(const Call&)> onCall;

  [[nodiscard]] bool IsLuaStartupSuccess() const override { return up; }
  void DistributeCSEvents(int eventID, const ZarnNotification::ScriptArgs* param) override {
    Record({"DistributeCSEvents", eventID, param ? std::optional(*param) : std::nullopt});
  }
  void DistributeIGBEvents(int eventID, const ZarnNotification::ScriptArgs& param) override {
    Record({"DistributeIGBEvents", eventID, param});
  }

  // Makes a recorder the bus's script side (and removes it again on Reset).
  static std::shared_ptr<ScriptEventSinkRecorder> Install() {
    auto sink = std::make_shared<ScriptEventSinkRecorder>();
    ZarnNotification::NotificationCenter::GetInstance().SetScriptEventSink(sink);
    return sink;
  }

private:
  void Record(Call call) {
    calls.push_back(call);
    if (onCall) onCall(call);  // may record more calls
  }
};

// Puts the process-wide bus back as a fresh one would be: no handlers, no
// held IGB events, no script side.
inline void ResetBus() {
  auto& bus = ZarnNotification::NotificationCenter::GetInstance();
  bus.SetScriptEventSink(nullptr);
  bus.CheckIGBEventsQueue();
  for (auto& entry : ZarnNotification::Events::EventTable()) entry.second = nullptr;
}

// The bus's handlers when a test began. Restore puts them back, with no held
// IGB events and no script side: what the test added goes, and the handlers
// of objects that live as long as the process (made once, by whichever test
// needed them first) are still there for the tests after it.
class BusSnapshot {
public:
  BusSnapshot() : handlers_(ZarnNotification::Events::EventTable()) {}
  void Restore() const {
    ResetBus();
    for (const auto& [name, list] : handlers_) ZarnNotification::Events::EventTable().at(name) = list;
  }

private:
  ZarnNotification::Events::Table handlers_;
};

}  // namespace zarn::test
