#pragma once
// Engine objects loaded from asset bundles and built-in resources. An asset is
// shared (std::shared_ptr); closing its bundle together with the objects loaded
// from it destroys the asset: IsDestroyed() is then true and its content is
// dropped, while holders keep a valid, empty object.
//
// The kind of a bundle entry or resource file follows its extension:
//   ".prefab", ".template" template (object tree description, see Template.h)
//   ".unity"  scene (scene description)
//   ".png", ".jpg", ".jpeg"  texture (decoded to RGBA)
//   ".wav"    audio clip (length from the RIFF header)
//   ".mat"    material (JSON: {"shader": "...", "properties": {...}}, Material.h)
//   anything else: text asset (its bytes as text)
#include "platform/engine/Template.h"
#include "platform/engine/Texture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarn::engine {

enum class AssetKind { Template, Scene, Texture, AudioClip, Text, Material, Manifest };

class Asset : public std::enable_shared_from_this<Asset> {
public:
  Asset(std::string name, AssetKind kind) : name_(std::move(name)), kind_(kind) {}
  Asset(const Asset&) = delete;
  Asset& operator=(const Asset&) = delete;
  virtual ~Asset() = default;

  // The full lower-case entry name (or resource path) it was loaded under.
  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  [[nodiscard]] AssetKind Kind() const noexcept { return kind_; }
  [[nodiscard]] bool IsDestroyed() const noexcept { return destroyed_; }
  // Drops the content; called when its bundle is closed with its objects.
  void Destroy() noexcept {
    destroyed_ = true;
    Release();
  }

protected:
  virtual void Release() noexcept {}

private:
  std::string name_;
  AssetKind kind_;
  bool destroyed_ = false;
};

// The asset as a T, or null when it is none or another kind.
template <class T> [[nodiscard]] std::shared_ptr<T> AssetAs(const std::shared_ptr<Asset>& asset) {
  return std::dynamic_pointer_cast<T>(asset);
}

class TemplateAsset final : public Asset {
public:
  TemplateAsset(std::string name, Template value) : Asset(std::move(name), AssetKind::Template), value_(std::move(value)) {}
  [[nodiscard]] const Template& Value() const noexcept { return value_; }

private:
  void Release() noexcept override { value_ = {}; }
  Template value_;
};

class SceneAsset final : public Asset {
public:
  SceneAsset(std::string name, std::string description)
      : Asset(std::move(name), AssetKind::Scene), description_(std::move(description)) {}
  // The scene's JSON description.
  [[nodiscard]] const std::string& Description() const noexcept { return description_; }

private:
  void Release() noexcept override { description_.clear(); }
  std::string description_;
};

class Texture2D final : public Asset, public Texture {
public:
  Texture2D(std::string name, int width, int height, std::vector<std::uint8_t> rgba)
      : Asset(std::move(name), AssetKind::Texture), width_(width), height_(height), rgba_(std::move(rgba)) {}
  [[nodiscard]] int Width() const noexcept override { return width_; }
  [[nodiscard]] int Height() const noexcept override { return height_; }
  [[nodiscard]] const std::string& TextureName() const noexcept override { return Name(); }
  // Width x height x 4 bytes, rows top to bottom.
  [[nodiscard]] const std::vector<std::uint8_t>& Pixels() const noexcept { return rgba_; }

private:
  void Release() noexcept override { rgba_ = {}; }
  int width_;
  int height_;
  std::vector<std::uint8_t> rgba_;
};

class AudioClip final : public Asset {
public:
  AudioClip(std::string name, double length) : Asset(std::move(name), AssetKind::AudioClip), length_(length) {}
  // Seconds.
  [[nodiscard]] double Length() const noexcept { return length_; }

private:
  double length_;
};

class TextAsset final : public Asset {
public:
  TextAsset(std::string name, std::string text) : Asset(std::move(name), AssetKind::Text), text_(std::move(text)) {}
  [[nodiscard]] const std::string& Text() const noexcept { return text_; }

private:
  void Release() noexcept override { text_.clear(); }
  std::string text_;
};

}  // namespace zarn::engine

// The material asset has a header of its own; either brings in both.
#include "platform/engine/Material.h"
