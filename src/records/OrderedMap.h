#pragma once
// The records' name for the engine's ordered dictionary: the record maps keyed
// by integer keep their entries in the order they were filled from their cells.
#include "platform/engine/OrderedDictionary.h"

namespace ZarnGamePlay {

template <class K, class V> using OrderedMap = zarn::engine::OrderedDictionary<K, V>;

// Hero skin id -> skin record id, and the like.
using IdMap = OrderedMap<int, int>;

}  // namespace ZarnGamePlay
