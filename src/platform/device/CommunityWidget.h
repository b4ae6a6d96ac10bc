#pragma once
// Stand-in for the community widget SDK: its floating widget, started and
// stopped, and whether it stays shown when the SDK is unloaded. Tests read
// the state and how often each was asked for. Main thread.
namespace zarn::device {

class CommunityWidget {
public:
  static void StartWidget() noexcept;
  static void StopWidget() noexcept;
  static void SetKeepShownOnUnload(bool keep) noexcept;

  [[nodiscard]] static bool IsShown() noexcept;
  [[nodiscard]] static bool KeepsShownOnUnload() noexcept;
  [[nodiscard]] static int StartCount() noexcept;
  [[nodiscard]] static int StopCount() noexcept;
  static void Reset() noexcept;
};

}  // namespace zarn::device
