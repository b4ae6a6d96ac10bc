#pragma once
// The recording render device of the current engine. It draws nothing: every
// call of the render API (global keywords and values, material values,
// render-target creation and release, targets, clears, viewports, blits and
// draws, camera renders with the command buffers they run, quality and fog
// settings) is recorded in order in the frame log, which a new frame empties.
// It answers the capability questions from its script (GraphicsCapabilities),
// knows the shaders of the application's built-in list and those a test adds,
// counts what costs (render-target creations, camera renders, draws) and
// holds the global shader state, the fog and quality settings and the pool of
// temporary targets.
//
// The built-in shader list is the resource "Shaders" (Resources.h), read at
// the first look-up: {"shaders": [{"name": "...", "renderQueue": 2000}, ...]}
// (the queue may be left out). Main thread only.
#include "platform/engine/Color.h"
#include "platform/engine/GraphicsCapabilities.h"
#include "platform/engine/GraphicsDeviceNameNumber.h"
#include "platform/engine/Rect.h"
#include "platform/engine/RenderSettings.h"
#include "platform/engine/Vector4.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::engine {

class Camera;
class RenderTexture;
class Shader;
class Texture;

struct GraphicsCounters {
  std::uint64_t targetCreations = 0;     // RenderTexture::Create, the pool's included
  std::uint64_t temporaryCreations = 0;  // of those, by the temporary pool
  std::uint64_t cameraRenders = 0;
  std::uint64_t draws = 0;  // blits, mesh and renderer draws
};

// The kinds of recorded call.
enum class GraphicsCall : std::uint8_t {
  GlobalKeyword,
  GlobalFloat,
  GlobalVector,
  GlobalTexture,
  MaterialKeyword,
  MaterialFloat,
  MaterialVector,
  MaterialTexture,
  CreateTarget,
  ReleaseTarget,
  DiscardTarget,
  FilterTarget,
  LendTarget,
  ReturnTarget,
  SetTarget,
  Clear,
  Viewport,
  InvertCulling,
  Blit,
  DrawMesh,
  RenderCamera,
  RunBuffer,
  BufferDrawMesh,
  BufferDrawRenderer,
  Shadows,
  TextureLimit,
  Fog,
};

// One call: its kind, up to four names (of objects, keywords, properties;
// kept in the device's name table), numbers and flags.
struct GraphicsLogEntry {
  GraphicsCall call{};
  int names[4] = {-1, -1, -1, -1};
  int ints[4] = {};
  float floats[8] = {};
};

class GraphicsDevice {
public:
  explicit GraphicsDevice(GraphicsCapabilities capabilities);
  ~GraphicsDevice();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  // The current engine's device; throws std::logic_error when no engine runs.
  [[nodiscard]] static GraphicsDevice& Current();
  [[nodiscard]] static GraphicsDevice* TryCurrent() noexcept;

  [[nodiscard]] GraphicsCapabilities& Capabilities() noexcept { return capabilities_; }
  [[nodiscard]] const GraphicsCapabilities& Capabilities() const noexcept { return capabilities_; }

  // Shaders. A shader added under a known name replaces it.
  void AddShader(std::string name, int renderQueue = 2000);
  [[nodiscard]] std::shared_ptr<Shader> FindShader(std::string_view name);

  // The calls recorded since the current frame began (or since the engine
  // started, before the first frame), one line each.
  [[nodiscard]] std::vector<std::string> FrameLog() const;
  [[nodiscard]] std::size_t FrameLogSize() const noexcept { return log_.size(); }
  // The line of one entry.
  [[nodiscard]] std::string Describe(const GraphicsLogEntry& entry) const;
  [[nodiscard]] const std::vector<GraphicsLogEntry>& Entries() const noexcept { return log_; }
  [[nodiscard]] const GraphicsCounters& Counters() const noexcept { return counters_; }
  [[nodiscard]] GraphicsCounters& MutableCounters() noexcept { return counters_; }

