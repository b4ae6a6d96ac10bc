#pragma once
// Stand-in for the device's network state and its system URL handler: the
// reachability is a setting (a local area network by default), and the
// addresses handed to the system are recorded instead of opened.
#include <string>
#include <vector>

namespace zarn::device {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class DeviceNetwork {
public:
  [[nodiscard]] static NetworkReachability InternetReachability() noexcept;
  static void SetInternetReachability(NetworkReachability reachability) noexcept;
  // The system's URL handler: logged and recorded.
  static void OpenURL(const std::string& url);
  [[nodiscard]] static std::vector<std::string> OpenedURLs();
  // Back to a local area network and no address opened (tests).
  static void Reset();
};

}  // namespace zarn::device
