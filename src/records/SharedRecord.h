#pragma once
// The base of shared records: records handed out as the one object that the
// record cache owns for their id, not as copies. Every caller, the scripts
// included, sees the same object while the cache keeps it; the cache builds a
// new one after it is emptied. Properties are read through `->`, as on value
// records, and never change after construction.
//
// A shared record is built only from an id (the scripts' `New(id)`).
#include <memory>
#include <utility>

namespace ZarnGamePlay {

template <class Self, class Data>
class SharedRecord : public std::enable_shared_from_this<Self> {
public:
  using DataType = Data;

  SharedRecord(const SharedRecord&) = delete;
  SharedRecord& operator=(const SharedRecord&) = delete;

  [[nodiscard]] const Data* operator->() const noexcept { return data_.get(); }
  [[nodiscard]] const Data& operator*() const noexcept { return *data_; }
  // Always true: a shared record is only ever built from a row.
  [[nodiscard]] static constexpr bool IsBuilt() noexcept { return true; }

protected:
  explicit SharedRecord(std::shared_ptr<const Data> data) noexcept : data_(std::move(data)) {}

private:
  std::shared_ptr<const Data> data_;
};

}  // namespace ZarnGamePlay
