/*
 * Counts in one process-wide atomic; relaxed order loses no increment but orders no other memory
 * around it.
 */
#include "platform/device/Vibrator.h"

#include <atomic>

namespace zarn::device {
namespace {
std::atomic<int> g_count{0};
}

void Vibrator::Vibrate() noexcept { g_count.fetch_add(1, std::memory_order_relaxed); }
int Vibrator::Count() noexcept { return g_count.load(std::memory_order_relaxed); }
void Vibrator::Reset() noexcept { g_count.store(0, std::memory_order_relaxed); }

}  // namespace zarn::device
