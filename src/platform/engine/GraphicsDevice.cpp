/*
 * Holds the render device's shaders, name numbers, call log, cameras and global keywords. Names
 * are turned into indices of one shared table, and log entries carry those numbers until FrameLog
 * has Describe turn them back into text. Starting a frame empties the log but not the name table,
 * so numbers kept by callers stay valid across frames. Cameras are drawn from a sorted copy of the
 * registered list, and the built-in shaders are read at the first shader lookup.
 */
#include "platform/engine/GraphicsDevice.h"

#include "platform/engine/Asset.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CommandBuffer.h"
#include "platform/engine/Log.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Shader.h"
#include "platform/engine/detail/World.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace zarn::engine {
namespace {

std::string Vector(const float* f) { return fmt::format("({}, {}, {}, {})", f[0], f[1], f[2], f[3]); }

std::string_view OnOff(int on) { return on ? "on" : "off"; }

std::string_view ClearName(int flags) {
  switch (static_cast<CameraClearFlags>(flags)) {
    case CameraClearFlags::Skybox: return "skybox";
    case CameraClearFlags::SolidColor: return "solid colour";
    case CameraClearFlags::Depth: return "depth only";
    case CameraClearFlags::Nothing: return "nothing";
  }
  // Reached when the logged number matches no enumerator, since a cast from int does not check it.
  return "?";
}

std::string_view ShadowName(int quality) {
  switch (static_cast<ShadowQuality>(quality)) {
    case ShadowQuality::Disable: return "Disable";
    case ShadowQuality::HardOnly: return "HardOnly";
    case ShadowQuality::All: return "All";
  }
  return "?";
}

std::string_view FogModeName(int mode) {
  switch (static_cast<FogMode>(mode)) {
    case FogMode::Linear: return "linear";
    case FogMode::Exponential: return "exponential";
    case FogMode::ExponentialSquared: return "exponential squared";
  }
  return "?";
}

}  // namespace

GraphicsDevice::GraphicsDevice(GraphicsCapabilities capabilities) : capabilities_(std::move(capabilities)) {
  // Reserved once: clearing the log at the start of a frame keeps the storage, so frames of up to
  // 1024 entries need no new allocation for it.
  log_.reserve(1024);
  renderOrder_.reserve(8);
}

GraphicsDevice::~GraphicsDevice() = default;

// Needs a world whose device exists, as both are dereferenced unchecked. Code that may run without
// an engine uses TryCurrent and tests for null.
GraphicsDevice& GraphicsDevice::Current() { return *detail::World::Get().graphics; }

GraphicsDevice* GraphicsDevice::TryCurrent() noexcept {
  detail::World* world = detail::World::TryGet();
  return world ? world->graphics.get() : nullptr;
}

// ---------------------------------------------------------------- shaders

void GraphicsDevice::AddShader(std::string name, int renderQueue) {
  // The shader is built from the name before the name is moved into the map key. Adding a name
  // again replaces the map's entry, while holders of the earlier shader keep theirs.
  auto shader = std::make_shared<Shader>(name, renderQueue);
  shaders_[std::move(name)] = std::move(shader);
}

std::shared_ptr<Shader> GraphicsDevice::FindShader(std::string_view name) {
  // Loading waits for the first lookup, so shaders added before it are already in the map and win
  // over built-in ones of the same name.
  if (!builtInShadersLoaded_) LoadBuiltInShaders();
  const auto it = shaders_.find(std::string(name));
  return it == shaders_.end() ? nullptr : it->second;
}

