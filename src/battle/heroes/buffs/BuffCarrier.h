#pragma once
// What the buff engine needs of a battle actor: the carrier of a buff manager,
// the giver of a buff, and the actors a death or a damage statistic names.
// Actors stand above the hero core, so the actors module implements this view
// and hands it to its BuffManager.
#include "platform/engine/Vector3.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class Transform;
}

namespace ZarnGamePlay {

class BuffManager;
class Hero;

class BuffCarrier {
public:
  BuffCarrier() = default;
  // A copy is another carrier with a life of its own.
  BuffCarrier(const BuffCarrier&) : BuffCarrier() {}
  BuffCarrier& operator=(const BuffCarrier&) noexcept { return *this; }
  virtual ~BuffCarrier() = default;
  // Expires when this carrier is destroyed: a callback that arrives later
  // (a pooled effect, a loaded asset) checks it before it touches the carrier.
  [[nodiscard]] std::weak_ptr<const void> LifeToken() const noexcept { return _life; }
  [[nodiscard]] virtual int ActorId() const = 0;
  [[nodiscard]] virtual std::shared_ptr<Hero> GetHero() const = 0;
  [[nodiscard]] virtual BuffManager* GetBuffManager() = 0;
  // The actor's scene object is active (an inactive one is being retired).
  [[nodiscard]] virtual bool IsActive() const = 0;
  [[nodiscard]] virtual bool IsDead() const = 0;
  // The life state is InCheckPointBattle.
  [[nodiscard]] virtual bool IsInCheckPointBattle() const = 0;
  // The scene tag ("Player", "Enemy", "Boss", "Npc", "Hostage", ...).
  [[nodiscard]] virtual bool CompareTag(std::string_view tag) const = 0;
  // The actor's kind code (2 summon, 3 trap).
  [[nodiscard]] virtual int ActorTypeCode() const = 0;
  // The owner of a summon or a trap; 0 for none.
  [[nodiscard]] virtual int OwnerActorId() const { return 0; }
  // Both actors are on one side.
  [[nodiscard]] virtual bool IsSameSide(const BuffCarrier& other) const = 0;
  [[nodiscard]] virtual zarn::engine::Vector3 Position() const { return {}; }
  // The immunity hint over the actor; -1 for the generic one.
  virtual void ShowImmuneBuffFloating(int effectCode) = 0;
  virtual void ShowBuffEffectFloating(const std::string& text) = 0;

  // The body-part node of a locator index; null when the avatar has none.
  [[nodiscard]] virtual zarn::engine::Transform* GetActorPartByIndex(int index) const { return nullptr; }
  [[nodiscard]] virtual float ActorRadius() const { return 0; }
  // The actor is shown (effects made for it are visible).
  [[nodiscard]] virtual bool CanBeRenderer() const { return true; }
  // The actor takes `damage` (positive hurts, negative heals) from `attacker`
  // with a DamageResultTypes value and an effect code; the intake may change
  // the amount (shields).
  virtual void GetDamage(float& damage, BuffCarrier* attacker, int resultType, int effectCode) {}
  // The number of a blocked part of a hit over the actor.
  virtual void ShowBlockDamageFloatingNumber(float damage) {}
  // The living enemies as the actor's target search sees them (a charmed
  // actor sees the sides swapped), without range limit and without traps.
  [[nodiscard]] virtual std::vector<BuffCarrier*> LivingEnemies() { return {}; }

private:
  std::shared_ptr<const int> _life = std::make_shared<const int>(0);
};

}  // namespace ZarnGamePlay
