/*
 * Passes the engine's input events to handlers kept in one list, in the order they were added. The
 * constructor registers the object as an input listener, and OnInput then walks the list for each
 * event. Handlers may add or remove handlers during that walk, so removal only marks an entry and
 * the outermost OnInput erases the marked ones.
 */
#include "platform/device/GestureRecognizer.h"

#include "platform/engine/Engine.h"

#include <algorithm>
#include <stdexcept>

namespace zarn::device {

using engine::InputEvent;

GestureRecognizer::GestureRecognizer() : engine_(engine::Engine::Current()) {
  if (!engine_) throw std::logic_error("a gesture recogniser needs a running engine");
  engine::Input::AddListener(*this);
}

GestureRecognizer::~GestureRecognizer() {
  // Unregisters only while the engine it was made under is still the current one.
  if (engine::Engine::Current() == engine_) engine::Input::RemoveListener(*this);
}

namespace {
// A finger-up handler hears every lift, after a drag too.
bool Hears(InputEvent::Kind handler, InputEvent::Kind event) {
  return handler == event || (handler == InputEvent::Kind::FingerUp && event == InputEvent::Kind::DragEnd);
}
}  // namespace

GestureRecognizer::Subscription GestureRecognizer::Add(Entry entry) {
  // Ids start at 1 and are not reused, which leaves 0 free to mean "no handler" or "removed".
  entry.id = nextId_++;
  entries_.push_back(std::move(entry));
  return {entries_.back().id};
}

GestureRecognizer::Subscription GestureRecognizer::AddFingerDownHandler(FingerDownHandler handler) {
  return Add(Entry{0, InputEvent::Kind::FingerDown, std::move(handler), {}});
}

GestureRecognizer::Subscription GestureRecognizer::AddFingerUpHandler(FingerUpHandler handler) {
  return Add(Entry{0, InputEvent::Kind::FingerUp, std::move(handler), {}});
}

GestureRecognizer::Subscription GestureRecognizer::AddDragBeginHandler(DragBeginHandler handler) {
  return Add(Entry{0, InputEvent::Kind::DragBegin, {}, std::move(handler)});
}

GestureRecognizer::Subscription GestureRecognizer::AddDragMoveHandler(DragMoveHandler handler) {
  return Add(Entry{0, InputEvent::Kind::DragMove, {}, std::move(handler)});
}

GestureRecognizer::Subscription GestureRecognizer::AddDragEndHandler(DragEndHandler handler) {
  return Add(Entry{0, InputEvent::Kind::DragEnd, std::move(handler), {}});
}

void GestureRecognizer::RemoveHandler(Subscription subscription) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == subscription.id; });
  // The test for 0 matters during a delivery: a default Subscription would otherwise match an
  // entry already marked as removed.
  if (it == entries_.end() || subscription.id == 0) return;
  if (delivering_ > 0) {
    it->id = 0;  // dropped once the delivery is over
  } else {
    entries_.erase(it);
  }
}

std::size_t GestureRecognizer::HandlerCount() const noexcept {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.id != 0; }));
}

void GestureRecognizer::OnInput(const InputEvent& event) {
  ++delivering_;
  // The destructor also runs when a handler throws, so the depth count stays right. With nested
  // deliveries only the outermost one, where the count returns to 0, erases entries and shifts the
  // indices.
  struct Leave {
    GestureRecognizer& self;
    ~Leave() {
      if (--self.delivering_ == 0) std::erase_if(self.entries_, [](const Entry& e) { return e.id == 0; });
    }
  } leave{*this};
  // By index up to the count now: handlers added meanwhile wait for the next event.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (entries_[i].id == 0 || !Hears(entries_[i].kind, event.kind)) continue;
    // The event's kind can pick the field because Hears pairs only kinds that share one: a DragEnd
    // event reaches FingerUp and DragEnd entries, and both fill fingerDown.
    if (event.kind != InputEvent::Kind::DragBegin && event.kind != InputEvent::Kind::DragMove) {
      auto handler = entries_[i].fingerDown;  // a copy: the handler may add handlers
      handler(event.finger, event.position);
    } else {
      auto handler = entries_[i].drag;
      handler(event.finger, event.position, event.other);
    }
  }
}

}  // namespace zarn::device
