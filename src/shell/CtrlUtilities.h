#pragma once
// Shared helper functions of the battle code, the HUD, the screens and the
// scripts: distances and turns on the ground plane (the XZ plane, heights
// ignored), cutting and rounding of numbers, JSON numbers, the sprites and
// colours of qualities, texts of durations, large numbers and discounts,
// appearance codes, emoji and UTF-16 lengths, textures from bytes, and thin
// pass-throughs to the input and the AR plug-in.
//
// The ground-plane helpers carry battle rules: distance tests of targeting,
// skill areas, projectiles and paths compare DistanceForXZ (or
// DistanceForActors) cut down to one decimal.
#include "platform/engine/Color.h"
#include "platform/engine/Input.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Asset.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/io/Bytes.h"
#include "platform/io/JsonFwd.h"
#include "shell/CtrlUtilitiesServices.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::engine {
class Animator;
class SceneObject;
}  // namespace zarn::engine
namespace zarn::ui {
class UILabel;
}

namespace ZarnAux {

enum class EquipMaterialLevel { White = 1, Green = 2, Blue = 3, Purple = 4 };

class CtrlUtilities {
public:
  using Vector3 = zarn::engine::Vector3;
  using Quaternion = zarn::engine::Quaternion;
  using Color = zarn::engine::Color;
  using Texture2D = zarn::engine::Texture2D;
  using Json = zarn::io::Json;
  using Bytes = zarn::io::Bytes;

  static constexpr Color WHITE{1, 1, 1, 1};
  static constexpr Color GREEN{0.51171875f, 0.95703125f, 0.28515625f, 1};
  static constexpr Color BLUE{0.19921875f, 0.78515625f, 1, 1};
  static constexpr Color PURPLE{0.91796875f, 0.33984375f, 1, 1};
  static constexpr Color ORANGE{0.9765625f, 0.7265625f, 0.29296875f, 1};

  static void SetServices(CtrlUtilitiesServices services);

  // Ground plane.
  // floor(number x 10^point) / 10^point, for point 0 to 6 (others are held
  // to that range).
  [[nodiscard]] static float FormatFloat(float number, int point = 1) noexcept;
  // The same, rounded to the nearest instead, an exact half to the even neighbour.
  [[nodiscard]] static float FormatFloatByRoundMode(float number, int point = 1) noexcept;
  // The distance of (x, z) of the two points, cut down by FormatFloat.
  [[nodiscard]] static float DistanceForXZ(const Vector3& first, const Vector3& second, int point = 1) noexcept;
  // DistanceForXZ of the two positions with one decimal, minus both radii
  // (negative when they overlap).
  [[nodiscard]] static float DistanceForActors(const GroundFootprint& attacker, const GroundFootprint& target);
  // The rotation that looks from the second point toward the first, both
  // flattened, with the world up axis; the identity when the flattened points
  // are equal (within the engine's vector tolerance).
  [[nodiscard]] static Quaternion LookRotationForXZ(const Vector3& first, const Vector3& second) noexcept;
  // Unsigned angle in degrees (0 to 180) between the flattened vectors; 0 when
  // one of them is zero.
  [[nodiscard]] static float AngleForXZ(const Vector3& first, const Vector3& second) noexcept;
  // Cross product of the flattened vectors.
  [[nodiscard]] static Vector3 CrossForXZ(const Vector3& first, const Vector3& second) noexcept;
  // (x + r.x, y, z + r.y) for a uniform point r of the circle of that radius
  // (the simulation's random stream).
  [[nodiscard]] static Vector3 GenerateRandomPositionInCircle(const Vector3& vec, float radious = 1);

