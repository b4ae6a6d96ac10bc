#pragma once
// The base of every data object that stands for one instance of a configured
// thing: a hero, a skill, an inventory entry. It carries the instance id and the
// configuration id. `LoadData` of the most-derived class runs once, as the last
// step of construction: objects are made through Create, which constructs the
// whole object first and then dispatches LoadData before handing it out.
#include <memory>
#include <utility>

namespace ZarnGamePlay {

class InstanceDataObject {
public:
  virtual ~InstanceDataObject() = default;

  // Constructs T(args...) and runs its LoadData before anyone sees it.
  template <class T, class... A> [[nodiscard]] static std::shared_ptr<T> Create(A&&... args) {
    auto object = std::make_shared<T>(std::forward<A>(args)...);
    static_cast<InstanceDataObject&>(*object).LoadData();
    return object;
  }

  [[nodiscard]] int InstanceID() const noexcept { return _instanceID; }
  [[nodiscard]] int ItemID() const noexcept { return _itemId; }

protected:
  // The second argument is not used; every kind passes -1.
  explicit InstanceDataObject(int id, int flag = -1) noexcept : _instanceID(id) { static_cast<void>(flag); }
  void SetInstanceID(int id) noexcept { _instanceID = id; }
  virtual void LoadData() {}

  int _instanceID;
  int _itemId = 0;
};

}  // namespace ZarnGamePlay
