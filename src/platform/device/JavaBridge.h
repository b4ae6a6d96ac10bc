#pragma once
// Stand-in for the Java side of the Android application. The game calls
// static methods of Java classes, and methods of Java objects (the current
// activity), by class and method name; the Java side answers later by sending
// a message (a method name and one string) to a scene object of a fixed name.
//
// Here every call is recorded with its arguments, their Java types and its
// result. What a call answers is up to the handler installed for its class
// and method (the publisher SDK's stand-in, a test); without one it answers
// null. A handler may throw JavaException, which reaches the caller as a Java
// exception would. A message goes at once to the components of the named
// scene object that receive Java messages. The record keeps the newest
// kMaxRecords calls and messages. Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::device {

// A Java object the game holds a reference to, by its class.
struct JavaObject {
  std::string className;
  friend bool operator==(const JavaObject&, const JavaObject&) = default;
};

// A value crossing to Java: null, boolean, int, long, float, String, or an object.
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, std::string, JavaObject>;

// "null", "boolean", "int", "long", "float", "String", or the object's class name.
[[nodiscard]] std::string JavaTypeName(const JavaValue& value);

// The value as T when it is one; T's default otherwise (null, another type).
template <class T> [[nodiscard]] T JavaResult(const JavaValue& value) {
  if (const T* held = std::get_if<T>(&value)) return *held;
  return T{};
}

struct JavaCall {
  bool isStatic = true;
  std::string className;  // the class called, or the class of the object called
  std::string method;
  std::vector<JavaValue> arguments;
  JavaValue result;
  bool threw = false;
  // "Class.method(String, int)": the class, the method and the argument types.
  [[nodiscard]] std::string Signature() const;
};

struct JavaMessage {
  std::string objectName;
  std::string method;
  std::string argument;
  bool delivered = false;  // some receiver of the object took it
};

class JavaException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A scene component that takes messages from the Java side.
class JavaMessageReceiver {
public:
  virtual ~JavaMessageReceiver() = default;
  // False when the receiver has no method of that name.
  virtual bool OnJavaMessage(std::string_view method, const std::string& argument) = 0;
};

class JavaBridge {
public:
  using Handler = std::function<JavaValue(const std::vector<JavaValue>& arguments)>;
  static constexpr std::string_view kActivityClass = "com.pellumar.zarn.GameActivity";
  static constexpr std::size_t kMaxRecords = 4096;

  static JavaValue CallStatic(std::string_view className, std::string_view method, std::vector<JavaValue> arguments = {});
  static JavaValue Call(const JavaObject& object, std::string_view method, std::vector<JavaValue> arguments = {});
  // The application's current activity.
  [[nodiscard]] static JavaObject CurrentActivity();

  // Answers the calls of one method of a class (static or on its objects);
  // an empty handler removes the one installed.
  static void SetHandler(std::string_view className, std::string_view method, Handler handler);
  static void ClearHandlers();

  // A message from the Java side to the scene object of that name. False
  // (logged) when there is no such active object or none of its receivers
  // knows the method.
  static bool SendMessage(std::string_view objectName, std::string_view method, std::string argument);

  [[nodiscard]] static const std::vector<JavaCall>& Calls();
  [[nodiscard]] static const std::vector<JavaMessage>& Messages();
  static void ClearRecords();
  // No handlers, no records (tests).
  static void Reset();
};

}  // namespace zarn::device
