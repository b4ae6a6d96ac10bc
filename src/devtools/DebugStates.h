#pragma once
// The debug window's states content: sixteen named value slots in a grid of
// four columns of four rows, each made on first use from the slot template
// (children "Label_Name" and "Label_Value").
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Template.h"
#include "platform/engine/Vector2.h"

#include <array>
#include <string>
#include <string_view>

namespace zarn::ui {
class UILabel;
}

namespace DeviceRuntimeDebug {

enum class StateItemType : int { Int = 0, Float = 1, String = 2 };

struct Slot {
  zarn::engine::Handle<zarn::engine::SceneObject> go;
  zarn::engine::Handle<zarn::ui::UILabel> nameLabel;
  zarn::engine::Handle<zarn::ui::UILabel> valueLabel;
  void SetActive(bool active);
};

class States : public zarn::engine::Component {
public:
  static constexpr int slotCount = 16;
  static constexpr std::string_view kSlotTemplate = "UI/Debugger_StateLabelGroup";
  static constexpr std::string_view kDefaultValue = "0";

  void Setup(zarn::engine::Vector2 origin, zarn::engine::Vector2 gridSize) {
    SetupCoordinate(origin, gridSize);
    SetupTemplate();
  }
  void SetupCoordinate(zarn::engine::Vector2 origin, zarn::engine::Vector2 gridSize) {
    _origin = origin;
    _gridSize = gridSize;
  }
  void SetupTemplate();

  // False (nothing shown) for a slot id outside 0 to 15.
  bool SetInt(int slotId, std::string_view name, int value);
  bool SetFloat(int slotId, std::string_view name, float value);
  bool SetString(int slotId, std::string_view name, std::string_view value);

  [[nodiscard]] static bool IsAvalibleSlotId(int slotId) noexcept { return slotId >= 0 && slotId < slotCount; }
  // The slot, made on first use; null for an id outside 0 to 15.
  Slot* GetActiveSlot(int slotId);
  void InstantiateSlot(int slotId);
  // Makes all sixteen slots.
  void InitSlot();
  // The slot as it is now (not made); null for an id outside 0 to 15.
  [[nodiscard]] const Slot* SlotAt(int slotId) const noexcept {
    return IsAvalibleSlotId(slotId) ? &_slots[static_cast<std::size_t>(slotId)] : nullptr;
  }
  // Where slot `slotId` lies in the states object.
  [[nodiscard]] zarn::engine::Vector2 SlotPosition(int slotId) const noexcept;

private:
  bool SetText(int slotId, std::string_view name, const std::string& value);

  zarn::engine::Vector2 _origin;
  zarn::engine::Vector2 _gridSize;
  std::array<Slot, slotCount> _slots;
  zarn::engine::Template _buttonTemplate;
};

}  // namespace DeviceRuntimeDebug
