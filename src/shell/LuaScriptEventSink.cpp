/*
 * Carries events from the bus into two script functions held as references. Each call first checks
 * that its function is defined, then packs the arguments into a host array and passes that with
 * the id. The references must be set, by lookup or by hand, before events can get through; the
 * start-up flag is not checked here but by the caller.
 */
#include "shell/LuaScriptEventSink.h"

#include "platform/engine/Log.h"
#include "platform/script/ObjectArray.h"
#include "platform/script/ScriptJson.h"
#include "platform/script/State.h"

namespace ZarnNotification {

namespace {

constexpr const char* kDistributeCSEvents = "DistributeCSEvents";
constexpr const char* kDistributeIGBEvents = "DistributeIGBEvents";

// Keeps positions: each element fills one slot, and an unknown kind leaves an empty one, so the
// arguments after it do not shift. JSON, an int, JSON gives three slots with the second nil.
zarn::script::ObjectArray ToObjectArray(int eventID, const ScriptArgs& args) {
  zarn::script::ObjectArray array;
  array.Items().reserve(args.elements.size());
  for (const auto& element : args.elements) {
    if (const auto* json = std::get_if<zarn::io::Json>(&element)) {
      array.Items().emplace_back(*json);
    } else if (const auto* any = std::any_cast<zarn::script::Any>(&std::get<std::any>(element))) {
      array.Items().push_back(*any);
    } else {
      zarn::engine::Log::Warning("script event {}: an argument of an unknown kind goes over as nil", eventID);
      array.Items().emplace_back();
    }
  }
  return array;
}

// False, with a warning, when the scripts do not define the function.
bool Defined(const zarn::script::Function& function, const char* name, int eventID) {
  if (function) return true;
  zarn::engine::Log::Warning("{} is not defined: script event {} dropped", name, eventID);
  return false;
}

}  // namespace

void LuaScriptEventSink::LookUpFunctions(zarn::script::State& state) {
  distributeCSEvents_ = zarn::script::Function::Global(state, kDistributeCSEvents);
  distributeIGBEvents_ = zarn::script::Function::Global(state, kDistributeIGBEvents);
}

void LuaScriptEventSink::SetFunctions(zarn::script::Function distributeCSEvents, zarn::script::Function distributeIGBEvents) {
  distributeCSEvents_ = std::move(distributeCSEvents);
  distributeIGBEvents_ = std::move(distributeIGBEvents);
}

void LuaScriptEventSink::DistributeCSEvents(int eventID, const ScriptArgs* param) {
  if (!Defined(distributeCSEvents_, kDistributeCSEvents, eventID)) return;
  if (!param) {
    distributeCSEvents_.Call(eventID, nullptr);  // no array at all: nil
    return;
  }
  // A local that lives until this method returns; the scripts' function runs within that time.
  const zarn::script::ObjectArray array = ToObjectArray(eventID, *param);
  distributeCSEvents_.Call(eventID, &array);
}

void LuaScriptEventSink::DistributeIGBEvents(int eventID, const ScriptArgs& param) {
  if (!Defined(distributeIGBEvents_, kDistributeIGBEvents, eventID)) return;
  // The arguments come by reference here, so there is no nil case: an empty list goes over as an
  // array of length 0.
  const zarn::script::ObjectArray array = ToObjectArray(eventID, param);
  distributeIGBEvents_.Call(eventID, &array);
}

}  // namespace ZarnNotification
