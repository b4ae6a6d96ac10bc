/*
 * Answers for the signed-in player by reading the data store at each call, so no value read from
 * there has to be refreshed after a server reply. Stored numbers are read through Value, and the
 * setters write back by key path, which also posts the event bound to that path. The hero id list
 * lives in this component instead and is filled by InstanceDataManager, to which OnCreated
 * attaches the player.
 */
#include "net/data/Player.h"

#include "net/data/DataCenterManager.h"
#include "net/data/InstanceDataManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "records/StaticConfigManager.h"
#include "records/activities/ActivityRecords.h"
#include "records/vip/VipRecords.h"
#include "shell/TimeManager.h"

#include <algorithm>
#include <exception>

namespace ZarnGamePlay {
namespace {

using zarn::engine::Log;

std::string PlayerPath(std::string_view key) {
  std::string path = "player_info&&";
  path.append(key);
  return path;
}

}  // namespace

ZARN_COMPONENT(Player);

// Both are defined here because the header only declares ActivityMonthCard, and destroying a
// vector of it needs the complete type.
Player::Player() = default;
Player::~Player() = default;

void Player::OnCreated() { InstanceDataManager::GetInstance().AttachPlayer(this); }
void Player::OnDestroyed() { InstanceDataManager::GetInstance().AttachPlayer(nullptr); }

int Player::Value(std::string_view key) {
  const auto value = DataCenterManager::GetInstance().GetUserDataByKey(PlayerPath(key)).AsInt64();
  // An absent or non-integer value reads as 0, and a larger one is cut to the 32-bit range:
  // 3000000000 gives 2147483647.
  return value ? static_cast<int>(std::clamp<std::int64_t>(*value, INT32_MIN, INT32_MAX)) : 0;
}

std::string Player::Name() const {
  return DataCenterManager::GetInstance().GetUserDataByKey("player_info&&roleName").AsString().value_or(std::string());
}

VipItem Player::GetVipItem() const {
  const int level = VipLevel();
  return StaticConfigManager::GetInstance().GetVipItemByItemID(level == 0 ? -1 : level);
}

std::string Player::CurrentFormationName() const {
  if (!_currentFormationName || _currentFormationName->empty()) return "d1";
  std::string path = "user_formation&&";
  path.append(*_currentFormationName);
  // Checked at each read: a name with no stored formation gives "d1" but is kept, and is returned
  // once that formation arrives.
  return DataCenterManager::GetInstance().GetUserDataByKey(path) ? *_currentFormationName : "d1";
}

const std::vector<ActivityMonthCard>& Player::MonthCard() {
  _monthCard.clear();
  const auto cards = DataCenterManager::GetInstance().GetUserDataByKey("user_activity&&158");
  if (!cards) return _monthCard;
  const TimeManager* clock = GetComponent<TimeManager>();
  if (!clock) Log::Warning("player: no server clock beside the player; month cards are read at time 0");
  const std::int64_t now = clock ? clock->GetServerTimeStamp() : 0;
  for (const std::string& key : cards.Keys()) {
    const auto end = cards.Get(key).Get("endTime").AsInt64();
    // A card ending exactly now is already over: with now at 100, an endTime of 100 is left out
    // and 101 stays.
    if (!end || *end <= now) continue;
    int id = 0;
    // Caught per card, so a key that is not a number or has no record costs only that card.
    try {
      id = std::stoi(key);
      _monthCard.push_back(StaticConfigManager::GetInstance().GetMonthCardItemByItem(id));
    } catch (const std::exception& e) {
      Log::Warning("player: month card '{}' has no record: {}", key, e.what());
    }
  }
  return _monthCard;
}

void Player::SortAllHeros() {
  if (!OnSort) return;
  // A three-way comparison, as the scripts give it; stable, so equal heroes keep their order.
  std::stable_sort(AllHeros.begin(), AllHeros.end(), [this](int a, int b) { return OnSort(a, b) < 0; });
}

void Player::SetSkillPoint(int skillPoint) { DataCenterManager::GetInstance().UpdateUserDataByKey("player_info&&skillPoint", zarn::io::Json(skillPoint)); }
void Player::SetEnergyCTS(int energyCTS) { DataCenterManager::GetInstance().UpdateUserDataByKey("player_info&&energyCTS", zarn::io::Json(energyCTS)); }
void Player::SetEnergy(int energy) { DataCenterManager::GetInstance().UpdateUserDataByKey("player_info&&energy", zarn::io::Json(energy)); }

}  // namespace ZarnGamePlay
