#pragma once
// The base of value records.
//
// A value record is handed out by value, and its properties never change
// after construction, so every copy shares one built block of properties:
// copying a record costs one reference count, and the arrays, lists and maps
// of all copies are the same objects (what one record adds to its shared
// lists, every copy sees). Properties are read through `->`:
//
//   SkillItem skill = StaticConfigManager::GetInstance().GetSkillItemByItemID(1001);
//   float cd = skill->CDTime;
//
// A record made with no id (the scripts' `New()`) reads no table: its numbers
// are 0 and its texts, lists and maps empty, and IsBuilt() tells it apart.
// Records are read by ReadRecord (FieldTable.h).
#include <memory>
#include <utility>

namespace ZarnGamePlay {

template <class Data> class ValueRecord {
public:
  using DataType = Data;

  ValueRecord() : data_(Empty()) {}

  [[nodiscard]] const Data* operator->() const noexcept { return data_.get(); }
  [[nodiscard]] const Data& operator*() const noexcept { return *data_; }
  // False for a record made with no id.
  [[nodiscard]] bool IsBuilt() const noexcept { return data_ != Empty(); }
  // True when both are copies of one record.
  [[nodiscard]] bool SharesWith(const ValueRecord& other) const noexcept { return data_ == other.data_; }

  // One property, kept alive with the record it belongs to (for values that
  // outlive the call that fetched their record).
  template <class T> [[nodiscard]] std::shared_ptr<const T> Share(const T Data::*member) const {
    return std::shared_ptr<const T>(data_, &(data_.get()->*member));
  }

protected:
  explicit ValueRecord(std::shared_ptr<const Data> data) noexcept : data_(std::move(data)) {}

private:
  static const std::shared_ptr<const Data>& Empty() {
    static const std::shared_ptr<const Data> empty = std::make_shared<const Data>();
    return empty;
  }

  std::shared_ptr<const Data> data_;
};

}  // namespace ZarnGamePlay
