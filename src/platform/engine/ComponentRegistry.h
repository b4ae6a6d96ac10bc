#pragma once
// Component types by name, so that scene and template descriptions can make
// them. Register a type in its .cpp, at namespace scope (inside the type's own
// namespace, so the name is the plain type name):
//
//   ZARN_COMPONENT(Daemon)                 // registered as "Daemon"
//   ZARN_COMPONENT_NAMED(Daemon, "Boot")   // under another name
//
// A registration lives in the object file of its .cpp; a program that makes a
// type only from scene files must link that object (for a static library,
// link it whole).
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace zarn::engine {

class Component;

class ComponentRegistry {
public:
  using Factory = std::unique_ptr<Component> (*)();

  static ComponentRegistry& Instance();

  // False, with a warning, when another type already holds the name.
  bool Register(std::string name, std::type_index type, Factory factory);
  // A new component of the named type, or null when the name is unknown.
  [[nodiscard]] std::unique_ptr<Component> Create(std::string_view name) const;
  [[nodiscard]] bool Contains(std::string_view name) const;
  // The name the type was registered under, or "" when it was not.
  [[nodiscard]] std::string NameOf(std::type_index type) const;
  [[nodiscard]] std::vector<std::string> Names() const;

private:
  ComponentRegistry();
  ~ComponentRegistry();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zarn::engine

#define ZARN_ENGINE_CAT2(a, b) a##b
#define ZARN_ENGINE_CAT(a, b) ZARN_ENGINE_CAT2(a, b)
#define ZARN_COMPONENT_NAMED(Type, Name)                                                         \
  [[maybe_unused]] static const bool ZARN_ENGINE_CAT(zarnComponentRegistered_, __LINE__) =       \
      ::zarn::engine::ComponentRegistry::Instance().Register(                                    \
          Name, typeid(Type), []() -> std::unique_ptr<::zarn::engine::Component> {               \
            return ::zarn::engine::Component::Make<Type>();                                      \
          })
#define ZARN_COMPONENT(Type) ZARN_COMPONENT_NAMED(Type, #Type)
