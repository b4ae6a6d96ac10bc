/*
 * Turns the JSON description of an event into a PlotEvent record and gives event types their log
 * names. ReadPlotEvent starts from a default record and sends each key through a helper chosen by
 * the kind of field: plain value, enumeration, list, object reference or vector. The helpers write
 * only what the description supplies, so the member initialisers of PlotEvent act as the defaults.
 * Keys of all event kinds are read whatever the type is.
 */
#include "world/PlotEvent.h"

#include "battle/flow/MarkerFields.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/Json.h"

namespace ZarnGamePlay {

namespace MarkerFields = ZarnGamePlay::MarkerFields;
using zarn::io::Json;
using ObjectRef = PlotEvent::ObjectRef;

const char* EventTypeName(EventTypes type) noexcept {
  // The position in this table is the numeric value of the type: the empty entry holds place 0 for
  // None, and 4 gives "Dialogue". A new type needs its name at the same position and a higher
  // upper bound in the test below.
  static constexpr const char* kNames[] = {"",         "Move",         "PlayerMove",  "PlayAnimation", "Dialogue",
                                           "ObjectAppear", "ObjectDisappear", "CameraLens", "PlayCameraPath", "Effect",
                                           "CameraShake",  "StartBattle",  "EnemyMove",   "ShowObject",    "Face",
                                           "Narration",    "BlackScreen",  "AirWindow",   "Rotation",      "PlayAudio"};
  const int index = static_cast<int>(type);
  // The type can come from an unchecked authored number, so the range is tested before the table
  // is indexed.
  return index >= 1 && index <= 19 ? kNames[index] : "";
}

namespace {

// The present value of the field is handed over as the fallback, so an absent key changes nothing.
template <class T>
void Read(const Json& fields, const char* key, T& into) {
  into = fields.value(key, into);
}

// The number is cast without a range check, so an authored EventType of 42 reaches the record as
// it is; ExecutePlotEvent and EventTypeName both test the range themselves.
template <class E>
void ReadEnum(const Json& fields, const char* key, E& into) {
  into = static_cast<E>(fields.value(key, static_cast<int>(into)));
}

// A list field; an absent or malformed one keeps the default list.
template <class T>
void ReadList(const Json& fields, const char* key, std::vector<T>& into) {
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_array()) return;
  std::vector<T> values;
  for (const Json& entry : *found) {
    if constexpr (std::is_same_v<T, std::string>) {
      // An entry of the wrong kind becomes an empty value instead of being dropped, so later
      // entries keep their positions: "a", 5, "b" reads as "a", "", "b".
      values.push_back(entry.is_string() ? entry.get<std::string>() : std::string());
    } else {
      values.push_back(entry.is_number() ? entry.get<T>() : T{});
    }
  }
  // The list is replaced as a whole. An authored empty array therefore leaves no entries, even
  // where the default holds one, as Text does.
  into = std::move(values);
}

void ReadRef(const Json& fields, const char* key, zarn::engine::SceneObject& owner, ObjectRef& into) {
  const std::string path = MarkerFields::Path(fields, key);
  if (!path.empty()) into = MarkerFields::Resolve(owner, path, key);
}

void ReadRefs(const Json& fields, const char* key, zarn::engine::SceneObject& owner, std::vector<ObjectRef>& into) {
  // Absence and emptiness differ: without the key the default stays (one unset reference for
  // Dialog_Face), while a present key clears it first.
  if (!fields.contains(key)) return;
  into.clear();
  for (const std::string& path : MarkerFields::Paths(fields, key)) {
    // An empty path still takes a place as an unset reference. The length matters to callers:
    // OnEnemyMoveRelease compares its count with the size of EnemyMovePosition.
    into.push_back(path.empty() ? ObjectRef() : MarkerFields::Resolve(owner, path, key));
  }
}

template <class V>
void ReadVector(const Json& fields, const char* key, V& into) {
  const auto found = fields.find(key);
  if (found == fields.end() || !found->is_array()) return;
  // The third slot stays null for a type without z and stops the loop below, so 1, 2, 3 read into
  // a Vector2 sets x and y and ends at index 2.
  float* parts[] = {&into.x, &into.y, nullptr};
  if constexpr (requires { into.z; }) parts[2] = &into.z;
  for (std::size_t i = 0; i < found->size() && i < 3 && parts[i]; ++i) {
    // A component that is missing or not a number keeps its default: an array holding just 1.5
    // sets x alone.
    if ((*found)[i].is_number()) *parts[i] = (*found)[i].template get<float>();
  }
}

}  // namespace

