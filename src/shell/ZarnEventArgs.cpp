/*
 * Stores event arguments as a small table of key and value pairs, searched linearly. Keys listed
 * in ArgKeys are recognised by number and all others, under slot -1, by text; a text key is first
 * turned into its number, so both ways of naming a key reach the same entry. The first count_
 * entries are in use, and those beyond are kept for reuse.
 */
#include "shell/ZarnEventArgs.h"

#include <array>
#include <stdexcept>

namespace ZarnNotification {

namespace {

struct Named {
  std::string_view name;
  int slot;
};
template <class T>
constexpr Named Of(ArgKey<T> key) {
  return {key.name, key.slot};
}

// The keys of ArgKeys by number.
constexpr std::array kNamed = {
    Of(ArgKeys::actorId),   Of(ArgKeys::skillId),      Of(ArgKeys::leftCDTime),   Of(ArgKeys::isInitCD),
    Of(ArgKeys::gameObjectName), Of(ArgKeys::tag),     Of(ArgKeys::actorType),    Of(ArgKeys::triggerCondition),
    Of(ArgKeys::effects),   Of(ArgKeys::casterId),     Of(ArgKeys::interruptType), Of(ArgKeys::buffKey),
    Of(ArgKeys::damage),    Of(ArgKeys::isRenderer),   Of(ArgKeys::strategy),     Of(ArgKeys::isHintStart),
    Of(ArgKeys::buffType),  Of(ArgKeys::effectId),     Of(ArgKeys::isNeedEffect), Of(ArgKeys::time),
    Of(ArgKeys::extendType), Of(ArgKeys::angle),       Of(ArgKeys::duration),     Of(ArgKeys::players),
    Of(ArgKeys::flag),      Of(ArgKeys::plotIsEnd),    Of(ArgKeys::battleId)};

// Evaluated at compile time: a key missing from the list, out of place or sharing a name stops the
// build.
constexpr bool NumberedInOrder() {
  if (kNamed.size() != static_cast<std::size_t>(ArgKeys::kCount)) return false;
  for (std::size_t i = 0; i < kNamed.size(); ++i) {
    if (kNamed[i].slot != static_cast<int>(i)) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kNamed[j].name == kNamed[i].name) return false;
  }
  return true;
}
static_assert(NumberedInOrder(), "every key of ArgKeys is listed once, at its own number");

// The number of a key's text, or -1 for a key that is not in ArgKeys.
int SlotOf(std::string_view key) noexcept {
  for (const Named& named : kNamed)
    if (named.name == key) return named.slot;
  return -1;
}

}  // namespace

const ZarnEventArgs::Table::Entry* ZarnEventArgs::Table::Locate(int slot, std::string_view key) const noexcept {
  for (std::size_t i = 0; i < count_; ++i) {
    const Entry& entry = At(i);
    // Text is compared only for slot -1, because a reused entry with a number may still hold the
    // text of an earlier key.
    if (entry.slot == slot && (slot >= 0 || entry.key == key)) return &entry;
  }
  return nullptr;
}

void ZarnEventArgs::Table::Put(int slot, std::string_view key, std::any value) {
  if (slot < 0) slot = SlotOf(key);  // a key of ArgKeys given by its text
  // Checked before anything is changed, so a refused duplicate leaves the stored value as it was.
  if (Locate(slot, key)) throw std::invalid_argument("event argument \"" + std::string(key) + "\" is already present");
  // Grows only when no entry is left over from an earlier Remove or Clear.
  if (count_ == kInline + spill_.size()) spill_.emplace_back();
  Entry& entry = At(count_);
  entry.slot = slot;
  if (slot < 0) entry.key.assign(key);  // a reused entry keeps its text buffer
  entry.value = std::move(value);
  // Counted last, so if copying the key throws, the half-filled entry stays outside the table.
  ++count_;
}

void ZarnEventArgs::Table::Add(std::string_view key, std::any value) { Put(-1, key, std::move(value)); }

const std::any* ZarnEventArgs::Table::Find(std::string_view key) const {
  const Entry* entry = Locate(SlotOf(key), key);
  // A key stored with an empty value gives null here, though Contains reports it as present.
  return entry && entry->value.has_value() ? &entry->value : nullptr;
}

bool ZarnEventArgs::Table::Contains(std::string_view key) const { return Locate(SlotOf(key), key) != nullptr; }

void ZarnEventArgs::Table::Remove(std::string_view key) {
  const Entry* found = Locate(SlotOf(key), key);
  if (!found) return;
  // The last entry in use takes the freed place; the order of entries is no
  // part of the table.
  std::size_t at = 0;
  while (&At(at) != found) ++at;
  if (at + 1 != count_) std::swap(At(at), At(count_ - 1));
  // Resetting releases the value at once, while the entry itself stays for reuse.
  At(--count_).value.reset();
}

void ZarnEventArgs::Table::Clear() noexcept {
  for (std::size_t i = 0; i < count_; ++i) At(i).value.reset();
  count_ = 0;
}

}  // namespace ZarnNotification
