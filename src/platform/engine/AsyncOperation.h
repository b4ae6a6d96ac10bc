#pragma once
// An asynchronous scene load. Its progress climbs to 0.9 over the load's
// frames and stops there while activation is held; once activation is allowed
// the scene completes on a later frame (progress 1, done). A load that cannot
// start (unknown or broken scene) is Failed(), logged, and never done.
#include "platform/engine/AsyncRequest.h"

#include <string>

namespace zarn::engine {

namespace detail {
class SceneLoader;
}

class AsyncOperation : public AsyncRequest {
public:
  explicit AsyncOperation(std::string sceneName);

  [[nodiscard]] const std::string& SceneName() const noexcept { return sceneName_; }
  [[nodiscard]] bool AllowSceneActivation() const noexcept { return allowSceneActivation_; }
  // True by default. Holding it keeps a finished load at 0.9.
  void SetAllowSceneActivation(bool allow) noexcept;
  [[nodiscard]] bool Failed() const noexcept { return failed_; }

private:
  friend class detail::SceneLoader;
  std::string sceneName_;
  bool allowSceneActivation_ = true;
  int allowedFrame_;  // frame count when activation was last allowed (or the load asked for)
  bool failed_ = false;
  int stepsDone_ = 0;
};

}  // namespace zarn::engine
