/*
 * Keeps scenes and templates in two separate maps, so one name can stand in both, and answers both
 * queries through one helper. Texts are stored unparsed, and adding a known name replaces its
 * text.
 */
#pragma once
// Scene and template descriptions held as JSON texts in memory.
#include "platform/engine/SceneSource.h"

#include <map>

namespace zarn::engine {

class MemorySceneSource : public SceneSource {
public:
  void AddScene(std::string name, std::string json) { scenes_.insert_or_assign(std::move(name), std::move(json)); }
  void AddTemplate(std::string name, std::string json) {
    templates_.insert_or_assign(std::move(name), std::move(json));
  }

  [[nodiscard]] std::optional<std::string> SceneText(std::string_view name) const override {
    return Lookup(scenes_, name);
  }
  [[nodiscard]] std::optional<std::string> TemplateText(std::string_view name) const override {
    return Lookup(templates_, name);
  }

private:
  using Texts = std::map<std::string, std::string, std::less<>>;
  // The transparent comparator lets find take the view without building a string. The caller gets
  // a copy, which later additions cannot change.
  static std::optional<std::string> Lookup(const Texts& texts, std::string_view name) {
    auto it = texts.find(name);
    if (it == texts.end()) return std::nullopt;
    return it->second;
  }
  Texts scenes_;
  Texts templates_;
};

}  // namespace zarn::engine
