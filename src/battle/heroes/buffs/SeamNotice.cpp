/*
 * Keeps the pairs already reported in a function-local set that lives until the program ends, so a
 * repeated report returns before logging.
 */
#include "battle/heroes/buffs/SeamNotice.h"

#include "platform/engine/Log.h"

#include <set>
#include <string>

namespace ZarnGamePlay {

void NotServedOnce(std::string_view seam, std::string_view what) {
  static std::set<std::string, std::less<>> told;
  std::string key(seam);
  key.append(": ").append(what);
  if (!told.insert(key).second) return;
  zarn::engine::Log::Warning("{} is not served; nothing is done", key);
}

}  // namespace ZarnGamePlay
