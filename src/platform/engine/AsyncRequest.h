#pragma once
// A pending engine request with a done flag and a progress, for routines to
// wait on (co_await WaitUntilDone(request)). Loads derive from it and carry
// their results; whoever performs the work sets the progress and completes it.
namespace zarn::engine {

class AsyncRequest {
public:
  AsyncRequest() = default;
  AsyncRequest(const AsyncRequest&) = delete;
  AsyncRequest& operator=(const AsyncRequest&) = delete;
  virtual ~AsyncRequest() = default;

  [[nodiscard]] bool IsDone() const noexcept { return done_; }
  // 0 to 1; 1 once done.
  [[nodiscard]] float Progress() const noexcept { return progress_; }

  void SetProgress(float progress) noexcept { progress_ = progress < 0 ? 0 : (progress > 1 ? 1 : progress); }
  void Complete() noexcept {
    done_ = true;
    progress_ = 1.0f;
  }

private:
  bool done_ = false;
  float progress_ = 0.0f;
};

}  // namespace zarn::engine
