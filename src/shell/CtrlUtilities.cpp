/*
 * Helpers for rounding, ground-plane geometry, quality colours and sprite names, JSON numbers,
 * pictures, input and display text. Particle scaling, AR, text formatting and the game language
 * come from callbacks that SetServices installs as one set. Without its callback, a helper logs a
 * warning and does nothing or returns the bare text key, while the language falls back to ZH_CN
 * and AR support to false. The random helpers all draw from the simulation generator, so they
 * share its sequence.
 */
#include "shell/CtrlUtilities.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/GraphicsDeviceType.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Files.h"
#include "platform/io/Image.h"
#include "platform/io/Json.h"
#include "platform/ui/UILabel.h"
#include "shell/PoolManager.h"
#include "platform/io/Utf16Text.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace ZarnAux {
namespace {

using zarn::engine::Log;
using zarn::engine::Color;
using zarn::engine::Vector3;

constexpr float kTenPow[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f, 1000000.0f};

// A count of decimals outside 0 to 6 is held to the nearer end, which keeps the index inside the
// table: -1 acts as 0 and 8 as 6.
float TenPow(int point) noexcept { return kTenPow[std::clamp(point, 0, 6)]; }

constexpr Color kNameColors[] = {CtrlUtilities::WHITE, CtrlUtilities::GREEN, CtrlUtilities::BLUE,
                                 CtrlUtilities::PURPLE, CtrlUtilities::ORANGE};
constexpr const char* kNameQuality[] = {"", "+1", "+2", "+3", "+4", "+5"};
constexpr const char* kHeroBorder[] = {"hero_white",   "hero_green",   "hero_green1",  "hero_blue",
                                       "hero_blue1",   "hero_blue2",   "hero_purple",  "hero_purple1",
                                       "hero_purple2", "hero_purple3", "hero_purple4", "hero_purple5",
                                       "hero_orange",  "hero_orange1"};
constexpr const char* kHeroIconBG[] = {"bg_white", "bg_green", "bg_blue", "bg_purple", "bg_orange"};
constexpr const char* kItemBorder[] = {"white", "green", "blue", "purple", "orange"};

// Per hero quality 1 to 14: the colour group (white, green, blue, purple,
// orange) and the "+n" step inside it.
struct HeroQuality {
  int group;
  int step;
};
// The rows run in step with kHeroBorder: quality 5 is {2, 1} here, blue "+1", and "hero_blue1"
// there. A new quality needs an entry in both.
constexpr HeroQuality kHeroQuality[] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {3, 0},
                                        {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {4, 0}, {4, 1}};

// The entry of a 1-based quality, the first for any number outside the table.
template <class T, std::size_t N> const T& ByQuality(const T (&table)[N], int index) noexcept {
  return index >= 1 && static_cast<std::size_t>(index) <= N ? table[index - 1] : table[0];
}

Vector3 Flat(const Vector3& v) noexcept { return {v.x, 0.0f, v.z}; }

// The engine's vector equality: closer than 1e-5.
bool SamePoint(const Vector3& a, const Vector3& b) noexcept { return (a - b).SqrMagnitude() < 1e-10f; }

// A function-local static, so the set exists at the first call, whatever order other static
// objects are built in.
CtrlUtilitiesServices& Services() {
  static CtrlUtilitiesServices services;
  return services;
}

void Missing(const char* what) { Log::Warning("CtrlUtilities: no {} is installed; nothing done", what); }

}  // namespace

// Replaces the whole set: a callback left empty in the new one is gone even if it was installed
// before.
void CtrlUtilities::SetServices(CtrlUtilitiesServices services) { Services() = std::move(services); }

// Rounds down, not toward zero: with one decimal 2.79 gives 2.7 and -2.71 gives -2.8.
float CtrlUtilities::FormatFloat(float number, int point) noexcept {
  float scale = TenPow(point);
  // The floor stays a float: the same as an int for every value an int holds,
  // and still right for larger ones (5000 with 6 decimals).
  return std::floor(number * scale) / scale;
}

