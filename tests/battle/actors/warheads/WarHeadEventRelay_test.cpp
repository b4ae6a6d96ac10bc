// The relay of the battle events to the live warheads: they hear them in the
// order they became active, leavers are skipped, and a warhead's place stays
// right when the relay closes the holes that leavers left, also when that
// happens because the relay is full.
#include "WarheadFixture.h"

#include "battle/actors/warheads/WarHeadEventRelay.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace actors_test {
namespace {

using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

// A warhead that writes its number when the skill-stop event reaches it.
struct Listening : WarHead {
  int number = 0;
  std::vector<int>* heard = nullptr;
  void OnStopSkillAttack(const std::any*, ZarnNotification::ZarnEventArgs*) override { heard->push_back(number); }
};

class WarHeadEventRelayTest : public WarheadTest {
public:
  std::vector<Listening*> warheads;
  std::vector<int> heard;

  // Warheads numbered on from the last, made active in that order.
  void Join(int count) {
    for (int i = 0; i < count; ++i) {
      auto* w = SceneObject::Create("warhead").AddComponent<Listening>();
      w->number = static_cast<int>(warheads.size());
      w->heard = &heard;
      warheads.push_back(w);
    }
  }
  void SetActive(int number, bool on) { warheads[static_cast<std::size_t>(number)]->Object().SetActive(on); }
  std::vector<int> Relayed() {
    heard.clear();
    NotificationCenter::GetInstance().PostNotification(Events::STOP_SKILL_ATTACK);
    return heard;
  }
};

struct RelayCase {
  const char* title;
  std::function<void(WarHeadEventRelayTest&)> steps;
  std::vector<int> expected;
};

std::vector<int> Range(int from, int to, int step = 1) {
  std::vector<int> out;
  for (int i = from; i < to; i += step) out.push_back(i);
  return out;
}

std::vector<int> Joined(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(WarHeadEventRelayTest, WarheadsHearTheEventsInTheOrderTheyBecameActive) {
  const RelayCase cases[] = {
      {"more warheads than the relay has room for at first", [](WarHeadEventRelayTest& t) { t.Join(300); }, Range(0, 300)},
      {"every other one left, then as many joined again as fill the relay",
       [](WarHeadEventRelayTest& t) {
         t.Join(128);
         for (int i = 0; i < 128; i += 2) t.SetActive(i, false);
         t.Join(100);
       },
       Joined(Range(1, 128, 2), Range(128, 228))},
      {"the holes closed by a full relay leave every warhead its own place to leave from",
       [](WarHeadEventRelayTest& t) {
         t.Join(128);
         t.SetActive(1, false);
         t.Join(1);  // the relay is full: the one hole is closed first
         for (int i = 2; i < 129; i += 3) t.SetActive(i, false);
       },
       [] {
         std::vector<int> out{0};
         for (int i = 3; i < 129; ++i)
           if ((i - 2) % 3 != 0) out.push_back(i);
         return out;
       }()},
      {"a warhead active again hears after those that stayed",
       [](WarHeadEventRelayTest& t) {
         t.Join(10);
         t.SetActive(3, false);
         t.SetActive(3, true);
       },
       Joined(Joined(Range(0, 3), Range(4, 10)), {3})},
  };
  for (const RelayCase& c : cases) {
    SCOPED_TRACE(c.title);
    Actor::Services().Warheads = std::make_shared<ActorWarheads>();  // a relay of its own
    warheads.clear();
    c.steps(*this);
    EXPECT_EQ(Relayed(), c.expected);
    for (Listening* w : warheads) w->Object().SetActive(false);
    EXPECT_EQ(Relayed(), std::vector<int>{}) << "all left";
  }
}

}  // namespace
}  // namespace actors_test
