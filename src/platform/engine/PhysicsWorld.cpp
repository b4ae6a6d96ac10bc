#include "platform/engine/PhysicsWorld.h"

#include "platform/engine/CharacterController.h"
#include "platform/engine/ContactVolume.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/detail/ContactGrid.h"
#include "platform/engine/detail/Geometry.h"
#include "platform/engine/detail/WalkAhead.h"
#include "platform/engine/detail/World.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace zarn::engine {

struct PhysicsWorld::Entry {
  ContactVolume* volume = nullptr;  // null: switched off since the last step (its place is kept)
  std::uint64_t serial = 0;
  detail::WorldShape shape;          // kept from step to step while nothing it comes from changes
  ContactVolume::ShapeSource source;  // what `shape` was worked out from
};

namespace {

// A ground function is searched along a ray in steps of this many units, as
// far as kGroundSearchDistance.
constexpr float kGroundSearchStep = 0.05f;
constexpr float kGroundSearchDistance = 1000.0f;
// Up to this many touching pairs are sorted in place rather than by counting.
constexpr std::size_t kInsertionSortUpTo = 16;

bool Live(const ContactVolume* v) noexcept { return v->IsActiveAndEnabled(); }

template <class Call>
void Guarded(Component& receiver, const char* what, Call&& call) noexcept {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error("{}.{} on '{}' threw: {}", receiver.TypeName(), what, receiver.Object().Name(), e.what());
  } catch (...) {
    Log::Error("{}.{} on '{}' threw an unknown exception", receiver.TypeName(), what, receiver.Object().Name());
  }
}

}  // namespace

PhysicsWorld::PhysicsWorld() : grid_(std::make_unique<detail::ContactGrid>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() { return *detail::World::Get().physics; }

PhysicsWorld* PhysicsWorld::TryCurrent() noexcept {
  detail::World* world = detail::World::TryGet();
  return world ? world->physics.get() : nullptr;
}

void PhysicsWorld::SetGroundHeight(float y) {
  groundY_ = y;
  ground_ = nullptr;
}

void PhysicsWorld::SetGround(std::function<float(float, float)> height) { ground_ = std::move(height); }

float PhysicsWorld::GroundHeight(float x, float z) const { return ground_ ? ground_(x, z) : groundY_; }

std::size_t PhysicsWorld::VolumeCount() const noexcept { return entries_.size() - vacant_; }

// ---------------------------------------------------------------- registration

void PhysicsWorld::Register(ContactVolume& volume) {
  if (volume.registered_) return;
  if (volume.serial_ == 0) volume.serial_ = nextSerial_++;
  volume.registered_ = true;
  // Entries stay in serial order, so that the grid's index pairs sort as the
  // contacts do. A new volume comes last; one enabled again goes back to its
  // place, which is still kept for it when it was switched off since the last step.
  auto place = std::partition_point(entries_.begin(), entries_.end(),
                                    [&volume](const Entry& e) { return e.serial < volume.serial_; });
  if (place != entries_.end() && place->serial == volume.serial_) {
    place->volume = &volume;
    volume.entry_ = static_cast<std::size_t>(place - entries_.begin());
    --vacant_;
  } else {
    place = entries_.insert(place, Entry{&volume, volume.serial_, {}, {}});
    for (auto e = place; e != entries_.end(); ++e)
      if (e->volume) e->volume->entry_ = static_cast<std::size_t>(e - entries_.begin());
  }
  if (counts_.capacity() <= entries_.size()) counts_.reserve(2 * entries_.size() + 1);
  // Room for a few contacts a volume, taken as volumes come in rather than
  // when a fight first brings many of them together.
  const std::size_t room = entries_.size() * kContactRoomPerVolume;
  if (contacts_.capacity() < room) {
    const std::size_t grown = std::max(room, 2 * contacts_.capacity());
    contacts_.reserve(grown);
    scratch_.reserve(grown);
    exited_.reserve(grown);
    grid_->Reserve(grown / kContactRoomPerVolume, grown);
    touching_.reserve(grown);
    sortedPairs_.reserve(grown);
    dropped_.reserve(entries_.size());
  }
}

void PhysicsWorld::Unregister(ContactVolume& volume) {
  if (!volume.registered_) return;
  volume.registered_ = false;
  // The place is cleared, not erased: the next step closes the gaps in one walk.
  entries_[volume.entry_].volume = nullptr;
  ++vacant_;
  const std::uint64_t serial = volume.serial_;
  if (delivering_) {
    dropped_.push_back(serial);  // its contacts go when the delivery is over
  } else {
    std::erase_if(contacts_, [serial](const Contact& c) { return c.first == serial || c.second == serial; });
  }
}

void PhysicsWorld::CloseGaps() {
  if (vacant_ == 0) return;
  std::erase_if(entries_, [](const Entry& e) { return e.volume == nullptr; });
  vacant_ = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].volume->entry_ = i;
}

