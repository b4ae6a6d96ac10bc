/*
 * Keeps one process-wide record of the settings the SDK was started with and of the event tokens
 * tracked, shared by all components of this type. The first start fills the settings, and their
 * presence is what marks the SDK as started. Tracking appends to the same record, and a reset
 * empties both parts.
 */
#include "platform/device/AttributionSdk.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace zarn::device {
namespace {

struct Record {
  std::optional<AttributionSettings> started;
  std::vector<std::string> events;
};

Record& TheRecord() {
  static Record record;
  return record;
}

}  // namespace

void AttributionSdk::OnCreated() {
  // The SDK keeps its object through scene loads: its events come at any time.
  if (!Object().Parent()) engine::SceneObject::DontDestroyOnLoad(Object());
}

void AttributionSdk::StartSdk() {
  auto& record = TheRecord();
  if (record.started) {
    engine::Log::Warning("attribution SDK: already started, the second start is ignored");
    return;
  }
  // This is a copy, so changing the component's settings afterwards does not alter what
  // StartedWith returns.
  record.started = settings;
}

const std::optional<AttributionSettings>& AttributionSdk::StartedWith() noexcept { return TheRecord().started; }

void AttributionSdk::TrackEvent(const std::string& eventToken) {
  // An early event only causes a warning; it is still recorded below.
  if (!TheRecord().started) engine::Log::Warning("attribution SDK: event {} tracked before the SDK started", eventToken);
  TheRecord().events.push_back(eventToken);
}

const std::vector<std::string>& AttributionSdk::TrackedEvents() noexcept { return TheRecord().events; }

void AttributionSdk::Reset() { TheRecord() = {}; }

}  // namespace zarn::device