float CtrlUtilities::FormatFloatByRoundMode(float number, int point) noexcept {
  float scale = TenPow(point);
  return std::nearbyint(number * scale) / scale;  // the default rounding mode sends halves to even
}

float CtrlUtilities::DistanceForXZ(const Vector3& first, const Vector3& second, int point) noexcept {
  float dx = first.x - second.x, dz = first.z - second.z;
  return FormatFloat(std::sqrt(dx * dx + dz * dz), point);
}

// The centre distance is cut to one decimal before the radii come off: centres 5.19 apart with
// radii 0.5 and 1 give 5.1 - 1.5 = 3.6. Overlapping footprints give a negative result.
float CtrlUtilities::DistanceForActors(const GroundFootprint& attacker, const GroundFootprint& target) {
  return DistanceForXZ(attacker.FootprintPosition(), target.FootprintPosition(), 1) - attacker.ActorRadius() -
         target.ActorRadius();
}

// The rotation faces from second toward first. Height is dropped beforehand, so two points one
// above the other have no direction between them and give the identity.
zarn::engine::Quaternion CtrlUtilities::LookRotationForXZ(const Vector3& first, const Vector3& second) noexcept {
  Vector3 a = Flat(first), b = Flat(second);
  if (SamePoint(a, b)) return Quaternion::Identity();
  return Quaternion::LookRotation(a - b, Vector3::Up());
}

// Both arguments are directions from the origin, not positions; to measure between points, pass
// their differences.
float CtrlUtilities::AngleForXZ(const Vector3& first, const Vector3& second) noexcept {
  return Vector3::Angle(Flat(first), Flat(second));
}

// With both heights at zero only the y component of the result can be nonzero, and its sign tells
// on which side of first the second direction lies.
Vector3 CtrlUtilities::CrossForXZ(const Vector3& first, const Vector3& second) noexcept {
  return Vector3::Cross(Flat(first), Flat(second));
}

Vector3 CtrlUtilities::GenerateRandomPositionInCircle(const Vector3& vec, float radious) {
  auto& random = zarn::engine::Random::Simulation();
  // The square root spreads points evenly over the area: a draw of 0.25 gives half the radius, and
  // the disc of half the radius holds a quarter of the area. The distance is drawn before the
  // angle; changing the order or number of draws shifts all later values of the shared generator.
  float distance = std::sqrt(random.Value()) * radious;
  float angle = random.Value() * 2.0f * std::numbers::pi_v<float>;
  return {vec.x + distance * std::cos(angle), vec.y, vec.z + distance * std::sin(angle)};
}

// Format 1 sends halves away from zero (2.5 gives 3), while 2 to 4 keep one to three decimals and
// send halves to even (0.25 under format 2 gives 0.2). An unknown format returns 0, not the value
// unchanged.
float CtrlUtilities::FormatAttributesValue(float currentValue, int format) noexcept {
  switch (format) {
    case 1: return std::round(currentValue);
    case 2: return FormatFloatByRoundMode(currentValue, 1);
    case 3: return FormatFloatByRoundMode(currentValue, 2);
    case 4: return FormatFloatByRoundMode(currentValue, 3);
    default: return 0.0f;
  }
}

void CtrlUtilities::RemoveJsonDataByKey(Json& data, const std::string& key) {
  // Erasing by key throws on a value that is not an object, null included, so such data is left as
  // it is; an absent key changes nothing.
  if (data.is_object()) data.erase(key);
}

namespace {

// Accepts a JSON number or a string holding exactly one number with optional blanks around it: "
// +1.5 " gives 1.5. Blank strings, booleans, null and "1.5x" reach the throw at the end.
template <class T> T ParseJsonNumber(const zarn::io::Json& data) {
  if (data.is_number()) return data.get<T>();
  if (data.is_string()) {
    const std::string& text = data.get_ref<const std::string&>();
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (begin != std::string::npos) {
      const char* first = text.data() + begin;
      const char* last = text.data() + end + 1;
      // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over
      // here.
      if (*first == '+') ++first;
      T value{};
      auto [stop, error] = std::from_chars(first, last, value);
      // The parser stops at the first character it cannot use; requiring it to reach the end
      // rejects trailing text, and the error code rejects values out of range.
      if (error == std::errc() && stop == last) return value;
    }
  }
  throw std::invalid_argument("not a number: " + data.dump());
}

}  // namespace

