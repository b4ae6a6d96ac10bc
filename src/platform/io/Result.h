#pragma once
// The outcome of an adaptor operation: a value, or an error with a message for
// the log and, for file-system failures, the system's error code (so that a
// caller can tell "missing" from other failures).
#include <cassert>
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace zarn::io {

struct Error {
  std::string message;
  std::error_code code;

  [[nodiscard]] bool NotFound() const noexcept { return code == std::errc::no_such_file_or_directory; }
};

template <class T>
class [[nodiscard]] Result {
public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  [[nodiscard]] bool ok() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return ok(); }

  [[nodiscard]] T& value() & { assert(ok()); return std::get<0>(state_); }
  [[nodiscard]] const T& value() const& { assert(ok()); return std::get<0>(state_); }
  [[nodiscard]] T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  [[nodiscard]] const Error& error() const { assert(!ok()); return std::get<1>(state_); }

private:
  std::variant<T, Error> state_;
};

// Success or an error, nothing else.
class [[nodiscard]] Status {
public:
  Status() = default;
  Status(Error error) : error_(std::move(error)), failed_(true) {}

  [[nodiscard]] bool ok() const noexcept { return !failed_; }
  explicit operator bool() const noexcept { return ok(); }
  [[nodiscard]] const Error& error() const { assert(failed_); return error_; }

private:
  Error error_;
  bool failed_ = false;
};

}  // namespace zarn::io
