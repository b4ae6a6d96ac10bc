#pragma once
// The physics of one engine: the ground, the character controllers, the
// contact volumes and ray queries. Main thread only.
//
// Each fixed step, after every component's OnPhysicsStep (Engine.h):
//   1. the world takes the poses of all active volumes as the callbacks left them
//      (a volume whose pose, centre and sizes did not change keeps its shape);
//   2. a sweep or, for many volumes, a uniform grid over their bounds
//      (detail/ContactGrid.h) finds the pairs whose bounds meet and of which
//      one side wants the other's contact layer (ContactVolume.h); only those
//      are tested exactly;
//   3. contacts are compared with the previous step's: a new one sends
//      OnContactEntered, a kept one OnContactStaying (ContactVolume.h), to the
//      receivers of the first volume of the pair and then of the second. Pairs
//      go in the order of the volumes' first registration, never by address,
//      so a battle replays the same. Contacts that end send nothing. Two
//      volumes on one object never touch.
// A callback that disables, moves or destroys volumes is safe: a volume that is
// no longer active gets no further callbacks in that step.
//
// Without a ground function the ground is the plane y = 0 (SetGroundHeight
// moves it).
#include "platform/engine/Ray.h"
#include "platform/engine/Vector3.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zarn::engine {

class CharacterController;
class ContactVolume;
namespace detail {
class ContactGrid;
class World;
}

struct RaycastHit {
  ContactVolume* volume = nullptr;  // null when the ray met the ground
  Vector3 point;
  float distance = 0.0f;  // in units of the ray direction's length
};

class PhysicsWorld {
public:
  static constexpr int kAllLayers = -1;
  static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The current engine's physics; throws std::logic_error when there is none.
  [[nodiscard]] static PhysicsWorld& Current();
  [[nodiscard]] static PhysicsWorld* TryCurrent() noexcept;

  // A flat ground at this height (replaces a ground function).
  void SetGroundHeight(float y);
  // Ground height by (x, z); null returns to the flat ground.
  void SetGround(std::function<float(float x, float z)> height);
  [[nodiscard]] float GroundHeight(float x, float z) const;

  // Off by default: units walk through each other.
  void SetControllersBlockEachOther(bool block) noexcept { block_ = block; }
  [[nodiscard]] bool ControllersBlockEachOther() const noexcept { return block_; }

  // The first active volume on a layer of `layerMask` (bit n: layer n) that the
  // ray meets within maxDistance, or the ground when it comes first and
  // `hitGround` is set; none when nothing is met. Uses the poses as they are now.
  [[nodiscard]] std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kUnlimited,
                                                  int layerMask = kAllLayers, bool hitGround = true) const;

  [[nodiscard]] std::size_t VolumeCount() const noexcept;
  [[nodiscard]] std::size_t ContactCount() const noexcept { return contacts_.size(); }
  // Whether the two volumes touched at the last step.
  [[nodiscard]] bool Touching(const ContactVolume& a, const ContactVolume& b) const noexcept;

  // One fixed step's contact pass; the engine calls it.
  void Step();

private:
  friend class ContactVolume;
  friend class CharacterController;
  struct Entry;
  struct Contact {
    std::uint64_t first = 0, second = 0;  // serials, first < second
    ContactVolume* a = nullptr;
    ContactVolume* b = nullptr;
    bool entered = false;
    friend bool operator<(const Contact& x, const Contact& y) noexcept {
      return x.first != y.first ? x.first < y.first : x.second < y.second;
    }
  };

  void Register(ContactVolume& volume);
  void Unregister(ContactVolume& volume);
  void Register(CharacterController& controller);
  void Unregister(CharacterController& controller);
  // Pushes `to` out of the other controllers it would stand in (XZ only);
  // true when it had to.
  bool PushOutOfControllers(const CharacterController& mover, const Vector3& from, Vector3& to) const;
  using Pair = std::pair<std::uint32_t, std::uint32_t>;  // entry indices, first < second
  void SortPairs();
  void CloseGaps();
  enum class Phase { Entered, Staying, Exited };
  void Deliver(const Contact& contact, Phase phase, const detail::World* world);

  static constexpr std::size_t kContactRoomPerVolume = 16;

  std::vector<Entry> entries_;  // in serial order; a volume knows its place
  std::size_t vacant_ = 0;      // entries cleared since the last step
  std::unique_ptr<detail::ContactGrid> grid_;
  std::vector<CharacterController*> controllers_;  // registration order
  std::vector<Contact> contacts_;  // touching at the last step, sorted
  std::vector<Contact> scratch_;   // reused by Step
  std::vector<Contact> exited_;    // touching before this step, not after
  std::vector<Pair> touching_, sortedPairs_;  // this step's touching pairs, and SortPairs' room
  std::vector<std::uint32_t> counts_;         // SortPairs' counts
  std::vector<std::uint64_t> dropped_;        // serials switched off during a delivery
  bool delivering_ = false;
  std::uint64_t nextSerial_ = 1;
  // The receiver caches are checked once a pass: a pass ends when a component
  // is added anywhere or objects or components are released (between steps).
  std::uint64_t pass_ = 0;
  std::uint64_t attachedSeen_ = 0;
  std::uint64_t releasesSeen_ = ~std::uint64_t{0};
  float groundY_ = 0.0f;
  std::function<float(float, float)> ground_;
  bool block_ = false;
};

}  // namespace zarn::engine