PlotEvent ReadPlotEvent(const Json& fields, zarn::engine::SceneObject& owner) {
  PlotEvent e;
  // An entry that is not an object yields the default record, whose type None starts no routine.
  if (!fields.is_object()) return e;
  ReadEnum(fields, "EventType", e.EventType);
  Read(fields, "EventTime", e.EventTime);
  ReadEnum(fields, "ActorTagType", e.ActorTagType);
  Read(fields, "MoveObjectID", e.MoveObjectID);
  ReadRefs(fields, "WayPoints", owner, e.WayPoints);
  ReadRefs(fields, "EnemyMovePosition", owner, e.EnemyMovePosition);
  ReadRef(fields, "AniPlayer", owner, e.AniPlayer);
  Read(fields, "AnimationName", e.AnimationName);
  Read(fields, "IsPlayEffect", e.IsPlayEffect);
  Read(fields, "EffectID", e.EffectID);
  ReadRef(fields, "EffectTarget", owner, e.EffectTarget);
  Read(fields, "AniPlayerID", e.AniPlayerID);
  ReadEnum(fields, "SkillTargetType", e.SkillTargetType);
  Read(fields, "EffectTargetID", e.EffectTargetID);
  Read(fields, "IsExpression", e.IsExpression);
  ReadRef(fields, "TextAndImageDialog", owner, e.TextAndImageDialog);
  ReadRef(fields, "ImageDialog", owner, e.ImageDialog);
  ReadRef(fields, "FollowTarget", owner, e.FollowTarget);
  ReadList(fields, "Text", e.Text);
  ReadList(fields, "CloseTime", e.CloseTime);
  Read(fields, "IsClickClose", e.IsClickClose);
  Read(fields, "IsTypeWriter", e.IsTypeWriter);
  ReadRef(fields, "Talker", owner, e.Talker);
  Read(fields, "TalkerID", e.TalkerID);
  Read(fields, "DialogName", e.DialogName);
  ReadEnum(fields, "DialogEffect", e.DialogEffect);
  ReadRefs(fields, "Dialog_Face", owner, e.Dialog_Face);
  ReadList(fields, "Dialog_FaceShowTime", e.Dialog_FaceShowTime);
  ReadRef(fields, "AppearObject", owner, e.AppearObject);
  ReadRef(fields, "AppearPosition", owner, e.AppearPosition);
  ReadRef(fields, "DisappearObject", owner, e.DisappearObject);
  // The lens values are stored in a nested struct, but their keys lie flat beside the others, so
  // the plain key "Target" belongs to the lens.
  ReadRef(fields, "CameraPosition", owner, e.Lens.CameraPosition);
  Read(fields, "ViewType", e.Lens.ViewType);
  Read(fields, "UpdateMode", e.Lens.UpdateMode);
  ReadList(fields, "Following", e.Lens.Following);
  ReadRef(fields, "Target", owner, e.Lens.Target);
  Read(fields, "FollowingSmoothFactor", e.Lens.FollowingSmoothFactor);
  Read(fields, "RuntimeEffect", e.RuntimeEffect);
  ReadVector(fields, "EffectPosition", e.EffectPosition);
  ReadVector(fields, "EffectRotation", e.EffectRotation);
  Read(fields, "ShakeTime", e.ShakeTime);
  Read(fields, "ShakeCD", e.ShakeCD);
  Read(fields, "ShakeRange", e.ShakeRange);
  ReadRef(fields, "ShowObject", owner, e.ShowObject);
  ReadRef(fields, "Face", owner, e.Face);
  Read(fields, "CloseFaceTime", e.CloseFaceTime);
  ReadEnum(fields, "FaceIconType", e.FaceIconType);
  Read(fields, "IconName", e.IconName);
  ReadList(fields, "NarrationText", e.NarrationText);
  Read(fields, "Narration_IsTypeWriter", e.Narration_IsTypeWriter);
  ReadRef(fields, "AirWindow", owner, e.AirWindow);
  Read(fields, "Air_IsClickClose", e.Air_IsClickClose);
  Read(fields, "Air_IsTypeWriter", e.Air_IsTypeWriter);
  ReadVector(fields, "Air_DialogPosition", e.Air_DialogPosition);
  Read(fields, "Air_DialogName", e.Air_DialogName);
  ReadList(fields, "Air_Text", e.Air_Text);
  ReadList(fields, "Air_CloseTime", e.Air_CloseTime);
  ReadRef(fields, "RotationObject", owner, e.RotationObject);
  Read(fields, "RotationValue", e.RotationValue);
  ReadRefs(fields, "AudioList", owner, e.AudioList);
  ReadEnum(fields, "PlayAudioType", e.PlayAudioType);
  return e;
}

}  // namespace ZarnGamePlay