void PhysicsWorld::Register(CharacterController& controller) {
  if (std::find(controllers_.begin(), controllers_.end(), &controller) == controllers_.end()) {
    controllers_.push_back(&controller);
  }
}

void PhysicsWorld::Unregister(CharacterController& controller) { std::erase(controllers_, &controller); }

// ---------------------------------------------------------------- contacts

void PhysicsWorld::Step() {
  // The receiver lists checked at earlier steps hold while nothing was
  // released since (Deliver sees to what was added); without an engine
  // each step checks them again.
  const detail::World* current = detail::World::TryGet();
  if (const std::uint64_t releases = current ? current->Releases() : ~std::uint64_t{0}; !current || releases != releasesSeen_) {
    releasesSeen_ = releases;
    ++pass_;
  }
  CloseGaps();
  grid_->Clear();
  // A large battle's volumes and their objects do not stay in the caches from
  // one step to the next: each volume is asked for two entries ahead and its
  // object's pose one ahead.
  detail::WalkAhead(
      entries_.size(),
      [this](std::size_t at) {
        const char* fields = reinterpret_cast<const char*>(entries_[at].volume);
        __builtin_prefetch(fields);
        __builtin_prefetch(fields + 64);
        __builtin_prefetch(fields + sizeof(ContactVolume));  // where a shape's sizes begin
      },
      [this](std::size_t at) { __builtin_prefetch(&entries_[at].volume->Object().GetTransform()); },
      [this](std::size_t at) {
        Entry& e = entries_[at];
        e.volume->UpdateWorldShape(e.shape, e.source);
        grid_->Add(e.shape.min, e.shape.max, {1u << e.volume->contactLayer_, e.volume->contactMask_});
      });
  touching_.clear();
  for (const auto& pair : grid_->FindPairs()) {
    const Entry& a = entries_[pair.first];
    const Entry& b = entries_[pair.second];
    if (&a.volume->Object() == &b.volume->Object() || !detail::Overlaps(a.shape, b.shape)) continue;
    touching_.push_back(pair);
  }
  // The grid finds pairs in no meaningful order; the entries are in serial
  // order, so sorting the index pairs sorts the contacts: in place when they
  // are few, else by counting, on the second index and then (keeping that
  // order) on the first.
  SortPairs();
  scratch_.clear();
  for (const auto& [i, j] : touching_) {
    ContactVolume* a = entries_[i].volume;
    ContactVolume* b = entries_[j].volume;
    scratch_.push_back(Contact{a->serial_, b->serial_, a, b, true});
  }
  // Both lists are sorted: one walk marks the contacts that were there before.
  // The contacts of before that the walk steps over have ended.
  exited_.clear();
  auto previous = contacts_.begin();
  for (Contact& c : scratch_) {
    while (previous != contacts_.end() && *previous < c) exited_.push_back(*previous++);
    c.entered = previous == contacts_.end() || c < *previous;
    if (!c.entered) ++previous;
  }
  exited_.insert(exited_.end(), previous, contacts_.end());
  contacts_.swap(scratch_);

  // A callback that switches a volume off leaves the lists as they are until
  // the delivery is over (Deliver skips contacts of volumes no longer taking
  // part); one that switches a volume on may grow their room, so each contact
  // is read by its index, into a copy.
  const detail::World* world = current;
  delivering_ = true;
  for (std::size_t k = 0; k < contacts_.size(); ++k) {
    const Contact c = contacts_[k];
    Deliver(c, c.entered ? Phase::Entered : Phase::Staying, world);
  }
  for (std::size_t k = 0; k < exited_.size(); ++k) {
    const Contact c = exited_[k];
    Deliver(c, Phase::Exited, world);
  }
  delivering_ = false;
  if (!dropped_.empty()) {
    std::sort(dropped_.begin(), dropped_.end());
    auto dropped = [this](std::uint64_t serial) { return std::binary_search(dropped_.begin(), dropped_.end(), serial); };
    std::erase_if(contacts_, [&dropped](const Contact& c) { return dropped(c.first) || dropped(c.second); });
    dropped_.clear();
  }
}

