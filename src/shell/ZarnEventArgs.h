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
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace ZarnNotification {

// A key of ZarnEventArgs::Table whose values have type T; std::any for keys
// whose values are of a type defined elsewhere (enumerations) or vary by event.
template <class T>
struct ArgKey {
  std::string_view name;
};

// The keys that posters put into the arguments of the named events.
struct ArgKeys {
  static constexpr ArgKey<int> actorId{"actorId"};
  static constexpr ArgKey<int> skillId{"skillId"};
  static constexpr ArgKey<float> leftCDTime{"leftCDTime"};  // seconds
  static constexpr ArgKey<bool> isInitCD{"isInitCD"};
  static constexpr ArgKey<std::string> gameObjectName{"gameObjectName"};
  static constexpr ArgKey<std::string> tag{"tag"};
  static constexpr ArgKey<std::any> actorType{"actorType"};  // ActorType
  // int in BUFF_TRIGGERED_BY_CONDITION, SkillTriggerCondition in Skill_TRIGGERED_BY_CONDITION
  static constexpr ArgKey<std::any> triggerCondition{"triggerCondition"};
  // present with an empty std::any except for interruptions of buffs of the same type
  static constexpr ArgKey<std::vector<std::vector<double>>> effects{"effects"};
  static constexpr ArgKey<int> casterId{"casterId"};  // -1 when there is none
  static constexpr ArgKey<std::any> interruptType{"interruptType"};  // InterruptBuffType
  static constexpr ArgKey<int> buffKey{"buffKey"};
  static constexpr ArgKey<float> damage{"damage"};
  static constexpr ArgKey<bool> isRenderer{"isRenderer"};
  static constexpr ArgKey<std::vector<int>> strategy{"strategy"};  // SkillOperationHint values
  static constexpr ArgKey<bool> isHintStart{"isHintStart"};
  static constexpr ArgKey<int> buffType{"buffType"};
  static constexpr ArgKey<int> effectId{"effectId"};
  static constexpr ArgKey<bool> isNeedEffect{"isNeedEffect"};
  static constexpr ArgKey<float> time{"time"};
  static constexpr ArgKey<int> extendType{"extendType"};
  static constexpr ArgKey<float> angle{"angle"};
  static constexpr ArgKey<float> duration{"duration"};
  static constexpr ArgKey<zarn::io::Json> players{"players"};
  static constexpr ArgKey<std::string> flag{"flag"};
  static constexpr ArgKey<int> plotIsEnd{"plotIsEnd"};
  static constexpr ArgKey<int> battleId{"battleId"};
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
      Add(key.name, std::any(std::move(value)));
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
      if constexpr (std::is_same_v<T, std::any>) {
        return Find(key.name);
      } else {
        return Get<T>(key.name);
      }
    }

    [[nodiscard]] bool Contains(std::string_view key) const;
    void Remove(std::string_view key);
    void Clear() noexcept { values_.clear(); }
    [[nodiscard]] std::size_t Count() const noexcept { return values_.size(); }

  private:
    struct Hash {
      using is_transparent = void;
      [[nodiscard]] std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
      }
    };
    std::unordered_map<std::string, std::any, Hash, std::equal_to<>> values_;
  };

  [[nodiscard]] Table& Data() noexcept { return _data; }
  [[nodiscard]] const Table& Data() const noexcept { return _data; }
  // Replaces the whole table (the scripts may; no host poster does).
  void SetData(Table data) { _data = std::move(data); }

private:
  Table _data;
};

}  // namespace ZarnNotification
