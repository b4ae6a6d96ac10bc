/*
 * Routes calls by class and method name to installed handlers, and messages to components of a
 * scene object, keeping a record of both. A call is recorded first, then its handler runs, then
 * the result or the throw is written back into that record. A message is delivered first and
 * recorded afterwards. Handlers, records and the nesting depth live in one shared Bridge, and the
 * depth holds off trimming while a handler runs.
 */
#include "platform/device/JavaBridge.h"

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

#include <map>
#include <utility>

namespace zarn::device {
namespace {

struct Bridge {
  std::map<std::string, JavaBridge::Handler, std::less<>> handlers;  // "class#method"
  std::vector<JavaCall> calls;
  std::vector<JavaMessage> messages;
  int depth = 0;  // handlers running; the records are trimmed only outside them
};

Bridge& TheBridge() {
  static Bridge bridge;
  return bridge;
}

// Class "A.B" and method "c" give "A.B#c". Static and object calls are not told apart, so one
// handler answers both.
std::string Key(std::string_view className, std::string_view method) {
  std::string key(className);
  key += '#';
  key += method;
  return key;
}

// Drops the oldest half when the list is full: with 4096 records, 2048 go and the new one makes
// 2049. While a handler runs the list may grow past the limit, and a later call or message outside
// handlers trims it.
template <class T> void Keep(std::vector<T>& records, T record) {
  if (records.size() >= JavaBridge::kMaxRecords && TheBridge().depth == 0) records.erase(records.begin(), records.begin() + JavaBridge::kMaxRecords / 2);
  records.push_back(std::move(record));
}


JavaValue Invoke(bool isStatic, std::string_view className, std::string_view method, std::vector<JavaValue> arguments) {
  auto& bridge = TheBridge();
  Keep(bridge.calls, JavaCall{isStatic, std::string(className), std::string(method), std::move(arguments), {}, false});
  const auto found = bridge.handlers.find(Key(className, method));
  // The record stays, with a null result and threw false, so an unanswered call looks the same as
  // one whose handler returned null.
  if (found == bridge.handlers.end()) return {};
  // Copies: the handler may replace itself, and its own calls move the record.
  const JavaBridge::Handler handler = found->second;
  const std::vector<JavaValue> given = bridge.calls.back().arguments;
  // Nested calls append behind this record: if it is at 5, a call made by the handler lands at 6,
  // and the result below still goes to 5. A reference would not do, as the vector may reallocate.
  const std::size_t index = bridge.calls.size() - 1;  // stays put: nothing is trimmed while a handler runs
  ++bridge.depth;
  try {
    JavaValue result = handler(given);
    --bridge.depth;
    bridge.calls[index].result = result;
    return result;
  } catch (...) {
    // The depth is lowered on this path too; otherwise the records would never be trimmed again.
    --bridge.depth;
    bridge.calls[index].threw = true;
    throw;
  }
}

}  // namespace

std::string JavaTypeName(const JavaValue& value) {
  struct Name {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool) const { return "boolean"; }
    std::string operator()(std::int32_t) const { return "int"; }
    std::string operator()(std::int64_t) const { return "long"; }
    std::string operator()(float) const { return "float"; }
    std::string operator()(const std::string&) const { return "String"; }
    std::string operator()(const JavaObject& object) const { return object.className; }
  };
  return std::visit(Name{}, value);
}

// No arguments gives "A.f()", and a null argument shows as "null" because only the value's held
// type is known.
std::string JavaCall::Signature() const {
  std::string out = className + "." + method + "(";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) out += ", ";
    out += JavaTypeName(arguments[i]);
  }
  return out + ")";
}

JavaValue JavaBridge::CallStatic(std::string_view className, std::string_view method, std::vector<JavaValue> arguments) {
  return Invoke(true, className, method, std::move(arguments));
}

JavaValue JavaBridge::Call(const JavaObject& object, std::string_view method, std::vector<JavaValue> arguments) {
  return Invoke(false, object.className, method, std::move(arguments));
}

JavaObject JavaBridge::CurrentActivity() { return {std::string(kActivityClass)}; }

void JavaBridge::SetHandler(std::string_view className, std::string_view method, Handler handler) {
  auto& handlers = TheBridge().handlers;
  // Installing over an existing handler replaces it; erasing one that is not there does nothing.
  if (handler) handlers.insert_or_assign(Key(className, method), std::move(handler));
  else handlers.erase(Key(className, method));
}

void JavaBridge::ClearHandlers() { TheBridge().handlers.clear(); }

bool JavaBridge::SendMessage(std::string_view objectName, std::string_view method, std::string argument) {
  JavaMessage message{std::string(objectName), std::string(method), std::move(argument), false};
  if (auto* object = engine::SceneObject::Find(objectName)) {
    // The receivers as they are now: one may add or remove components.
    std::vector<engine::Handle<engine::Component>> receivers;
    for (const auto& component : object->Components())
      if (dynamic_cast<JavaMessageReceiver*>(component.get())) receivers.emplace_back(component.get());
    for (auto& handle : receivers) {
      // Looked up again through the handle, since an earlier receiver may have removed this
      // component; a null from Get is skipped.
      auto* receiver = dynamic_cast<JavaMessageReceiver*>(handle.Get());
      // The loop does not stop at the first taker: each receiver still there gets the message, and
      // one that accepts it is enough for delivered.
      if (receiver && receiver->OnJavaMessage(method, message.argument)) message.delivered = true;
    }
    if (!message.delivered) engine::Log::Warning("Java message {}.{}: no receiver takes it", objectName, method);
  } else {
    engine::Log::Warning("Java message {}.{}: no scene object of that name", objectName, method);
  }
  // Read before the message is moved into the record. As recording comes last, messages sent by a
  // receiver meanwhile stand before this one in the list.
  const bool delivered = message.delivered;
  Keep(TheBridge().messages, std::move(message));
  return delivered;
}

// Both return the live lists, so later calls, messages and trimming change what a held reference
// shows; copy them to keep a snapshot.
const std::vector<JavaCall>& JavaBridge::Calls() { return TheBridge().calls; }
const std::vector<JavaMessage>& JavaBridge::Messages() { return TheBridge().messages; }

void JavaBridge::ClearRecords() {
  TheBridge().calls.clear();
  TheBridge().messages.clear();
}

void JavaBridge::Reset() {
  ClearHandlers();
  ClearRecords();
}

}  // namespace zarn::device