void PhysicsWorld::SortPairs() {
  // No pair appears twice, so any sort by (first, second) gives the one
  // order. A step's few touching pairs are put in place one by one; counting
  // pays once there are more of them than a walk over the entries costs.
  if (touching_.size() <= kInsertionSortUpTo) {
    for (std::size_t k = 1; k < touching_.size(); ++k) {
      const Pair p = touching_[k];
      std::size_t m = k;
      for (; m > 0 && p < touching_[m - 1]; --m) touching_[m] = touching_[m - 1];
      touching_[m] = p;
    }
    return;
  }
  const std::size_t n = entries_.size();
  sortedPairs_.resize(touching_.size());
  auto pass = [this, n](const std::vector<Pair>& from, std::vector<Pair>& to, auto key) {
    counts_.assign(n + 1, 0);
    for (const Pair& p : from) ++counts_[key(p) + 1];
    for (std::size_t k = 1; k <= n; ++k) counts_[k] += counts_[k - 1];
    for (const Pair& p : from) to[counts_[key(p)]++] = p;
  };
  pass(touching_, sortedPairs_, [](const Pair& p) { return p.second; });
  pass(sortedPairs_, touching_, [](const Pair& p) { return p.first; });
}

void PhysicsWorld::Deliver(const Contact& contact, Phase phase, const detail::World* world) {
  // Nothing is released inside a step, so a cache checked in this pass still
  // holds unless a component was added since.
  if (const std::uint64_t attached = world ? world->ComponentsAttached() : 0; attached != attachedSeen_) {
    attachedSeen_ = attached;
    ++pass_;
  }
  auto live = [&contact] { return contact.a->registered_ && contact.b->registered_ && Live(contact.a) && Live(contact.b); };
  auto send = [&](ContactVolume& volume, ContactVolume& other) {
    SceneObject& own = volume.Object();
    for (int side = 0; side < 2; ++side) {
      SceneObject* owner = side == 0 ? &own : own.Parent();
      if (!owner) continue;
      // Components added by a callback hear of the next contacts only; Step
      // does not run inside a callback, so the cached list holds still.
      const auto& receivers = (side == 0 ? volume.ownReceivers_ : volume.parentReceivers_).Of(*owner, pass_);
      for (const auto& entry : receivers) {
        // Named copies rather than structured bindings, which lambdas of
        // older compilers cannot capture.
        auto* component = entry.first;
        auto* receiver = entry.second;
        if (!component->IsActiveAndEnabled() || !live()) continue;
        switch (phase) {
          case Phase::Entered: Guarded(*component, "OnContactEntered", [&] { receiver->OnContactEntered(other); }); break;
          case Phase::Staying: Guarded(*component, "OnContactStaying", [&] { receiver->OnContactStaying(other); }); break;
          case Phase::Exited: Guarded(*component, "OnContactExited", [&] { receiver->OnContactExited(other); }); break;
        }
      }
    }
  };
  send(*contact.a, *contact.b);
  send(*contact.b, *contact.a);
}

