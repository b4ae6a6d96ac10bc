#pragma once
// A sprite atlas: its name (what a sprite's "atlas" field holds) and the pixel
// size of each sprite in it, which sizes a sprite pixel-perfect.
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zarn::ui {

class UISprite;

struct SpriteSize {
  int width = 0;
  int height = 0;
};

class UIAtlas : public std::enable_shared_from_this<UIAtlas> {
public:
  explicit UIAtlas(std::string name, std::map<std::string, SpriteSize, std::less<>> sprites = {})
      : name_(std::move(name)), sprites_(std::move(sprites)) {}

  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  // The sprite's size, or null when the atlas has no sprite of that name.
  [[nodiscard]] const SpriteSize* Find(std::string_view sprite) const;
  // Gives the sprite this atlas and makes it the named picture's pixel size;
  // false (and a warning) when the atlas has no such sprite, which leaves
  // the sprite's size alone.
  bool Apply(UISprite& sprite, std::string_view spriteName) const;

private:
  std::string name_;
  std::map<std::string, SpriteSize, std::less<>> sprites_;
};

}  // namespace zarn::ui
