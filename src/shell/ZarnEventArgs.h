#pragma once
// The argument of a named event: a table of particulars by key. Posters fill
// it; every handler of one post sees the same object, so it sees what earlier
// handlers changed. Some frequent posters clear and refill one object for each
// post, so a handler must be done with it when it returns and never keep it.
//
// A value is held as std::any with its own type, so listeners tell an int from
// an enumeration value or a float. The keys below carry their value's type, so
// a poster cannot store a double where listeners read a float.
#include "platform/io/JsonFwd.h"

#include <any>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ZarnNotification {

// A key of ZarnEventArgs::Table whose values have type T; std::any for keys
// whose values are of a type defined elsewhere (enumerations) or vary by event.
// The keys of ArgKeys also carry their place in that list, so that a table
// finds them by number; any other key has none (-1) and is found by its text.
template <class T>
struct ArgKey {
  std::string_view name;
  int slot = -1;
};

// The keys that posters put into the arguments of the named events, each with
// its place in this list (ZarnEventArgs.cpp checks the numbering).
struct ArgKeys {
  static constexpr ArgKey<int> actorId{"actorId", 0};
  static constexpr ArgKey<int> skillId{"skillId", 1};
  static constexpr ArgKey<float> leftCDTime{"leftCDTime", 2};  // seconds
  static constexpr ArgKey<bool> isInitCD{"isInitCD", 3};
  static constexpr ArgKey<std::string> gameObjectName{"gameObjectName", 4};
  static constexpr ArgKey<std::string> tag{"tag", 5};
  static constexpr ArgKey<std::any> actorType{"actorType", 6};  // ActorType
  // int in BUFF_TRIGGERED_BY_CONDITION, SkillTriggerCondition in Skill_TRIGGERED_BY_CONDITION
  static constexpr ArgKey<std::any> triggerCondition{"triggerCondition", 7};
  // present with an empty std::any except for interruptions of buffs of the same type
  static constexpr ArgKey<std::vector<std::vector<double>>> effects{"effects", 8};
  static constexpr ArgKey<int> casterId{"casterId", 9};  // -1 when there is none
  static constexpr ArgKey<std::any> interruptType{"interruptType", 10};  // InterruptBuffType
  static constexpr ArgKey<int> buffKey{"buffKey", 11};
  static constexpr ArgKey<float> damage{"damage", 12};
  static constexpr ArgKey<bool> isRenderer{"isRenderer", 13};
  static constexpr ArgKey<std::vector<int>> strategy{"strategy", 14};  // SkillOperationHint values
  static constexpr ArgKey<bool> isHintStart{"isHintStart", 15};
  static constexpr ArgKey<int> buffType{"buffType", 16};
  static constexpr ArgKey<int> effectId{"effectId", 17};
  static constexpr ArgKey<bool> isNeedEffect{"isNeedEffect", 18};
  static constexpr ArgKey<float> time{"time", 19};
  static constexpr ArgKey<int> extendType{"extendType", 20};
  static constexpr ArgKey<float> angle{"angle", 21};
  static constexpr ArgKey<float> duration{"duration", 22};
  static constexpr ArgKey<zarn::io::Json> players{"players", 23};
  static constexpr ArgKey<std::string> flag{"flag", 24};
  static constexpr ArgKey<int> plotIsEnd{"plotIsEnd", 25};
  static constexpr ArgKey<int> battleId{"battleId", 26};
  static constexpr int kCount = 27;
};

class ZarnEventArgs {
public:
  class Table {
  public:
    // Adding a key that is already present throws std::invalid_argument and
    // leaves the table as it was.
    void Add(std::string_view key, std::any value);
    template <class T>
    void Add(ArgKey<T> key, std::type_identity_t<T> value) {
      Put(key.slot, key.name, std::any(std::move(value)));
    }

    // The value under the key, or null when the key is absent or its value is
    // empty.
    [[nodiscard]] const std::any* Find(std::string_view key) const;
    // The value as a T, or null when absent, empty or of another type.
    template <class T>
    [[nodiscard]] const T* Get(std::string_view key) const {
      const std::any* v = Find(key);
      return v ? std::any_cast<T>(v) : nullptr;
    }
    template <class T>
    [[nodiscard]] const T* Get(ArgKey<T> key) const {
      const std::any* v = key.slot >= 0 ? FindNumbered(key.slot) : Find(key.name);
      if constexpr (std::is_same_v<T, std::any>) {
        return v;
      } else {
        return v ? std::any_cast<T>(v) : nullptr;
      }
    }

    [[nodiscard]] bool Contains(std::string_view key) const;
    void Remove(std::string_view key);
    // Empties the table; the entries stay, so that a poster that clears and
    // refills one object for each post allocates nothing after the first.
    // The first kInline entries live in the table itself: an event of a few
    // particulars is posted without touching the heap.
    void Clear() noexcept;
    [[nodiscard]] std::size_t Count() const noexcept { return count_; }

  private:
    // An event carries a handful of particulars and every listener looks up a
    // few of them, so a short array searched from the front beats a hash
    // table: a key of ArgKeys is held and compared as its number, any other
    // key by its text.
    struct Entry {
      int slot = -1;
      std::string key;  // keys without a number only
      std::any value;
    };
    static constexpr std::size_t kInline = 6;
    void Put(int slot, std::string_view key, std::any value);
    [[nodiscard]] Entry& At(std::size_t i) noexcept { return i < kInline ? inline_[i] : spill_[i - kInline]; }
    [[nodiscard]] const Entry& At(std::size_t i) const noexcept { return i < kInline ? inline_[i] : spill_[i - kInline]; }
    [[nodiscard]] const Entry* Locate(int slot, std::string_view key) const noexcept;
    [[nodiscard]] const std::any* FindNumbered(int slot) const noexcept {
      for (std::size_t i = 0; i < count_; ++i) {
        const Entry& entry = At(i);
        if (entry.slot == slot) return entry.value.has_value() ? &entry.value : nullptr;
      }
      return nullptr;
    }
    // Entries 0 to count_ - 1 are in use: the first ones here, the rest in spill_.
    std::array<Entry, kInline> inline_;
    std::vector<Entry> spill_;
    std::size_t count_ = 0;
  };

  [[nodiscard]] Table& Data() noexcept { return _data; }
  [[nodiscard]] const Table& Data() const noexcept { return _data; }
  // Replaces the whole table (the scripts may; no host poster does).
  void SetData(Table data) { _data = std::move(data); }

private:
  Table _data;
};

}  // namespace ZarnNotification
