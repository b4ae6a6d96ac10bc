#pragma once
// The battle events that every live warhead hears (the detonate, play-again,
// clear and skill-stop events), taken from the event bus once and handed to the
// active warheads in the order they became active. A warhead joins when it
// becomes active and leaves when it stops, in constant time: hundreds of
// warheads launching and ending each second would otherwise copy the bus's
// handler lists at every join and leave. A warhead that leaves during a
// relay is skipped; one that joins during it hears the next one. Main
// thread only.
#include "platform/engine/Handle.h"

#include <any>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace ZarnNotification {
class ZarnEventArgs;
}

namespace ZarnGamePlay {

class WarHead;

class WarHeadEventRelay {
public:
  WarHeadEventRelay();
  ~WarHeadEventRelay();
  WarHeadEventRelay(const WarHeadEventRelay&) = delete;
  WarHeadEventRelay& operator=(const WarHeadEventRelay&) = delete;

  // The slot of the warhead, for Leave.
  [[nodiscard]] std::size_t Join(WarHead& warhead);
  void Leave(std::size_t slot, const WarHead& warhead);
  [[nodiscard]] std::size_t Members() const noexcept { return _members.size() - _holes; }

private:
  enum class Kind { Detonate, PlayAgain, Clear, StopSkill };
  void Relay(Kind kind, const std::any* sender, ZarnNotification::ZarnEventArgs* e);
  void Compact();

  std::vector<zarn::engine::Handle<WarHead>> _members;
  std::size_t _holes = 0;
  int _relaying = 0;
  std::shared_ptr<int> _life = std::make_shared<int>();
};

}  // namespace ZarnGamePlay
