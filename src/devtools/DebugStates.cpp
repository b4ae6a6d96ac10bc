/*
 * Shows named values as text in a fixed grid of slots. The typed setters turn their value into a
 * string and meet in SetText, which gets its slot from GetActiveSlot; that one calls
 * InstantiateSlot when the slot has no object. The coordinates must be set before a slot is first
 * used, because its position is worked out only when it is made.
 */
#include "devtools/DebugStates.h"

#include "devtools/ResourceTemplate.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/ui/UILabel.h"

#include <fmt/format.h>

namespace DeviceRuntimeDebug {

ZARN_COMPONENT(States);

void Slot::SetActive(bool active) {
  if (auto* object = go.Get()) object->SetActive(active);
}

void States::SetupTemplate() { _buttonTemplate = LoadResourceTemplate(kSlotTemplate); }

// With origin (0, 0) and cells of 100 by 30, slot 6 is column 1, row 2: x = 100 + 50 = 150 and y =
// -60 - 15 = -75.
zarn::engine::Vector2 States::SlotPosition(int slotId) const noexcept {
  // A column of four from the top, then the next column.
  return {_origin.x + _gridSize.x * static_cast<float>(slotId / 4) + _gridSize.x / 2,
          _origin.y - _gridSize.y * static_cast<float>(slotId % 4) - _gridSize.y / 2};
}

// Does not look whether the slot already has an object; GetActiveSlot does that first. A direct
// call for a filled slot would make a second object and overwrite the handles.
void States::InstantiateSlot(int slotId) {
  if (!IsAvalibleSlotId(slotId)) return;
  if (!_buttonTemplate) SetupTemplate();
  const auto at = SlotPosition(slotId);
  auto* made = InstantiateUnder(_buttonTemplate, Object(), {at.x, at.y, GetTransform().LocalPosition().z});
  if (!made) {
    zarn::engine::Log::Warning("debug window: no state slot template \"{}\"", kSlotTemplate);
    return;
  }
  Slot& slot = _slots[static_cast<std::size_t>(slotId)];
  slot.go = made;
  if (auto* name = made->FindChild("Label_Name")) slot.nameLabel = name->GetComponent<zarn::ui::UILabel>();
  if (auto* value = made->FindChild("Label_Value")) slot.valueLabel = value->GetComponent<zarn::ui::UILabel>();
  if (auto* label = slot.nameLabel.Get()) label->SetText(fmt::format("slot {}", slotId));
  if (auto* label = slot.valueLabel.Get()) label->SetText(std::string(kDefaultValue));
}

void States::InitSlot() {
  for (int id = 0; id < slotCount; ++id) GetActiveSlot(id);
}

Slot* States::GetActiveSlot(int slotId) {
  if (!IsAvalibleSlotId(slotId)) return nullptr;
  Slot& slot = _slots[static_cast<std::size_t>(slotId)];
  if (!slot.go.Get()) InstantiateSlot(slotId);
  // Tested again because the making can fail, so null also stands for a missing template.
  return slot.go.Get() ? &slot : nullptr;
}

// True means that the slot exists; a label the template lacks is passed over.
bool States::SetText(int slotId, std::string_view name, const std::string& value) {
  if (!IsAvalibleSlotId(slotId)) return false;
  Slot* slot = GetActiveSlot(slotId);
  if (!slot) return false;
  if (auto* label = slot->nameLabel.Get()) label->SetText(std::string(name));
  if (auto* label = slot->valueLabel.Get()) label->SetText(value);
  return true;
}

bool States::SetInt(int slotId, std::string_view name, int value) { return SetText(slotId, name, std::to_string(value)); }

// The "{}" format gives the shortest text that reads back as the same float: 0.1f shows as "0.1",
// where std::to_string would give "0.100000".
bool States::SetFloat(int slotId, std::string_view name, float value) { return SetText(slotId, name, fmt::format("{}", value)); }

bool States::SetString(int slotId, std::string_view name, std::string_view value) {
  return SetText(slotId, name, std::string(value));
}

}  // namespace DeviceRuntimeDebug