void GraphicsDevice::LoadBuiltInShaders() {
  // Set before the load, so a missing or malformed list is tried once and not again at each
  // lookup.
  builtInShadersLoaded_ = true;
  const auto text = AssetAs<TextAsset>(Resources::Load("Shaders"));
  if (!text) return;
  // The last argument turns parse exceptions off. Malformed text gives a discarded value, which is
  // not an object and therefore ends in the error branch below.
  const auto doc = nlohmann::json::parse(text->Text(), nullptr, false);
  const auto list = doc.is_object() ? doc.find("shaders") : doc.end();
  if (list == doc.end() || !list->is_array()) {
    Log::Error("the built-in shader list '{}' is not an object with a \"shaders\" array; no built-in shader is known",
               text->Name());
    return;
  }
  for (const auto& entry : *list) {
    // For an entry that is not an object, end() stands for "no name", so the single test below
    // also covers entries of the wrong type.
    const auto name = entry.is_object() ? entry.find("name") : entry.end();
    const auto queue = entry.is_object() ? entry.find("renderQueue") : entry.end();
    // The render queue may be absent, in which case the geometry queue is used. One that is
    // present must be an integer: 2000 passes, while 2000.5 or "2000" skips the entry.
    if (name == entry.end() || !name->is_string() || name->get_ref<const std::string&>().empty() ||
        (queue != entry.end() && !queue->is_number_integer())) {
      Log::Error("the built-in shader list '{}' holds an entry without a name or with a render queue that is not "
                 "a whole number ({}); it is skipped",
                 text->Name(), entry.dump());
      continue;
    }
    // A test's shader of the same name stays.
    const std::string& key = name->get_ref<const std::string&>();
    if (shaders_.find(key) == shaders_.end())
      shaders_[key] = std::make_shared<Shader>(key, queue == entry.end() ? Shader::kGeometryQueue : queue->get<int>());
  }
}

// ---------------------------------------------------------------- the log

int GraphicsDevice::LookUpName(std::string_view name) {
  // A new name gets the next index of names_, so on an empty table A, B, A give 0, 1, 0. Nothing
  // is removed here, which keeps a number bound to its name.
  int id;
  if (const auto it = nameIds_.find(name); it != nameIds_.end()) {
    id = it->second;
  } else {
    id = static_cast<int>(names_.size());
    names_.emplace_back(name);
    nameIds_.emplace(names_.back(), id);
  }
  RecentSet& set = recentNames_[RecentSlot(name)];
  // A recent set is kept newest first: the previous entry moves to the second place, and the one
  // that was there drops out.
  set[1] = set[0];
  // The pointer and length are those of the caller's text, not of the copy in names_.
  set[0] = {name.data(), name.size(), id};
  return id;
}

int GraphicsDevice::NameOfTexture(const Texture& texture) { return Name(texture.TextureName()); }

int GraphicsDevice::LookUpPropertyName(int propertyId) {
  const auto index = static_cast<std::size_t>(propertyId);
  const std::string name = Shader::PropertyName(propertyId);
  if (name.empty()) return Name("?");  // an id no property was given
  // Gaps are filled with -1, which cannot be a real number because name numbers are indices. An id
  // without a name has returned above and is not stored, so it is looked up afresh next time.
  if (index >= propertyNames_.size()) propertyNames_.resize(index + 1, -1);
  return propertyNames_[index] = Name(name);
}

std::vector<std::string> GraphicsDevice::FrameLog() const {
  std::vector<std::string> lines;
  lines.reserve(log_.size() + 1);
  for (const auto& entry : log_) lines.push_back(Describe(entry));
  if (log_.size() >= kMaxFrameLogEntries) lines.emplace_back("(later calls of this frame were not recorded)");
  return lines;
}

