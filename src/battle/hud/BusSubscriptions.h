#pragma once
// The bus handlers a widget holds while it is active: added together when it
// is activated (once, however often that is asked) and removed together,
// exactly those, when it is deactivated.
#include "shell/EventHandler.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace ZarnGameUI {

class BusSubscriptions {
public:
  using Entry = std::pair<std::string_view, ZarnNotification::EventHandler>;

  // Room for `room` handlers, made with the widget: a widget first shown in
  // the middle of a battle takes nothing from the heap for its record.
  explicit BusSubscriptions(std::size_t room) { held_.reserve(room); }

  // Adds the handlers; nothing while some are held.
  void Subscribe(std::initializer_list<Entry> entries);
  void Release();

private:
  std::vector<Entry> held_;
};

}  // namespace ZarnGameUI
