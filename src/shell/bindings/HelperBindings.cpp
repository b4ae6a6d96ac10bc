/*
 * Exposes the helper functions, the picture cache and a few engine types to Lua through one entry
 * point, which runs three file-local steps on the same lua_State. Many entries bind a C++ function
 * directly. A lambda stands in where the script side needs another shape: a call that leaves out
 * defaulted arguments, a byte buffer carried as a string, or a texture handled as its Asset base.
 * The small converters at the top serve those lambdas, and what is registered lives in the Lua
 * state, not in variables here.
 */
#include "shell/bindings/HelperBindings.h"

#include "platform/engine/Animator.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/ScriptJson.h"
#include "platform/ui/UILabel.h"
#include "shell/CtrlUtilities.h"
#include "shell/IllegalCharacterFilter.h"
#include "shell/QXUtilities.h"

#include <memory>

namespace {

using ZarnAux::CtrlUtilities;
using ZarnAux::QXUtilities;
using zarn::engine::Color;
using zarn::engine::SceneObject;
using zarn::engine::Texture2D;
using zarn::engine::Touch;
using zarn::engine::Vector2;
using zarn::engine::Vector3;
using zarn::io::Json;
using zarn::script::Class;
using zarn::script::Function;

// Passes the string's own buffer with an explicit length, so zero bytes inside binary data do not
// cut it short. The pointer holds only while the string is alive and unchanged, which is why the
// lambdas below build the view inside the call that owns the string.
zarn::io::ByteView View(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Copies the whole range, zero bytes included: the bytes 65, 0, 66 become a string of length 3.
// Lua strings carry their length too, so binary data can travel this way.
std::string AsString(const zarn::io::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

QXUtilities::TextureAction Action(Function fn) {
  // A missing script function becomes an empty action, so the receiver can see that there is no
  // callback instead of getting a wrapper around nothing. Otherwise the lambda takes over the
  // function and keeps it for as long as the action exists.
  if (!fn) return {};
  // Textures reach the scripts as assets (ZarnEngine.Asset: width, height, isDestroyed).
  return [fn = std::move(fn)](Texture2D* texture) { fn.Call(static_cast<zarn::engine::Asset*>(texture)); };
}

void RegisterEngineValues(lua_State* L) {
  constexpr const char* ns = "ZarnEngine";
  Class<Vector2>(L, ns, "Vector2").Constructor<>().Constructor<float, float>().Property("x", &Vector2::x).Property("y", &Vector2::y);
  Class<zarn::engine::Quaternion>(L, ns, "Quaternion")
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Property("x", &zarn::engine::Quaternion::x)
      .Property("y", &zarn::engine::Quaternion::y)
      .Property("z", &zarn::engine::Quaternion::z)
      .Property("w", &zarn::engine::Quaternion::w);
  Class<Color>(L, ns, "Color")
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Property("r", &Color::r)
      .Property("g", &Color::g)
      .Property("b", &Color::b)
      .Property("a", &Color::a);
  // Scripts read touches but do not build or change them, so no constructor is bound and the
  // fields are read-only. The phase goes out as the plain number of its enum value.
  Class<Touch>(L, ns, "Touch")
      .ReadOnly("fingerId", &Touch::fingerId)
      .ReadOnly("position", &Touch::position)
      .ReadOnly("deltaPosition", &Touch::deltaPosition)
      .ReadOnly("phase", [](const Touch& t) { return static_cast<int>(t.phase); });
  // Animator and UILabel are registered without members: scripts can pass such objects on to the
  // helpers, as GetUILabelLimitHeightText takes a label, but find nothing to call on them here.
  Class<zarn::engine::Animator>(L, ns, "Animator");
  Class<zarn::ui::UILabel>(L, ns, "UILabel");
}

void RegisterCtrlUtilities(lua_State* L) {
  // Where a name gets two callables, the lambda is the short form and the function pointer the
  // full one. A function pointer does not carry C++ default arguments, so the lambda is what lets
  // a script leave them out; a new defaulted helper needs the same pair.
  Class<CtrlUtilities>(L, "ZarnAux", "CtrlUtilities")
      .StaticField("WHITE", &CtrlUtilities::WHITE)
      .StaticField("GREEN", &CtrlUtilities::GREEN)
      .StaticField("BLUE", &CtrlUtilities::BLUE)
      .StaticField("PURPLE", &CtrlUtilities::PURPLE)
      .StaticField("ORANGE", &CtrlUtilities::ORANGE)
      .StaticMethod("DistanceForXZ", [](const Vector3& a, const Vector3& b) { return CtrlUtilities::DistanceForXZ(a, b); },
                    &CtrlUtilities::DistanceForXZ)
      .StaticMethod("LookRotationForXZ", &CtrlUtilities::LookRotationForXZ)
      .StaticMethod("AngleForXZ", &CtrlUtilities::AngleForXZ)
      .StaticMethod("CrossForXZ", &CtrlUtilities::CrossForXZ)
      .StaticMethod("GenerateRandomPositionInCircle",
                    [](const Vector3& v) { return CtrlUtilities::GenerateRandomPositionInCircle(v); },
                    &CtrlUtilities::GenerateRandomPositionInCircle)
      .StaticMethod("FormatFloat", [](float n) { return CtrlUtilities::FormatFloat(n); }, &CtrlUtilities::FormatFloat)
      .StaticMethod("FormatFloatByRoundMode", [](float n) { return CtrlUtilities::FormatFloatByRoundMode(n); },
                    &CtrlUtilities::FormatFloatByRoundMode)
      .StaticMethod("FormatAttributesValue", &CtrlUtilities::FormatAttributesValue)
      .StaticMethod("RemoveJsonDataByKey", [](Json data, const std::string& key) {
        // The parameter is this call's own Json, so the removal does not reach the caller's table.
        // A script that ignores the return value sees no change.
        CtrlUtilities::RemoveJsonDataByKey(data, key);
        return data;
      })
      .StaticMethod("ConvertJsondataToFloat", &CtrlUtilities::ConvertJsondataToFloat)
      .StaticMethod("ConvertJsondataToDouble", &CtrlUtilities::ConvertJsondataToDouble)
      .StaticMethod("ConvertFloatArrayToIntArray", &CtrlUtilities::ConvertFloatArrayToIntArray)
      .StaticMethod("RandomPOM1", &CtrlUtilities::RandomPOM1)
      .StaticMethod("GetParticleFxScale", &CtrlUtilities::GetParticleFxScale)
      .StaticMethod("GetColorIdWithCode", &CtrlUtilities::GetColorIdWithCode)
      .StaticMethod("GetSpecialEffectIdWithCode", &CtrlUtilities::GetSpecialEffectIdWithCode)
      .StaticMethod("GetStringLength", &CtrlUtilities::GetStringLength)
      .StaticMethod("FormatDurationToMinute", &CtrlUtilities::FormatDurationToMinute)
      .StaticMethod("FormatDurationToMinuteWithLanguage", &CtrlUtilities::FormatDurationToMinuteWithLanguage)
      .StaticMethod("FormatNumber", &CtrlUtilities::FormatNumber)
      .StaticMethod("FormatDiscount", &CtrlUtilities::FormatDiscount)
      .StaticMethod("GetUILabelLimitHeightText", [](zarn::ui::UILabel* label, const std::string& text, int height) {
        // The helper takes the label by reference, so a null label must be caught before it is
        // dereferenced; the text then comes back uncut.
        return label ? CtrlUtilities::GetUILabelLimitHeightText(*label, text, height) : text;
      })
      .StaticMethod("GetBorderBoxColor", &CtrlUtilities::GetBorderBoxColor)
      .StaticMethod("GetHeroBorder", &CtrlUtilities::GetHeroBorder)
      .StaticMethod("GetBorderBG", &CtrlUtilities::GetBorderBG)
      .StaticMethod("GetNameColor", &CtrlUtilities::GetNameColor)
      .StaticMethod("GetHeroNameColor", &CtrlUtilities::GetHeroNameColor)
      .StaticMethod("GetNameQuality", &CtrlUtilities::GetNameQuality)
      .StaticMethod("GetEquipMaterialColor", &CtrlUtilities::GetEquipMaterialColor)
      .StaticMethod("ChangeSceneObjectScale", &CtrlUtilities::ChangeSceneObjectScale)
      .StaticMethod("PlayDispappearedEffect", &CtrlUtilities::PlayDispappearedEffect)
      .StaticMethod("GetClipLength", &CtrlUtilities::GetClipLength)
      .StaticMethod("ContainsEmoji", &CtrlUtilities::ContainsEmoji)
      .StaticMethod("ReadTexture", [](const std::string& path) { return AsString(CtrlUtilities::ReadTexture(path)); })
      .StaticMethod("GetTextureByByteStream", [](const std::string& data) {
        // The result is held as a shared_ptr to Asset, the type under which scripts know textures,
        // so the script side shares in its ownership.
        return std::shared_ptr<zarn::engine::Asset>(CtrlUtilities::GetTextureByByteStream(View(data)));
      })
      .StaticMethod("ByteArrayToString", [](const std::string& bytes) { return CtrlUtilities::ByteArrayToString(View(bytes)); })
      .StaticMethod("StringToByteArray", [](const std::string& text) { return AsString(CtrlUtilities::StringToByteArray(text)); })
      .StaticMethod("GetGraphicsDeviceTypeKey", &CtrlUtilities::GetGraphicsDeviceTypeKey)
      .StaticMethod("GetMouseButtonDown", &CtrlUtilities::GetMouseButtonDown)
      .StaticMethod("GetMouseButtonUp", &CtrlUtilities::GetMouseButtonUp)
      .StaticMethod("GetTouch", &CtrlUtilities::GetTouch)
      .StaticProperty("mousePosition", &CtrlUtilities::mousePosition)
      .StaticProperty("touchCount", &CtrlUtilities::touchCount)
      .StaticMethod("ISSupportedAR", &CtrlUtilities::ISSupportedAR)
      .StaticMethod("SetARCameraWorldOrigin", [](SceneObject& origin) {
        // Scripts hand over the scene object itself; its transform is looked up here, so they need
        // no transform type for this call.
        CtrlUtilities::SetARCameraWorldOrigin(origin.GetTransform());
      });

  Class<ZarnAux::IllegalCharacterFilter>(L, "ZarnAux", "IllegalCharacterFilter")
      .StaticMethod("CheckIsLegal", &ZarnAux::IllegalCharacterFilter::CheckIsLegal);
}

void RegisterQXUtilities(lua_State* L) {
  // These numbers are literals, not taken from a C++ enum, so the compiler will not notice if they
  // drift from the code that reads them.
  zarn::script::Enum(L, "ZarnAux", "SaveType", {{"Permanent", 0}, {"Temp", 1}});
  Class<QXUtilities>(L, "ZarnAux", "QXUtilities")
      .StaticMethod("DownloadImage",
                    [](const std::string& url, int type, Function action, const std::string& directoryName) {
                      QXUtilities::DownloadImage(url, type, Action(std::move(action)), directoryName);
                    })
      .StaticMethod("ClearDownloadImagenAction", &QXUtilities::ClearDownloadImagenAction)
      .StaticMethod("UnloadImage", [](zarn::engine::Asset* texture) {
        // Scripts hold textures as Asset, so the concrete type has to be recovered. An asset of
        // another kind, like a null one, arrives in UnloadImage as a null pointer.
        QXUtilities::UnloadImage(dynamic_cast<Texture2D*>(texture));
      })
      .StaticMethod("DownloadUserIcon",
                    [](int uid, std::int64_t timeStamp, SceneObject* owner, Function action) {
                      // The identity must be read before the function is moved into Action, since
                      // the moved-from object can no longer be relied on to give it. It travels
                      // separately because each call wraps the function in a new lambda, which
                      // does not itself show which script function it came from.
                      const void* key = action.Identity();
                      QXUtilities::DownloadUserIcon(uid, timeStamp, owner, Action(std::move(action)), key);
                    })
      .StaticMethod("CheckToggleState", &QXUtilities::CheckToggleState);
}

}  // namespace

void RegisterHelperBindings(lua_State* L) {
  // The engine types are registered ahead of the helpers whose signatures use them.
  RegisterEngineValues(L);
  RegisterCtrlUtilities(L);
  RegisterQXUtilities(L);
}
