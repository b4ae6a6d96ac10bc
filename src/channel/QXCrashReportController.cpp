/*
 * Passes each crash-reporting call straight to zarn::device::CrashReporter and keeps no state of
 * its own. Results come back as CrashReporter gives them, and nothing is checked, logged or caught
 * on the way, so an exception thrown below reaches the caller. Whatever order the set-up calls
 * need is therefore not enforced here.
 */
#include "channel/QXCrashReportController.h"

#include <utility>

using zarn::device::CrashReporter;

std::string QXCrashReportController::PluginVersion() { return CrashReporter::PluginVersion(); }
// The two spellings differ by one letter, IsInitialized here and IsInitialised in CrashReporter,
// so a search for one misses the other.
bool QXCrashReportController::IsInitialized() { return CrashReporter::IsInitialised(); }
bool QXCrashReportController::AutoQuitApplicationAfterReport() { return CrashReporter::AutoQuitApplicationAfterReport(); }
void QXCrashReportController::ConfigCrashReporter(int type, int logLevel) { CrashReporter::ConfigCrashReporter(type, logLevel); }
void QXCrashReportController::InitWithAppId(const std::string& appId) { CrashReporter::InitWithAppId(appId); }
void QXCrashReportController::EnableExceptionHandler() { CrashReporter::EnableExceptionHandler(); }
// Taken by value and moved on, so no further copy of the callback is made here.
void QXCrashReportController::RegisterLogCallback(LogCallback callback) { CrashReporter::RegisterLogCallback(std::move(callback)); }
void QXCrashReportController::UnregisterLogCallback(LogCallback callback) {
  CrashReporter::UnregisterLogCallback(std::move(callback));
}
void QXCrashReportController::SetLogCallbackExtrasHandler(ExtrasHandler handler) {
  CrashReporter::SetLogCallbackExtrasHandler(std::move(handler));
}
// The exception goes on by reference, so its dynamic type is kept and a virtual call such as
// what() still reaches the derived class.
void QXCrashReportController::ReportException(const std::exception& exception, const std::string& message) {
  CrashReporter::ReportException(exception, message);
}
// For a failure with no C++ exception object at hand. All three parameters are strings, so the
// compiler does not notice two of them swapped.
void QXCrashReportController::ReportException(const std::string& name, const std::string& message,
                                              const std::string& stackTrace) {
  CrashReporter::ReportException(name, message, stackTrace);
}
void QXCrashReportController::SetUserId(const std::string& userId) { CrashReporter::SetUserId(userId); }
void QXCrashReportController::SetScene(int sceneId) { CrashReporter::SetScene(sceneId); }
void QXCrashReportController::AddSceneData(const std::string& key, const std::string& value) {
  CrashReporter::AddSceneData(key, value);
}
void QXCrashReportController::ConfigDebugMode(bool enable) { CrashReporter::ConfigDebugMode(enable); }
void QXCrashReportController::ConfigAutoQuitApplication(bool autoQuit) { CrashReporter::ConfigAutoQuitApplication(autoQuit); }
void QXCrashReportController::ConfigAutoReportLogLevel(int level) { CrashReporter::ConfigAutoReportLogLevel(level); }
// Channel, version and user are all strings too; only their position tells them apart.
void QXCrashReportController::ConfigDefault(const std::string& channel, const std::string& version, const std::string& user,
                                            std::int64_t delay) {
  CrashReporter::ConfigDefault(channel, version, user, delay);
}
void QXCrashReportController::DebugLog(const std::string& tag, const std::string& format,
                                       const std::vector<std::string>& arguments) {
  CrashReporter::DebugLog(tag, format, arguments);
}
void QXCrashReportController::PrintLog(int level, const std::string& format, const std::vector<std::string>& arguments) {
  CrashReporter::PrintLog(level, format, arguments);
}