float CtrlUtilities::ConvertJsondataToFloat(const Json& data) { return ParseJsonNumber<float>(data); }
double CtrlUtilities::ConvertJsondataToDouble(const Json& data) { return ParseJsonNumber<double>(data); }

std::vector<int> CtrlUtilities::ConvertFloatArrayToIntArray(const std::vector<float>& floatArr) {
  std::vector<int> out;
  out.reserve(floatArr.size());
  for (float f : floatArr) {
    // Truncated toward zero; held to the int range rather than overflowing.
    double t = std::isnan(f) ? 0.0 : std::trunc(static_cast<double>(f));
    // The clamp works in double because a float cannot hold 2147483647 exactly. 3e9 becomes
    // 2147483647, -1.9 becomes -1 and NaN 0.
    out.push_back(static_cast<int>(std::clamp(t, -2147483648.0, 2147483647.0)));
  }
  return out;
}

float CtrlUtilities::RandomPOM1() {
  // Gives -1 or 1: a draw of 0.3 rounds to 0 and gives -1, a draw of 0.8 rounds to 1 and gives 1.
  return std::nearbyint(zarn::engine::Random::Simulation().Value()) * 2.0f - 1.0f;
}

float CtrlUtilities::GetParticleFxScale(float radius) noexcept {
  float d = 2.0f * radius;
  // Diameters from 0.7 up to 1.8 use the effect at its own size; others scale by the diameter, at
  // most 3. Radius 0.5 gives 1, 0.3 gives 0.6 and 2 gives 3. The lower bound is compared in
  // double, where 0.7f lies just under 0.7 and so falls outside the band.
  if (d < 1.8f && static_cast<double>(d) >= 0.7) return 1.0f;
  return std::min(d, 3.0f);
}

// Codes from 1000000 pack two ids, the colour in the thousands and the effect in the last three
// digits: 1012005 holds colour 12 and effect 5. A smaller code is the colour id itself and has no
// effect.
int CtrlUtilities::GetColorIdWithCode(int code) noexcept { return code < 1000000 ? code : (code - 1000000) / 1000; }

int CtrlUtilities::GetSpecialEffectIdWithCode(int code) noexcept { return code < 1000000 ? 0 : (code - 1000000) % 1000; }

std::string CtrlUtilities::GetBorderBoxColor(int index) { return ByQuality(kItemBorder, index); }
std::string CtrlUtilities::GetHeroBorder(int index) { return ByQuality(kHeroBorder, index); }
// Takes a hero quality, 1 to 14, not an item quality, 1 to 5: 9 maps to group 3, "bg_purple", and
// GetNameQuality gives "+2" for it.
std::string CtrlUtilities::GetBorderBG(int index) { return kHeroIconBG[ByQuality(kHeroQuality, index).group]; }
zarn::engine::Color CtrlUtilities::GetNameColor(int index) noexcept { return ByQuality(kNameColors, index); }
zarn::engine::Color CtrlUtilities::GetHeroNameColor(int index) noexcept { return kNameColors[ByQuality(kHeroQuality, index).group]; }
std::string CtrlUtilities::GetNameQuality(int index) { return kNameQuality[ByQuality(kHeroQuality, index).step]; }

zarn::engine::Color CtrlUtilities::GetEquipMaterialColor(EquipMaterialLevel level) noexcept {
  switch (level) {
    case EquipMaterialLevel::White: return {1, 1, 1, 1};
    case EquipMaterialLevel::Green: return {0, 1, 0, 1};
    case EquipMaterialLevel::Blue: return {0, 1, 1, 1};
    case EquipMaterialLevel::Purple: return {0.74509805f, 0, 1, 1};
  }
  // A value outside the four levels gives a fully transparent colour.
  return {0, 0, 0, 0};
}

void CtrlUtilities::ChangeSceneObjectScale(zarn::engine::SceneObject& object, float scaleValue) {
  if (!Services().setParticleScale) return Missing("particle scaler");
  Services().setParticleScale(object, scaleValue);
}