bool PhysicsWorld::Touching(const ContactVolume& a, const ContactVolume& b) const noexcept {
  Contact key{std::min(a.serial_, b.serial_), std::max(a.serial_, b.serial_)};
  return a.registered_ && b.registered_ && std::binary_search(contacts_.begin(), contacts_.end(), key);
}

// ---------------------------------------------------------------- controllers

bool PhysicsWorld::PushOutOfControllers(const CharacterController& mover, const Vector3& from, Vector3& to) const {
  const Vector3 offset{mover.center_.x, 0.0f, mover.center_.z};
  const float bottom = to.y + mover.center_.y - mover.height_ * 0.5f;
  const float top = bottom + mover.height_;
  Vector3 at = to + offset;
  bool pushed = false;
  for (const CharacterController* other : controllers_) {
    if (other == &mover || !other->IsActiveAndEnabled()) continue;
    Vector3 p = other->GetTransform().Position() + other->center_;
    float otherBottom = p.y - other->height_ * 0.5f;
    if (otherBottom > top || otherBottom + other->height_ < bottom) continue;
    float reach = mover.radius_ + other->radius_;
    float dx = at.x - p.x, dz = at.z - p.z;
    float sqr = dx * dx + dz * dz;
    if (sqr >= reach * reach) continue;
    float d = std::sqrt(sqr);
    if (d < 1e-6f) {  // right on top of it: back out the way it came
      dx = from.x + offset.x - p.x;
      dz = from.z + offset.z - p.z;
      d = std::sqrt(dx * dx + dz * dz);
      if (d < 1e-6f) {
        dx = 1.0f;
        dz = 0.0f;
        d = 1.0f;
      }
    }
    at.x = p.x + dx / d * reach;
    at.z = p.z + dz / d * reach;
    pushed = true;
  }
  to.x = at.x - offset.x;
  to.z = at.z - offset.z;
  return pushed;
}

// ---------------------------------------------------------------- rays

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, bool hitGround) const {
  std::optional<RaycastHit> best;
  std::uint64_t bestSerial = 0;
  detail::WorldShape shape;
  for (const Entry& e : entries_) {
    ContactVolume* v = e.volume;
    if (!v || !Live(v) || (layerMask & (1 << v->Object().Layer())) == 0) continue;
    v->ComputeWorldShape(shape);
    std::optional<float> t = detail::RayDistance(ray, shape);
    if (!t || *t > maxDistance) continue;
    if (!best || *t < best->distance || (*t == best->distance && v->serial_ < bestSerial)) {
      best = RaycastHit{v, ray.GetPoint(*t), *t};
      bestSerial = v->serial_;
    }
  }
  if (!hitGround) return best;
  float limit = best ? best->distance : maxDistance;
  std::optional<float> ground;
  if (!ground_) {
    if (ray.direction.y != 0.0f) {
      float t = (groundY_ - ray.origin.y) / ray.direction.y;
      if (t >= 0.0f) ground = t;
    }
  } else {
    float length = ray.direction.Magnitude();
    if (length > 0.0f) {
      auto above = [&](float t) {
        Vector3 p = ray.GetPoint(t);
        return p.y - ground_(p.x, p.z);
      };
      float step = kGroundSearchStep / length;
      float end = std::min(limit, kGroundSearchDistance / length);
      float lo = 0.0f;
      if (above(lo) <= 0.0f) {
        ground = 0.0f;
      } else {
        for (float hi = step; lo < end; lo = hi, hi += step) {
          if (above(hi) > 0.0f) continue;
          for (int i = 0; i < 24; ++i) {  // the crossing, by halving
            float mid = (lo + hi) * 0.5f;
            (above(mid) > 0.0f ? lo : hi) = mid;
          }
          ground = hi;
          break;
        }
      }
    }
  }
  if (ground && *ground <= limit && (!best || *ground < best->distance)) best = RaycastHit{nullptr, ray.GetPoint(*ground), *ground};
  return best;
}

}  // namespace zarn::engine
