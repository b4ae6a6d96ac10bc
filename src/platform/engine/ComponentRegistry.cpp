/*
 * Keeps two maps, one from name to type and factory, the other from type back to name. Register
 * fills both, Create and Contains look up by name, and NameOf goes the other way.
 */
#include "platform/engine/ComponentRegistry.h"

#include "platform/engine/Component.h"
#include "platform/engine/Log.h"

#include <map>
#include <unordered_map>

namespace zarn::engine {

struct ComponentRegistry::Impl {
  struct Entry {
    std::type_index type;
    Factory factory;
  };
  // std::less<> allows lookup by string_view without building a string; the map's ordering makes
  // Names come out sorted.
  std::map<std::string, Entry, std::less<>> byName;
  std::unordered_map<std::type_index, std::string> byType;
};

ComponentRegistry::ComponentRegistry() : impl_(std::make_unique<Impl>()) {}
ComponentRegistry::~ComponentRegistry() = default;

ComponentRegistry& ComponentRegistry::Instance() {
  // Built on first use, so registrations running during static initialisation find it ready
  // whatever order the source files initialise in.
  static ComponentRegistry registry;
  return registry;
}

bool ComponentRegistry::Register(std::string name, std::type_index type, Factory factory) {
  auto it = impl_->byName.find(name);
  if (it != impl_->byName.end()) {
    if (it->second.type == type) return true;
    Log::Warning("component name '{}' is taken by another type; registration ignored", name);
    return false;
  }
  // emplace keeps an existing entry: a type registered as "Daemon" and then "Boot" can be created
  // under both names, but NameOf still answers "Daemon". The name is copied here before the next
  // line moves it away.
  impl_->byType.emplace(type, name);
  impl_->byName.emplace(std::move(name), Impl::Entry{type, factory});
  return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
  auto it = impl_->byName.find(name);
  return it == impl_->byName.end() ? nullptr : it->second.factory();
}

bool ComponentRegistry::Contains(std::string_view name) const { return impl_->byName.contains(name); }

std::string ComponentRegistry::NameOf(std::type_index type) const {
  auto it = impl_->byType.find(type);
  return it == impl_->byType.end() ? std::string() : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : impl_->byName) names.push_back(name);
  return names;
}

}  // namespace zarn::engine