// What a slot means depends on the call, so the code that records a call and its case here must
// change together. A slot swapped on one side still compiles and only shows as a wrong line in the
// log.
std::string GraphicsDevice::Describe(const GraphicsLogEntry& e) const {
  // Gives the fallback text when the slot's number is negative or beyond the table. The fallback
  // is chosen per call: an unset target reads as "screen", an unset texture as "none".
  const auto name = [&](int slot, std::string_view none) -> std::string_view {
    const int id = e.names[slot];
    return id >= 0 && static_cast<std::size_t>(id) < names_.size() ? std::string_view(names_[id]) : none;
  };
  const float* f = e.floats;
  switch (e.call) {
    case GraphicsCall::GlobalKeyword: return fmt::format("keyword {} {}", name(0, "?"), OnOff(e.ints[0]));
    case GraphicsCall::GlobalFloat: return fmt::format("global {} = {}", name(0, "?"), f[0]);
    case GraphicsCall::GlobalVector: return fmt::format("global {} = {}", name(0, "?"), Vector(f));
    case GraphicsCall::GlobalTexture: return fmt::format("global {} = {}", name(0, "?"), name(1, "none"));
    case GraphicsCall::MaterialKeyword:
      return fmt::format("material {} keyword {} {}", name(0, "?"), name(1, "?"), OnOff(e.ints[0]));
    case GraphicsCall::MaterialFloat: return fmt::format("material {} {} = {}", name(0, "?"), name(1, "?"), f[0]);
    case GraphicsCall::MaterialVector:
      return fmt::format("material {} {} = {}", name(0, "?"), name(1, "?"), Vector(f));
    case GraphicsCall::MaterialTexture:
      return fmt::format("material {} {} = {}", name(0, "?"), name(1, "?"), name(2, "none"));
    // ints[3] packs three values: the format in bits 0 to 7, the memoryless mode in bits 8 to 15
    // and the sRGB flag above them. For example 0x10203 is format 3, mode 2, with sRGB.
    case GraphicsCall::CreateTarget:
      return fmt::format("create target {} {}x{}, depth {}, {}, memoryless {}{}", name(0, "?"), e.ints[0], e.ints[1],
                         e.ints[2], RenderTextureFormatName(static_cast<RenderTextureFormat>(e.ints[3] & 0xff)),
                         RenderTextureMemorylessName(static_cast<RenderTextureMemoryless>((e.ints[3] >> 8) & 0xff)),
                         (e.ints[3] >> 16) ? ", sRGB" : "");
    case GraphicsCall::ReleaseTarget: return fmt::format("release target {}", name(0, "?"));
    case GraphicsCall::DiscardTarget: return fmt::format("discard target {}", name(0, "?"));
    case GraphicsCall::FilterTarget:
      return fmt::format("filter target {} {}", name(0, "?"), FilterModeName(static_cast<FilterMode>(e.ints[0])));
    case GraphicsCall::LendTarget: return fmt::format("lend temporary target {}", name(0, "?"));
    case GraphicsCall::ReturnTarget: return fmt::format("return temporary target {}", name(0, "?"));
    case GraphicsCall::SetTarget: return fmt::format("set target {}", name(0, "screen"));
    case GraphicsCall::Clear:
      if (e.ints[0] && e.ints[1]) return fmt::format("clear colour and depth to {}", Vector(f));
      if (e.ints[1]) return fmt::format("clear colour to {}", Vector(f));
      return e.ints[0] ? "clear depth" : "clear nothing";
    case GraphicsCall::Viewport: return fmt::format("viewport {}", Vector(f));
    case GraphicsCall::InvertCulling: return fmt::format("invert culling {}", OnOff(e.ints[0]));
    case GraphicsCall::Blit:
      // A negative number in slot 2 means that no material was given, so the pass number is left
      // out as well.
      if (e.names[2] < 0) return fmt::format("blit {} to {}", name(0, "none"), name(1, "screen"));
      return fmt::format("blit {} to {} with {} pass {}", name(0, "none"), name(1, "screen"), name(2, "?"), e.ints[0]);
    case GraphicsCall::DrawMesh:
      return fmt::format("draw {} with {} pass {}", name(0, "?"), name(1, "no material"), e.ints[0]);
    case GraphicsCall::RenderCamera: {
      // The floats hold two groups of four: the viewport from f[0] and the background colour from
      // f[4].
      std::string line = fmt::format("render camera {} into {}, viewport {}, clear {}, background {}, mask {}, depth "
                                     "texture {}",
                                     name(0, "?"), name(1, "screen"), Vector(f), ClearName(e.ints[0]), Vector(f + 4),
                                     e.ints[1], OnOff(e.ints[2]));
      // Printed only when slot 2 names a replacement shader. ints[3] tells whether slot 3 holds a
      // tag; if not, the tag is shown as empty.
      if (e.names[2] >= 0) line += fmt::format(", replacement {} tag \"{}\"", name(2, "?"), e.ints[3] ? name(3, "") : "");
      return line;
    }
    case GraphicsCall::RunBuffer:
      return fmt::format("run buffer \"{}\" {}", name(0, "?"), CameraEventName(static_cast<CameraEvent>(e.ints[0])));
    case GraphicsCall::BufferDrawMesh:
      return fmt::format("  draw {} with {} sub-mesh {} pass {}", name(0, "no mesh"), name(1, "no material"), e.ints[0],
                         e.ints[1]);
    case GraphicsCall::BufferDrawRenderer:
      return fmt::format("  draw renderer {} with {} sub-mesh {} pass {}", name(0, "(destroyed)"),
                         name(1, "no material"), e.ints[0], e.ints[1]);
    case GraphicsCall::Shadows: return fmt::format("quality shadows {}", ShadowName(e.ints[0]));
    case GraphicsCall::TextureLimit: return fmt::format("quality texture limit {}", e.ints[0]);
    case GraphicsCall::Fog:
      // The colour takes f[0] to f[3], so the fog's range starts at f[4].
      return fmt::format("fog {}, colour {}, {} from {} to {}", OnOff(e.ints[0]), Vector(f), FogModeName(e.ints[1]),
                         f[4], f[5]);
  }
  return "?";
}

