/*
 * Checks that BaseSingle makes its object on first use, makes it once even when threads race, and
 * tries again after a constructor has thrown. Two small types count their constructions in static
 * counters that last as long as the process, so each type serves a single test.
 */
#include "shell/BaseSingle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Counted {
  // Atomic because several threads would raise it at once if the instance were not guarded.
  static inline std::atomic<int> made{0};
  Counted() {
    ++made;
    std::this_thread::yield();  // widen the window for a second construction
  }
  int value = 7;
};

// Its first construction throws; later ones succeed.
struct FailsOnce {
  static inline int attempts = 0;
  FailsOnce() {
    if (++attempts == 1) throw std::runtime_error("not ready");
  }
};

}  // namespace

TEST(BaseSingle, MadeOnceOnFirstUseEvenWhenThreadsRace) {
  EXPECT_EQ(Counted::made, 0);  // nothing is made before the first use
  std::vector<const Counted*> seen(8, nullptr);
  {
    // A jthread joins when destroyed, so the end of this block ensures that every slot is filled
    // before the checks.
    std::vector<std::jthread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &ZarnDaemon::BaseSingle<Counted>::Instance(); });
  }
  EXPECT_EQ(Counted::made, 1);
  for (const Counted* p : seen) EXPECT_EQ(p, &ZarnDaemon::BaseSingle<Counted>::Instance());
  ZarnDaemon::BaseSingle<Counted>::Instance().value = 9;  // one shared object
  EXPECT_EQ(ZarnDaemon::BaseSingle<Counted>::Instance().value, 9);
}

TEST(BaseSingle, AConstructorThatThrowsLeavesNoneAndTheNextUseTriesAgain) {
  EXPECT_THROW((void)ZarnDaemon::BaseSingle<FailsOnce>::Instance(), std::runtime_error);
  const FailsOnce& made = ZarnDaemon::BaseSingle<FailsOnce>::Instance();
  // One failed and one successful construction; the further use below adds none.
  EXPECT_EQ(FailsOnce::attempts, 2);
  EXPECT_EQ(&ZarnDaemon::BaseSingle<FailsOnce>::Instance(), &made);
  EXPECT_EQ(FailsOnce::attempts, 2);
}
