#pragma once
// One authored action of a plot part and the enumerations of plots. A plain
// record filled from the scene description of its part ("PlotEventList", one
// object per event, keys named as the fields below); object references are
// paths seen from the part's object (battle/flow/MarkerFields.h). Fields the
// events never read at run time (inspector texts, preview objects) are not
// kept.
#include "platform/engine/Handle.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"
#include "platform/io/JsonFwd.h"

#include <string>
#include <vector>

namespace zarn::engine {
class SceneObject;
}

namespace ZarnGamePlay {

enum class PlotTypes : int { Battle_Scene_loaded = 0, Battle_Start = 1, Battle_End = 2 };
enum class PlotTriggerTypes : int { None = 0, MoveToTrigger = 1, ClickTrigger = 2, Activated = 3, SystemTrigger = 4 };

enum class EventTypes : int {
  None = 0, Move = 1, PlayerMove = 2, PlayAnimation = 3, Dialogue = 4, ObjectAppear = 5, ObjectDisappear = 6,
  CameraLens = 7, PlayCameraPath = 8, Effect = 9, CameraShake = 10, StartBattle = 11, EnemyMove = 12,
  ShowObject = 13, Face = 14, Narration = 15, BlackScreen = 16, AirWindow = 17, Rotation = 18, PlayAudio = 19,
};
// The name of a type for the log ("Move"), empty outside 1 to 19.
[[nodiscard]] const char* EventTypeName(EventTypes type) noexcept;

enum class ActorTagType : int { Player = 0, Npc = 1, Enemy = 2 };
enum class SkillTargetType : int { Avatar = 0, Item = 1 };
enum class PlotDialogEffectType : int { Normal = 0, Shake = 1 };
enum class FaceIconType : int { None = 0, Ice = 1 };
enum class PlayAudioType : int { AudioId = 0, Target = 1 };

// A battle-camera move of a lens event, as the battle camera takes it.
struct PlotCameraMove {
  zarn::engine::Handle<zarn::engine::SceneObject> CameraPosition;
  int ViewType = 0;
  int UpdateMode = 0;
  std::vector<float> Following;  // the following parameters, in the camera's order
  zarn::engine::Handle<zarn::engine::SceneObject> Target;
  float FollowingSmoothFactor = 1.0f;
};

struct PlotEvent {
  using ObjectRef = zarn::engine::Handle<zarn::engine::SceneObject>;

  EventTypes EventType = EventTypes::None;
  float EventTime = 0.0f;
  ::ZarnGamePlay::ActorTagType ActorTagType = ::ZarnGamePlay::ActorTagType::Player;
  // Move
  int MoveObjectID = 0;
  std::vector<ObjectRef> WayPoints;
  // EnemyMove
  std::vector<ObjectRef> EnemyMovePosition;
  // PlayAnimation
  ObjectRef AniPlayer;
  std::string AnimationName;
  bool IsPlayEffect = false;
  int EffectID = 0;
  ObjectRef EffectTarget;
  int AniPlayerID = 0;
  ::ZarnGamePlay::SkillTargetType SkillTargetType = ::ZarnGamePlay::SkillTargetType::Avatar;
  int EffectTargetID = 0;
  // Dialogue
  bool IsExpression = false;
  ObjectRef TextAndImageDialog;
  ObjectRef ImageDialog;
  ObjectRef FollowTarget;
  std::vector<std::string> Text{std::string()};
  std::vector<float> CloseTime{1.0f};
  bool IsClickClose = false;
  bool IsTypeWriter = false;
  ObjectRef Talker;
  int TalkerID = 0;
  ObjectRef CheckRing;
  std::string DialogName;
  PlotDialogEffectType DialogEffect = PlotDialogEffectType::Normal;
  std::vector<ObjectRef> Dialog_Face{ObjectRef()};
  std::vector<float> Dialog_FaceShowTime{0.0f};
  // ObjectAppear, ObjectDisappear
  ObjectRef AppearObject;
  ObjectRef AppearPosition;
  ObjectRef DisappearObject;
  // CameraLens
  PlotCameraMove Lens;
  // Effect: the effect's template path (a copy is left in the scene)
  std::string RuntimeEffect;
  zarn::engine::Vector3 EffectPosition;
  zarn::engine::Vector3 EffectRotation;
  // CameraShake
  ObjectRef ShakeCamera;
  float ShakeTime = 0.0f;
  float ShakeCD = 0.002f;
  float ShakeRange = 0.01f;
  // ShowObject, Face
  ObjectRef ShowObject;
  ObjectRef Face;
  float CloseFaceTime = 1.0f;
  // Narration
  ::ZarnGamePlay::FaceIconType FaceIconType = ::ZarnGamePlay::FaceIconType::None;
  std::string IconName;
  std::vector<std::string> NarrationText{std::string()};
  bool Narration_IsTypeWriter = false;
  // AirWindow
  ObjectRef AirWindow;
  bool Air_IsClickClose = false;
  bool Air_IsTypeWriter = false;
  zarn::engine::Vector2 Air_DialogPosition;
  std::string Air_DialogName;
  std::vector<std::string> Air_Text{std::string()};
  std::vector<float> Air_CloseTime{1.0f};
  // Rotation
  ObjectRef RotationObject;
  float RotationValue = 0.0f;
  // PlayAudio
  std::vector<ObjectRef> AudioList;
  ::ZarnGamePlay::PlayAudioType PlayAudioType = ::ZarnGamePlay::PlayAudioType::AudioId;
};

// The event of a scene description, its references resolved from `owner`
// (a path that finds nothing is logged and left unset).
[[nodiscard]] PlotEvent ReadPlotEvent(const zarn::io::Json& fields, zarn::engine::SceneObject& owner);

}  // namespace ZarnGamePlay
