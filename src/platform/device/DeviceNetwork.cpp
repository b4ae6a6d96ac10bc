/*
 * Keeps a settable reachability value in an atomic and the list of requested URLs behind a mutex,
 * so the two are guarded separately.
 */
#include "platform/device/DeviceNetwork.h"

#include "platform/engine/Log.h"

#include <atomic>
#include <mutex>

namespace zarn::device {

namespace {

std::atomic<NetworkReachability> reachability{NetworkReachability::ReachableViaLocalAreaNetwork};
std::mutex lock;
std::vector<std::string> opened;

}  // namespace

NetworkReachability DeviceNetwork::InternetReachability() noexcept { return reachability.load(); }

void DeviceNetwork::SetInternetReachability(NetworkReachability value) noexcept { reachability.store(value); }

void DeviceNetwork::OpenURL(const std::string& url) {
  // Logged before the lock is taken, so the mutex covers only the append.
  zarn::engine::Log::Message("device: open \"{}\"", url);
  std::lock_guard guard(lock);
  opened.push_back(url);
}

std::vector<std::string> DeviceNetwork::OpenedURLs() {
  // The list is copied under the lock; a later OpenURL or Reset does not change the copy the
  // caller holds.
  std::lock_guard guard(lock);
  return opened;
}

void DeviceNetwork::Reset() {
  reachability.store(NetworkReachability::ReachableViaLocalAreaNetwork);
  std::lock_guard guard(lock);
  opened.clear();
}

}  // namespace zarn::device
