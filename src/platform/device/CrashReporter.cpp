/*
 * Stands in for a crash reporting SDK by remembering what it was told instead of sending anything.
 * One function-local static holds the current values and a list of calls as text. Most setters
 * append a line to that list through Record, some after updating a value, and the getters read the
 * same static. Nothing is locked, so callers must not use it from several threads at once.
 */
#include "platform/device/CrashReporter.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <utility>

namespace zarn::device {
namespace {

struct State {
  bool initialised = false;
  std::string appId;
  std::string appKey;
  std::string userId;
  bool autoQuit = false;
  CrashReporter::LogCallback logCallback;
  CrashReporter::ExtrasHandler extras;
  // Calls in the order they were made, one formatted line each; it grows until Reset.
  std::vector<std::string> calls;
};

State& TheState() {
  static State state;
  return state;
}

// The format string is checked against the argument types at compile time, so a mismatched
// placeholder does not build. For example, SetScene(3) appends "SetScene(3)".
template <class... A> void Record(fmt::format_string<A...> format, A&&... arguments) {
  TheState().calls.push_back(fmt::format(format, std::forward<A>(arguments)...));
}

}  // namespace

// Unlike InitWithAppId, this stores the key and adds no line to the call list, so a check on
// Calls() will not show it.
void CrashReporter::Init(const std::string& appId, const std::string& appKey) {
  auto& state = TheState();
  state.initialised = true;
  state.appId = appId;
  state.appKey = appKey;
}

bool CrashReporter::IsInitialised() noexcept { return TheState().initialised; }
const std::string& CrashReporter::AppId() noexcept { return TheState().appId; }
bool CrashReporter::HasKey(const std::string& key) noexcept { return TheState().appKey == key; }

std::string CrashReporter::PluginVersion() { return kPluginVersion; }
bool CrashReporter::AutoQuitApplicationAfterReport() noexcept { return TheState().autoQuit; }

void CrashReporter::ConfigCrashReporter(int type, int logLevel) { Record("ConfigCrashReporter({}, {})", type, logLevel); }

// Leaves any key from an earlier Init in place, so HasKey still answers for that key.
void CrashReporter::InitWithAppId(const std::string& appId) {
  TheState().initialised = true;
  TheState().appId = appId;
  Record("InitWithAppId({})", appId);
}

void CrashReporter::EnableExceptionHandler() { Record("EnableExceptionHandler()"); }

void CrashReporter::RegisterLogCallback(LogCallback callback) {
  TheState().logCallback = std::move(callback);
  Record("RegisterLogCallback()");
}

// The argument is ignored: whichever callback is registered gets cleared, and the call is recorded
// even when there was none.
void CrashReporter::UnregisterLogCallback(LogCallback) {
  TheState().logCallback = nullptr;
  Record("UnregisterLogCallback()");
}

void CrashReporter::SetLogCallbackExtrasHandler(ExtrasHandler handler) {
  TheState().extras = std::move(handler);
  Record("SetLogCallbackExtrasHandler()");
}

// Only the text of what() is kept, not the exception's type. This overload writes two fields and
// the one below three, which tells their lines apart in the list.
void CrashReporter::ReportException(const std::exception& exception, const std::string& message) {
  Record("ReportException({}, {})", exception.what(), message);
}

void CrashReporter::ReportException(const std::string& name, const std::string& message, const std::string& stackTrace) {
  Record("ReportException({}, {}, {})", name, message, stackTrace);
}

void CrashReporter::SetUserId(const std::string& userId) {
  TheState().userId = userId;
  Record("SetUserId({})", userId);
}

void CrashReporter::SetScene(int sceneId) { Record("SetScene({})", sceneId); }
void CrashReporter::AddSceneData(const std::string& key, const std::string& value) { Record("AddSceneData({}, {})", key, value); }
void CrashReporter::ConfigDebugMode(bool enable) { Record("ConfigDebugMode({})", enable); }

void CrashReporter::ConfigAutoQuitApplication(bool autoQuit) {
  TheState().autoQuit = autoQuit;
  Record("ConfigAutoQuitApplication({})", autoQuit);
}

void CrashReporter::ConfigAutoReportLogLevel(int level) { Record("ConfigAutoReportLogLevel({})", level); }

void CrashReporter::ConfigDefault(const std::string& channel, const std::string& version, const std::string& user,
                                  std::int64_t delay) {
  Record("ConfigDefault({}, {}, {}, {})", channel, version, user, delay);
}

// The caller's format is recorded as plain text and its placeholders are not filled in. With tag
// "net", format "{0} of {1}" and arguments "3" and "5", the line is "DebugLog(net, {0} of {1}, [3,
// 5])".
void CrashReporter::DebugLog(const std::string& tag, const std::string& format, const std::vector<std::string>& arguments) {
  Record("DebugLog({}, {}, [{}])", tag, format, fmt::join(arguments, ", "));
}

void CrashReporter::PrintLog(int level, const std::string& format, const std::vector<std::string>& arguments) {
  Record("PrintLog({}, {}, [{}])", level, format, fmt::join(arguments, ", "));
}

// The reference is to the live list, so later calls show up in it and Reset empties it; copy it to
// keep a snapshot.
const std::vector<std::string>& CrashReporter::Calls() noexcept { return TheState().calls; }
const std::string& CrashReporter::UserId() noexcept { return TheState().userId; }
bool CrashReporter::HasLogCallback() noexcept { return static_cast<bool>(TheState().logCallback); }
// Assigns a fresh State, which also drops both stored handlers and whatever they captured.
void CrashReporter::Reset() noexcept { TheState() = {}; }

}  // namespace zarn::device
