/*
 * Exercises the debug window with a timed script. A key press starts the Drive coroutine, which
 * sleeps between steps and writes through the shared DeviceDebug instance. The instance is fetched
 * again after each wait, so a step that finds none is skipped and the routine goes on.
 */
#include "devtools/UseDebugger.h"

#include "devtools/DeviceDebug.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"

#include <string_view>

namespace DeviceRuntimeDebug {

ZARN_COMPONENT(UseDebugger);

namespace {

constexpr std::string_view kShortLine = "Test log line";
constexpr std::string_view kLine = "The quick brown fox jumps over the lazy dog, 0123456789.";
constexpr std::string_view kLongLine =
    "A long test line: Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
    "labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip "
    "ex ea commodo consequat; 0123456789 ~!@#$%^&*()_+-=[]{}|;':\",./<>? The end of the long test line.";

// One instance check covers both lines, as no wait lies between them.
void TwoLines() {
  if (auto* debug = DeviceDebug::Instance()) {
    debug->Log(kShortLine);
    debug->Log(kLine);
  }
}

}  // namespace

void UseDebugger::OnFrame() {
  if (zarn::engine::Input::GetKeyDown(zarn::engine::KeyCode::A)) StartRoutine(Drive());
}

zarn::engine::Routine UseDebugger::Drive() {
  using zarn::engine::WaitSeconds;
  co_await WaitSeconds(2);
  if (auto* debug = DeviceDebug::Instance()) debug->SetInt(0, "FOV", 43);
  co_await WaitSeconds(2);
  if (auto* debug = DeviceDebug::Instance()) debug->SetFloat(1, "Blur", 0.5f);
  for (int i = 0; i < 2; ++i) TwoLines();
  co_await WaitSeconds(2);
  if (auto* debug = DeviceDebug::Instance()) debug->SetString(0, "Coc", "1234556");
  for (int i = 0; i < 5; ++i) TwoLines();
  co_await WaitSeconds(2);
  if (auto* debug = DeviceDebug::Instance()) {
    // "FOV" was first written with index 0, which "Coc" has used since; this time it goes to index
    // 2.
    debug->SetInt(2, "FOV", 43);
    debug->Log(kLongLine);
  }
  co_await WaitSeconds(2);
  for (int i = 0; i < 5; ++i) TwoLines();
  // 5 times 5 single lines, one every 2 s, take about 50 s; with the five waits before, a whole
  // run lasts about a minute.
  for (int cycle = 0; cycle < 5; ++cycle) {
    for (int i = 0; i < 5; ++i) {
      co_await WaitSeconds(2);
      if (auto* debug = DeviceDebug::Instance()) debug->Log(kLine);
    }
  }
}

}  // namespace DeviceRuntimeDebug