void CtrlUtilities::PlayDispappearedEffect(zarn::engine::SceneObject& effect) {
  auto* animator = effect.GetComponent<zarn::engine::Animator>();
  // The trigger name must match the one in the animator controllers, spelling included. It is set
  // before the pool is looked up, so without a pool the effect still gets its trigger but is not
  // stored.
  if (animator) animator->SetTrigger("Dispappear");
  auto* pool = ZarnGamePlay::PoolManager::Instance.Get();
  if (!pool) return Missing("object pool");
  pool->Store(&effect, animator ? 5.0f : 0.0f);
}

float CtrlUtilities::GetClipLength(const zarn::engine::Animator* animator, std::string_view clip) noexcept {
  return animator && !clip.empty() ? animator->GetClipLength(clip) : 0.0f;
}

// A failed read throws with the file error's message, whereas GetTextureByByteStream logs
// undecodable bytes and returns null; callers must handle both.
CtrlUtilities::Bytes CtrlUtilities::ReadTexture(const std::string& path) {
  Log::Message(" @ ! the texture path is + !!    {}", path);
  auto bytes = zarn::io::Files::ReadBytes(path);
  if (!bytes) throw std::runtime_error(bytes.error().message);
  return std::move(bytes).value();
}

std::shared_ptr<zarn::engine::Texture2D> CtrlUtilities::GetTextureByByteStream(zarn::io::ByteView data) {
  auto image = zarn::io::DecodeImage(data);
  if (!image) {
    Log::Error("CtrlUtilities: the bytes are not a picture ({})", image.error().message);
    return nullptr;
  }
  auto& picture = image.value();
  return std::make_shared<Texture2D>("", picture.width, picture.height, std::move(picture.rgba));
}

std::optional<std::string> CtrlUtilities::GetGraphicsDeviceTypeKey(int value) {
  auto name = zarn::engine::GraphicsDeviceTypeName(value);
  return name ? std::optional<std::string>(*name) : std::nullopt;
}

bool CtrlUtilities::GetMouseButtonDown(int button) { return zarn::engine::Input::GetMouseButtonDown(button); }
bool CtrlUtilities::GetMouseButtonUp(int button) { return zarn::engine::Input::GetMouseButtonUp(button); }
zarn::engine::Touch CtrlUtilities::GetTouch(int index) { return zarn::engine::Input::GetTouch(index); }
zarn::engine::Vector2 CtrlUtilities::mousePosition() { return zarn::engine::Input::MousePosition(); }
int CtrlUtilities::touchCount() { return zarn::engine::Input::TouchCount(); }

bool CtrlUtilities::ISSupportedAR() { return Services().isSupportedAR && Services().isSupportedAR(); }

void CtrlUtilities::SetARCameraWorldOrigin(zarn::engine::Transform& arTransform) {
  if (!Services().setARCameraWorldOrigin) return Missing("AR session");
  Services().setARCameraWorldOrigin(arTransform);
}

namespace {

// Whole seconds, truncated toward zero and held to the int range.
int WholeSeconds(float duration) noexcept {
  // NaN must be caught first: it would pass through the clamp, and converting it to int is
  // undefined.
  if (std::isnan(duration)) return 0;
  return static_cast<int>(std::clamp(std::trunc(static_cast<double>(duration)), -2147483648.0, 2147483647.0));
}

// At least two digits, the sign before them ("-05").
std::string D2(long long v) { return v < 0 ? fmt::format("-{:02d}", -v) : fmt::format("{:02d}", v); }

// Without a formatter the key itself is returned and the arguments are dropped.
std::string Text(std::string_view key, std::vector<std::string> args) {
  if (!Services().descFormat) {
    Missing("text formatter");
    return std::string(key);
  }
  return Services().descFormat(key, args);
}

LanguageType Language() { return Services().gameLanguage ? Services().gameLanguage() : LanguageType::ZH_CN; }

}  // namespace

