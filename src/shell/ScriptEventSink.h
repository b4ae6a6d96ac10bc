#pragma once
// Where the event bus hands numbered events and IGB events to the scripts. The
// script host provides it; until the scripts report that their start-up is
// complete (and again after the script state is disposed) the bus hands them
// nothing and the events are dropped.
#include "platform/io/JsonFwd.h"

#include <nlohmann/json.hpp>

#include <any>
#include <variant>
#include <vector>

namespace ZarnNotification {

// The argument array of a numbered event, handed to the scripts as one array
// object. An element is a JSON value (numbers, texts, the server's pushes as
// values or as JSON text) or a host object handed over as it is (a widget).
struct ScriptArgs {
  using Element = std::variant<zarn::io::Json, std::any>;
  std::vector<Element> elements;
};

class ScriptEventSink {
public:
  virtual ~ScriptEventSink() = default;

  // True from the scripts' report of a complete start-up until the script
  // state is disposed.
  [[nodiscard]] virtual bool IsLuaStartupSuccess() const = 0;
  // Calls the scripts' "DistributeCSEvents" with the id and the array; a null
  // array means that no array at all is passed, which the scripts tell from an
  // empty one. May throw what the script raised; the bus catches it.
  virtual void DistributeCSEvents(int eventID, const ScriptArgs* param) = 0;
  // The same with "DistributeIGBEvents".
  virtual void DistributeIGBEvents(int eventID, const ScriptArgs& param) = 0;
};

}  // namespace ZarnNotification
