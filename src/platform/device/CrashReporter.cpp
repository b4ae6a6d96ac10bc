#include "platform/device/CrashReporter.h"

namespace zarn::device {
namespace {

struct State {
  bool initialised = false;
  std::string appId;
  std::string appKey;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

void CrashReporter::Init(const std::string& appId, const std::string& appKey) {
  TheState() = {true, appId, appKey};
}

bool CrashReporter::IsInitialised() noexcept { return TheState().initialised; }
const std::string& CrashReporter::AppId() noexcept { return TheState().appId; }
bool CrashReporter::HasKey(const std::string& key) noexcept { return TheState().appKey == key; }
void CrashReporter::Reset() noexcept { TheState() = {}; }

}  // namespace zarn::device
