#pragma once
// Opens web pages in the maker's web-view library on the device: the static
// "openUrl" of com.pellumar.gwebviewlib.GWebManager with the current activity
// and the address (and its parameters). A Java exception reaches the caller.
// Called by the scripts only. Main thread.
#include <string>
#include <string_view>

namespace ZarnAux {

class GWebManager {
public:
  static constexpr std::string_view kWebViewClass = "com.pellumar.gwebviewlib.GWebManager";

  static void openBuildInUrl(const std::string& url);
  static void openBuildInUrlWithParam(const std::string& url, const std::string& args);
};

}  // namespace ZarnAux