  // ---- Used by the engine's render classes.
  // A frame that never ends (a test calling the render API in a loop) stops
  // recording at this many entries instead of growing without bound.
  static constexpr std::size_t kMaxFrameLogEntries = 1 << 16;
  void Record(const GraphicsLogEntry& entry) {
    if (log_.size() < kMaxFrameLogEntries) log_.push_back(entry);
  }
  // A new entry of the call at the end of the frame log, to be filled in
  // place (names and numbers as a GraphicsLogEntry starts them); null once
  // the log is full.
  [[nodiscard]] GraphicsLogEntry* Append(GraphicsCall call) {
    if (log_.size() >= kMaxFrameLogEntries) return nullptr;
    GraphicsLogEntry& entry = log_.emplace_back();
    entry.call = call;
    return &entry;
  }
  // The number of a name in the name table (the same name, the same number).
  // A text asked for again from the same place (a member string, a literal)
  // is found by its address and checked against the table, without hashing.
  [[nodiscard]] int Name(std::string_view name) {
    const RecentSet& set = recentNames_[RecentSlot(name)];
    for (const RecentName& recent : set) {
      if (recent.id >= 0 && recent.data == name.data() && recent.size == name.size() &&
          names_[static_cast<std::size_t>(recent.id)] == name) {
        return recent.id;
      }
    }
    return LookUpName(name);
  }
  // The number of a name its holder never changes, kept in `known` (see
  // GraphicsDeviceNameNumber): the same number Name(name) gives.
  [[nodiscard]] int Name(std::string_view name, GraphicsDeviceNameNumber& known) {
    if (known.device.get() != identity_.get()) {
      known.id = Name(name);
      known.device = identity_;
    }
    return known.id;
  }
  // A texture's name; -1 for none.
  [[nodiscard]] int TextureName(const Texture* texture) { return texture ? NameOfTexture(*texture) : -1; }
  // A shader property's name, by its id.
  [[nodiscard]] int PropertyName(int propertyId) {
    const auto index = static_cast<std::size_t>(propertyId);
    if (propertyId >= 0 && index < propertyNames_.size() && propertyNames_[index] >= 0) return propertyNames_[index];
    return LookUpPropertyName(propertyId);
  }

  // Frame steps: the log empties when a frame begins; enabled cameras render
  // after the late-frame callbacks, lower depth first, then in the order they
  // became enabled.
  void BeginFrame() noexcept;
  void RenderCameras();
  void AddCamera(Camera& camera);
  void RemoveCamera(Camera& camera) noexcept;

  // Global shader state.
  void SetKeyword(std::string_view keyword, bool on);
  // The same for a keyword its holder never changes, its number kept in `known`.
  void SetKeyword(std::string_view keyword, GraphicsDeviceNameNumber& known, bool on);
  [[nodiscard]] bool KeywordEnabled(std::string_view keyword) const;
  struct GlobalValue {
    Vector4 vector;  // a float in x
    std::shared_ptr<Texture> texture;
  };
  GlobalValue& Global(int id) { return globals_[id]; }
  [[nodiscard]] const GlobalValue* FindGlobal(int id) const;

  // Targets and drawing state.
  std::shared_ptr<RenderTexture> activeTarget;
  Rect viewport;
  bool invertCulling = false;
  // Fog and quality settings (RenderSettings.h).
  FogSettings fog;
  ShadowQuality shadows = ShadowQuality::All;
  int masterTextureLimit = 0;

  // The temporary pool.
  struct PooledTarget {
    std::shared_ptr<RenderTexture> target;
    bool lent = false;
  };
  std::vector<PooledTarget> temporaries;

private:
  void LoadBuiltInShaders();
  [[nodiscard]] int LookUpName(std::string_view name);
  [[nodiscard]] int NameOfTexture(const Texture& texture);
  [[nodiscard]] int LookUpPropertyName(int propertyId);
  void SetKeywordNumber(int id, bool on);

  GraphicsCapabilities capabilities_;
  // What name numbers kept outside remember this device by.
  std::shared_ptr<const void> identity_ = std::make_shared<char>();
  std::unordered_map<std::string, std::shared_ptr<Shader>> shaders_;
  bool builtInShadersLoaded_ = false;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> nameIds_;
  std::vector<std::string> names_;
  // Recent look-ups by the text's address and length; an entry counts only
  // while the table's name of its number still equals the text asked for.
  // Two texts a slot, the latest first: two names asked for in turn that land
  // in one slot both stay.
  struct RecentName {
    const char* data = nullptr;
    std::size_t size = 0;
    int id = -1;
  };
  using RecentSet = std::array<RecentName, 2>;
  static constexpr std::size_t kRecentSlots = 256;
  static std::size_t RecentSlot(std::string_view name) noexcept {
    const auto address = reinterpret_cast<std::uintptr_t>(name.data());
    return ((address >> 3) ^ (address >> 11) ^ name.size()) % kRecentSlots;
  }
  std::array<RecentSet, kRecentSlots> recentNames_{};
  std::vector<int> propertyNames_;  // by property id; -1 until first asked
  std::vector<char> keywords_;  // whether on, by the keyword's name number
  std::unordered_map<int, GlobalValue> globals_;
  std::vector<GraphicsLogEntry> log_;
  GraphicsCounters counters_;
  std::vector<Camera*> cameras_;  // enabled, in the order they became so
  std::vector<Camera*> renderOrder_;  // kept for reuse
};

}  // namespace zarn::engine