// ---------------------------------------------------------------- frames and cameras

void GraphicsDevice::BeginFrame() noexcept { log_.clear(); }

void GraphicsDevice::AddCamera(Camera& camera) {
  // A camera is listed at most once and keeps the place of its first registration, which decides
  // the order among equal depths.
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
}

void GraphicsDevice::RemoveCamera(Camera& camera) noexcept { std::erase(cameras_, &camera); }

void GraphicsDevice::RenderCameras() {
  // Works on a copy because rendering a camera may change cameras_, which would invalidate a loop
  // over it. A camera added during the loop is first drawn at the next call.
  renderOrder_.assign(cameras_.begin(), cameras_.end());
  // By depth, cameras of one depth in the order they came; an insertion sort,
  // stable and in place (a stable sort's buffer would be an allocation a frame).
  for (std::size_t i = 1; i < renderOrder_.size(); ++i) {
    Camera* camera = renderOrder_[i];
    std::size_t j = i;
    // The strict comparison stops at an equal depth, which is what keeps ties in order. Cameras A,
    // B, C with depths 1, 0, 0 come out as B, C, A.
    for (; j > 0 && camera->depth < renderOrder_[j - 1]->depth; --j) renderOrder_[j] = renderOrder_[j - 1];
    renderOrder_[j] = camera;
  }
  for (Camera* camera : renderOrder_) {
    // A render before it may have switched it off (or destroyed it).
    if (std::find(cameras_.begin(), cameras_.end(), camera) == cameras_.end()) continue;
    // Reached only while the camera is still registered; the check above compares pointers alone
    // and so does not touch an object that may be gone.
    camera->Render();
  }
}

// ---------------------------------------------------------------- global shader state

void GraphicsDevice::SetKeyword(std::string_view keyword, bool on) { SetKeywordNumber(Name(keyword), on); }

void GraphicsDevice::SetKeyword(std::string_view keyword, GraphicsDeviceNameNumber& known, bool on) {
  SetKeywordNumber(Name(keyword, known), on);
}

void GraphicsDevice::SetKeywordNumber(int id, bool on) {
  const auto index = static_cast<std::size_t>(id);
  // The table is indexed by name number and grows with false. Keywords share their numbers with
  // textures, materials and other names, so many places may belong to no keyword: switching on
  // number 5 first makes six entries, of which only the last is on.
  if (index >= keywords_.size()) keywords_.resize(index + 1, false);
  keywords_[index] = on;
  // The keyword has already been switched at this point; a null entry only means that the call is
  // not recorded.
  if (GraphicsLogEntry* entry = Append(GraphicsCall::GlobalKeyword)) {
    entry->names[0] = id;
    entry->ints[0] = on;
  }
}

bool GraphicsDevice::KeywordEnabled(std::string_view keyword) const {
  // Searches without registering, so asking about an unknown keyword does not give it a number.
  const auto it = nameIds_.find(keyword);
  if (it == nameIds_.end()) return false;
  const auto index = static_cast<std::size_t>(it->second);
  // A number beyond the table belongs to a name that was registered but not switched as a keyword,
  // and counts as off.
  return index < keywords_.size() && keywords_[index];
}

const GraphicsDevice::GlobalValue* GraphicsDevice::FindGlobal(int id) const {
  const auto it = globals_.find(id);
  // Null means no value is stored under this number, which callers can tell apart from a stored
  // zero.
  return it == globals_.end() ? nullptr : &it->second;
}

}  // namespace zarn::engine