  // Numbers and JSON.
  // Format 1: a whole number, halves away from zero; 2, 3, 4: rounded to 1, 2,
  // 3 decimals (halves to even); any other format: 0.
  [[nodiscard]] static float FormatAttributesValue(float currentValue, int format) noexcept;
  static void RemoveJsonDataByKey(Json& data, const std::string& key);
  // The number a JSON number or a text holding a number gives; throws
  // std::invalid_argument for anything else.
  [[nodiscard]] static float ConvertJsondataToFloat(const Json& data);
  [[nodiscard]] static double ConvertJsondataToDouble(const Json& data);
  [[nodiscard]] static std::vector<int> ConvertFloatArrayToIntArray(const std::vector<float>& floatArr);
  // -1 or +1 from the simulation's random stream.
  [[nodiscard]] static float RandomPOM1();
  [[nodiscard]] static float GetParticleFxScale(float radius) noexcept;
  // Appearance codes: below 1000000 a bare colour id, else 1000000 +
  // colour id x 1000 + special-effect id.
  [[nodiscard]] static int GetColorIdWithCode(int code) noexcept;
  [[nodiscard]] static int GetSpecialEffectIdWithCode(int code) noexcept;
  // The number of UTF-16 code units of the text.
  [[nodiscard]] static float GetStringLength(std::string_view str);

  // Texts.
  // "mm:ss" below an hour, else "hh:mm:ss" (each part at least two digits).
  [[nodiscard]] static std::string FormatDurationToMinute(float duration);
  // The "ui_duration_to_minute" text with the minutes and two-digit seconds of
  // the part below an hour.
  [[nodiscard]] static std::string FormatDurationToMinuteWithLanguage(float duration);
  [[nodiscard]] static std::string FormatNumber(int number);
  [[nodiscard]] static std::string FormatDiscount(float discount);
  // The text wrapped by the label into that height; when it does not fit,
  // the part that fits with its last character replaced by "...".
  [[nodiscard]] static std::string GetUILabelLimitHeightText(zarn::ui::UILabel& uiLabel, std::string_view str, int height);

  // Quality and appearance. A hero or item quality outside its table gives
  // the first entry.
  [[nodiscard]] static std::string GetBorderBoxColor(int index);
  [[nodiscard]] static std::string GetHeroBorder(int index);
  [[nodiscard]] static std::string GetBorderBG(int index);
  [[nodiscard]] static Color GetNameColor(int index) noexcept;
  [[nodiscard]] static Color GetHeroNameColor(int index) noexcept;
  [[nodiscard]] static std::string GetNameQuality(int index);
  [[nodiscard]] static Color GetEquipMaterialColor(EquipMaterialLevel level) noexcept;

  // Effects, animation and textures.
  static void ChangeSceneObjectScale(zarn::engine::SceneObject& object, float scaleValue);
  // With an animator: its "Dispappear" trigger, and back to the pool
  // (PoolManager::Instance) after 5 seconds; without one, back at once.
  static void PlayDispappearedEffect(zarn::engine::SceneObject& effect);
  [[nodiscard]] static float GetClipLength(const zarn::engine::Animator* animator, std::string_view clip) noexcept;
  // True when some UTF-16 code unit is not one XML allows (control codes
  // other than tab, line feed and carriage return, surrogates, U+FFFE, U+FFFF).
  [[nodiscard]] static bool ContainsEmoji(std::string_view str);
  // The whole file; throws std::runtime_error with the file system's error
  // when it cannot be read.
  [[nodiscard]] static Bytes ReadTexture(const std::string& path);
  // A new texture holding the decoded picture; null (logged) when the bytes
  // are not a whole PNG or JPEG picture.
  [[nodiscard]] static std::shared_ptr<Texture2D> GetTextureByByteStream(zarn::io::ByteView data);
  // Bytes as UTF-8 text (each malformed sequence becomes U+FFFD) and back.
  [[nodiscard]] static std::string ByteArrayToString(zarn::io::ByteView byteArray);
  [[nodiscard]] static Bytes StringToByteArray(std::string_view str);
  [[nodiscard]] static std::optional<std::string> GetGraphicsDeviceTypeKey(int value);

  // Pass-throughs.
  [[nodiscard]] static bool GetMouseButtonDown(int button);
  [[nodiscard]] static bool GetMouseButtonUp(int button);
  [[nodiscard]] static zarn::engine::Touch GetTouch(int index);
  [[nodiscard]] static zarn::engine::Vector2 mousePosition();
  [[nodiscard]] static int touchCount();
  [[nodiscard]] static bool ISSupportedAR();
  static void SetARCameraWorldOrigin(zarn::engine::Transform& arTransform);
};

}  // namespace ZarnAux
