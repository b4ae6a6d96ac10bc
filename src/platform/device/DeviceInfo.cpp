/*
 * Keeps one DeviceFacts for the whole process; Facts returns a reference to it, so SetFacts and
 * Reset show through references already held.
 */
#include "platform/device/DeviceInfo.h"

#include <utility>

namespace zarn::device {
namespace {

DeviceFacts& TheFacts() {
  static DeviceFacts facts;
  return facts;
}

}  // namespace

const DeviceFacts& DeviceInfo::Facts() noexcept { return TheFacts(); }
void DeviceInfo::SetFacts(DeviceFacts facts) { TheFacts() = std::move(facts); }
void DeviceInfo::Reset() { TheFacts() = {}; }

}  // namespace zarn::device
