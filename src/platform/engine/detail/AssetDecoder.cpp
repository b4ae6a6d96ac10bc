/*
 * Picks a decoder from the lower-cased extension of an asset's name and builds the matching asset
 * object from its bytes. DecodeAsset is the entry point: it asks KindOfName for the kind, then
 * decodes in place or hands over to the wave or material helper. A decoder that rejects its input
 * fills `error` and returns null. Names with an unlisted extension, or none, become text assets.
 */
#include "platform/engine/detail/AssetDecoder.h"

#include "platform/io/Image.h"

#include <cstring>

namespace zarn::engine::detail {
namespace {

// The result keeps its dot and points into `name`. A dot before the last slash belongs to a
// folder, so "a.b/c" has no extension.
std::string_view Extension(std::string_view name) noexcept {
  auto slash = name.rfind('/');
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot);
}

// Little-endian; the caller must have checked that four bytes exist at `at`. Bytes 10 B1 02 00
// give 0x0002B110, 176400. Each byte is widened first so that the shift by 24 stays unsigned.
std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) noexcept {
  return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
         (std::uint32_t{b[at + 3]} << 24);
}

// Seconds of a RIFF WAVE file: the data chunk's size over the format's byte rate.
std::shared_ptr<Asset> DecodeWave(std::string name, std::span<const std::uint8_t> b, std::string& error) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return nullptr;
  }
  // Zero means no format chunk was read yet; a data chunk met in that state ends the walk, which
  // also avoids dividing by zero.
  std::uint32_t byteRate = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::uint32_t size = ReadU32(b, at + 4);
    const std::size_t body = at + 8;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (size < 16 || body + 16 > b.size()) break;
      byteRate = ReadU32(b, body + 8);
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      if (byteRate == 0) break;
      // With 352800 data bytes at 176400 bytes a second the clip lasts 2.0 seconds.
      return std::make_shared<AudioClip>(std::move(name), static_cast<double>(size) / byteRate);
    }
    // The loop condition keeps `body` within the buffer, so the subtraction cannot wrap.
    if (size > b.size() - body) break;
    // Chunks are padded to even length: a size of 5 advances by 6.
    at = body + size + (size & 1);
  }
  error = "the WAVE file has no readable format and data chunks";
  return nullptr;
}

std::shared_ptr<Asset> DecodeMaterial(std::string name, std::string_view text, std::string& error) {
  // With exceptions turned off, malformed text yields a discarded value, tested next.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.value("shader", nlohmann::json()).is_string()) {
    error = "a material is a JSON object with a \"shader\" name";
    return nullptr;
  }
  auto properties = doc.value("properties", nlohmann::json::object());
  if (!properties.is_object()) {
    error = "the material's \"properties\" are not an object";
    return nullptr;
  }
  auto material = std::make_shared<Material>(std::move(name), doc["shader"].get<std::string>(), std::move(properties));
  // Optional: the keywords the material is authored with.
  if (const auto keywords = doc.value("keywords", nlohmann::json::array()); keywords.is_array()) {
    std::vector<std::string> enabled;
    // Entries that are not strings are skipped without failing the material.
    for (const auto& keyword : keywords) {
      if (keyword.is_string()) enabled.push_back(keyword.get<std::string>());
    }
    material->SetShaderKeywords(std::move(enabled));
  }
  return material;
}

}  // namespace

// Changes A to Z only, whatever the locale, so UTF-8 bytes pass through untouched.
std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

AssetKind KindOfName(std::string_view name) noexcept {
  const std::string ext = LowerAscii(Extension(name));
  if (ext == ".prefab" || ext == ".template") return AssetKind::Template;
  if (ext == ".unity") return AssetKind::Scene;
  if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") return AssetKind::Texture;
  if (ext == ".wav") return AssetKind::AudioClip;
  if (ext == ".mat") return AssetKind::Material;
  return AssetKind::Text;
}

std::shared_ptr<Asset> DecodeAsset(std::string name, std::span<const std::uint8_t> bytes, std::string& error) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (KindOfName(name)) {
    case AssetKind::Template: {
      // Parse needs the name, so it is moved only afterwards.
      auto value = Template::Parse(text, name);
      if (!value) {
        error = "not a template description";
        return nullptr;
      }
      return std::make_shared<TemplateAsset>(std::move(name), std::move(value));
    }
    case AssetKind::Scene:
      return std::make_shared<SceneAsset>(std::move(name), std::string(text));
    case AssetKind::Texture: {
      auto image = io::DecodeImage(bytes);
      if (!image) {
        error = image.error().message;
        return nullptr;
      }
      return std::make_shared<Texture2D>(std::move(name), image->width, image->height, std::move(image->rgba));
    }
    case AssetKind::AudioClip:
      return DecodeWave(std::move(name), bytes, error);
    case AssetKind::Material:
      return DecodeMaterial(std::move(name), text, error);
    case AssetKind::Text:
    // KindOfName never returns Manifest; it is listed to complete the switch and would decode as
    // text.
    case AssetKind::Manifest:
      break;
  }
  return std::make_shared<TextAsset>(std::move(name), std::string(text));
}

}  // namespace zarn::engine::detail
