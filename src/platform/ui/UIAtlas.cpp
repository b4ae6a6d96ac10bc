/*
 * Stamps an atlas name, a sprite name and the matching pixel size onto a sprite.
 */
#include "platform/ui/UIAtlas.h"

#include "platform/engine/Log.h"
#include "platform/ui/UISprite.h"

namespace zarn::ui {

const SpriteSize* UIAtlas::Find(std::string_view sprite) const {
  const auto it = sprites_.find(sprite);
  return it == sprites_.end() ? nullptr : &it->second;
}

bool UIAtlas::Apply(UISprite& sprite, std::string_view spriteName) const {
  // Both names are written before the lookup, so they stay set even when it fails and false is
  // returned.
  sprite.atlas = name_;
  sprite.spriteName = std::string(spriteName);
  const SpriteSize* size = Find(spriteName);
  if (!size) {
    engine::Log::Warning("atlas \"{}\" has no sprite \"{}\"", name_, spriteName);
    return false;
  }
  sprite.SetDimensions(size->width, size->height);
  return true;
}

}  // namespace zarn::ui
