#pragma once
// Where a reader constructs the value it has just read: as the next element
// of an array, or over a value already there (the root, or a field that comes
// again). Building each value where it stays spares it an assignment and the
// destruction of a temporary.
#include "platform/io/Json.h"

#include <utility>

namespace zarn::io {

struct IntoElements {
  Json::array_t& elements;
  template <class... Args>
  Json& operator()(Args&&... args) const {
    return elements.emplace_back(std::forward<Args>(args)...);
  }
};

struct Over {
  Json& target;
  template <class... Args>
  Json& operator()(Args&&... args) const {
    return target = Json(std::forward<Args>(args)...);
  }
};

}  // namespace zarn::io
