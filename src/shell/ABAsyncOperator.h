#pragma once
// An abstract waitable operation in the enumerator shape of the routines:
// MoveNext is true while the operation is not done; Current is always none.
namespace AssetBundleManagement {

class ABAsyncOperator {
public:
  virtual ~ABAsyncOperator() = default;
  virtual bool MoveNext() { return !IsDone(); }
  [[nodiscard]] virtual const void* Current() const { return nullptr; }
  virtual void Reset() {}
  [[nodiscard]] virtual bool IsDone() const = 0;
};

}  // namespace AssetBundleManagement
