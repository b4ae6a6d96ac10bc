/*
 * Registers a batch of handlers with the notification centre and keeps each pair, so that the
 * later removal passes the same names and handlers.
 */
#include "battle/hud/BusSubscriptions.h"

#include "shell/NotificationCenter.h"

namespace ZarnGameUI {

// The names are kept as views, so their characters must stay alive until Release.
void BusSubscriptions::Subscribe(std::initializer_list<Entry> entries) {
  if (!held_.empty()) return;
  ZarnNotification::NotificationCenter& center = ZarnNotification::NotificationCenter::GetInstance();
  held_.reserve(entries.size());  // one allocation, the first time; Release keeps it
  for (const Entry& entry : entries) {
    center.AddEventHandler(entry.first, entry.second);
    held_.push_back(entry);
  }
}

void BusSubscriptions::Release() {
  ZarnNotification::NotificationCenter& center = ZarnNotification::NotificationCenter::GetInstance();
  for (const auto& [name, handler] : held_) center.RemoveEventHandler(name, handler);
  held_.clear();
}

}  // namespace ZarnGameUI