// Shows two fields below an hour and three from 3600 seconds on: 75 gives "01:15" and 3725 gives
// "01:02:05".
std::string CtrlUtilities::FormatDurationToMinute(float duration) {
  long long s = WholeSeconds(duration);
  if (s < 3600) return D2(s / 60) + ":" + D2(s % 60);
  return D2(s / 3600) + ":" + D2(s % 3600 / 60) + ":" + D2(s % 60);
}

std::string CtrlUtilities::FormatDurationToMinuteWithLanguage(float duration) {
  // Whole hours are dropped, so 3725 seconds leave 125, passed on as "2" and "05".
  int r = WholeSeconds(duration) % 3600;
  return Text("ui_duration_to_minute", {std::to_string(r / 60), D2(r % 60)});
}

// The division cuts rather than rounds: 15999 passes "15" to the thousand text in EN_US and "1" to
// the ten-thousand text elsewhere. Negative numbers meet the first test of either branch and are
// printed in full.
std::string CtrlUtilities::FormatNumber(int number) {
  if (Language() == LanguageType::EN_US) {
    if (number <= 999) return std::to_string(number);
    if (number < 1000000) return Text("ui_thousand", {std::to_string(number / 1000)});
    return Text("ui_million", {std::to_string(number / 1000000)});
  }
  if (number <= 9999) return std::to_string(number);
  return Text("ui_tenThousand", {std::to_string(number / 10000)});
}

// The discount is the factor still paid, shown as each language expects: 0.75 gives "25" in
// Korean, "-25" in EN_US and "7.5" otherwise.
std::string CtrlUtilities::FormatDiscount(float discount) {
  float value;
  switch (Language()) {
    case LanguageType::Korean: value = (1.0f - discount) * 100.0f; break;
    case LanguageType::EN_US: value = (1.0f - discount) * -100.0f; break;
    default: value = discount * 10.0f; break;
  }
  if (value == 0.0f) value = 0.0f;  // no "-0" for a full-price factor
  // The float's default text: 7 significant digits, no trailing zeros.
  return fmt::format("{:.7G}", static_cast<double>(value));
}

float CtrlUtilities::GetStringLength(std::string_view str) {
  // Counts UTF-16 units, so a character above U+FFFF counts as two.
  return static_cast<float>(zarn::io::DecodeUtf8ToUtf16(str).size());
}

bool CtrlUtilities::ContainsEmoji(std::string_view str) {
  for (char16_t u : zarn::io::DecodeUtf8ToUtf16(str)) {
    // Characters above U+FFFF decode to surrogate units, which these ranges leave out, so each of
    // them is reported, as are control characters other than 0, tab, line feed and carriage
    // return. Symbols below the surrogates, such as U+2600, pass.
    bool allowed = u == 0x0 || u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) ||
                   (u >= 0xE000 && u <= 0xFFFD);
    if (!allowed) return true;
  }
  return false;
}

std::string CtrlUtilities::ByteArrayToString(zarn::io::ByteView byteArray) {
  std::string_view raw(reinterpret_cast<const char*>(byteArray.data()), byteArray.size());
  // The bytes are read as UTF-8 and encoded anew, so malformed input need not come back byte for
  // byte; StringToByteArray copies its bytes unchanged.
  return zarn::io::EncodeUtf16ToUtf8(zarn::io::DecodeUtf8ToUtf16(raw));
}

CtrlUtilities::Bytes CtrlUtilities::StringToByteArray(std::string_view str) { return Bytes(str.begin(), str.end()); }

std::string CtrlUtilities::GetUILabelLimitHeightText(zarn::ui::UILabel& uiLabel, std::string_view str, int height) {
  std::string fitted;
  if (uiLabel.Wrap(str, fitted, height)) return fitted;
  // Drop the last whole character (a UTF-8 lead byte and its continuations).
  std::size_t end = fitted.size();
  while (end > 0 && (static_cast<unsigned char>(fitted[end - 1]) & 0xC0) == 0x80) --end;
  // The loop has passed the continuation bytes, and this drops the lead byte: "ab" plus a
  // three-byte character goes from 5 to 3, then to 2. An empty text gives just the dots.
  if (end > 0) --end;
  return fitted.substr(0, end) + "...";
}

}  // namespace ZarnAux
