/*
 * Passes the address on to Java as it stands, using the two- or three-argument form of one static
 * method depending on whether parameters are given.
 */
#include "channel/GWebManager.h"

#include "platform/device/JavaBridge.h"

namespace ZarnAux {

using zarn::device::JavaBridge;

void GWebManager::openBuildInUrl(const std::string& url) {
  JavaBridge::CallStatic(kWebViewClass, "openUrl", {JavaBridge::CurrentActivity(), url});
}

void GWebManager::openBuildInUrlWithParam(const std::string& url, const std::string& args) {
  JavaBridge::CallStatic(kWebViewClass, "openUrl", {JavaBridge::CurrentActivity(), url, args});
}

}  // namespace ZarnAux
