#include "battle/actors/warheads/WarHeadEventRelay.h"

#include "battle/actors/warheads/WarHead.h"
#include "shell/EventHandler.h"
#include "shell/Events.h"
#include "shell/NotificationCenter.h"

namespace ZarnGamePlay {

using ZarnNotification::EventHandler;
using ZarnNotification::Events;
using ZarnNotification::NotificationCenter;

namespace {

struct Route {
  std::string_view event;
  int kind;
};
constexpr Route kRoutes[] = {
    {Events::START_DETONATE_WARHEAD, 0}, {Events::PLAY_AGAIN, 1}, {Events::CLEAR_ALL_BATTLE_EFFECT, 2}, {Events::STOP_SKILL_ATTACK, 3}};

}  // namespace

namespace {

// Room for the warheads of a busy battle, made with the relay, so that
// warheads joining take nothing from the heap.
constexpr std::size_t kMemberRoom = 128;

}  // namespace

WarHeadEventRelay::WarHeadEventRelay() {
  _members.reserve(kMemberRoom);
  for (const Route& route : kRoutes) {
    const Kind kind = static_cast<Kind>(route.kind);
    NotificationCenter::GetInstance().AddEventHandler(
        route.event, EventHandler({this, &kRoutes[route.kind]}, std::weak_ptr<const void>(_life),
                                  [this, kind](const std::any* sender, ZarnNotification::ZarnEventArgs* e) { Relay(kind, sender, e); }));
  }
}

// The bus drops the handlers once their life token has gone; removing them
// here could reach the bus after it is gone at the end of the process.
WarHeadEventRelay::~WarHeadEventRelay() = default;

std::size_t WarHeadEventRelay::Join(WarHead& warhead) {
  // Closing the holes keeps the order of joining; a full list closes them
  // before it grows.
  if (_relaying == 0 && _holes > 0 && (_members.size() == _members.capacity() || (_holes > 16 && _holes * 2 > _members.size())))
    Compact();
  _members.emplace_back(warhead);
  return _members.size() - 1;
}

void WarHeadEventRelay::Leave(std::size_t slot, const WarHead& warhead) {
  if (slot >= _members.size() || _members[slot].Get() != &warhead) return;
  _members[slot].Reset();
  ++_holes;
}

void WarHeadEventRelay::Compact() {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < _members.size(); ++i) {
    WarHead* member = _members[i].Get();
    if (!member) continue;
    member->MoveRelaySlot(kept);
    _members[kept++] = _members[i];
  }
  _members.resize(kept);
  _holes = 0;
}

void WarHeadEventRelay::Relay(Kind kind, const std::any* sender, ZarnNotification::ZarnEventArgs* e) {
  ++_relaying;
  const std::size_t count = _members.size();  // joiners hear the next relay
  for (std::size_t i = 0; i < count; ++i) {
    WarHead* member = _members[i].Get();
    if (!member) continue;
    switch (kind) {
      case Kind::Detonate: member->OnStartDetonateWarhead(sender, e); break;
      case Kind::PlayAgain: member->OnPlayAgain(sender, e); break;
      case Kind::Clear: member->OnClearWarhead(sender, e); break;
      case Kind::StopSkill: member->OnStopSkillAttack(sender, e); break;
    }
  }
  --_relaying;
}

}  // namespace ZarnGamePlay
