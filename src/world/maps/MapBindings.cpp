/*
 * Registers the map and mini-game classes with the Lua state, one function for each group.
 * Components are mostly reached through a static Of, which takes a scene object and gives its
 * component or nil. Fields become properties, and small lambdas adapt what scripts cannot pass
 * directly, such as a possibly nil object for a reference parameter. Action fields go through the
 * Action helper, which wraps a script function in a std::function.
 */
#include "world/maps/MapBindings.h"

#include "world/maps/ChapterMaps.h"
#include "world/maps/FlyingBird.h"
#include "world/maps/FogOfWarGlue.h"
#include "world/maps/RunningHero.h"
#include "world/maps/SecretMissionMap.h"
#include "world/maps/TalentTree.h"

#include "platform/engine/Animator.h"
#include "platform/engine/SceneObject.h"
#include "platform/script/Class.h"
#include "platform/script/EngineHandlePolicy.h"
#include "platform/script/Enum.h"
#include "platform/script/Function.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITweener.h"

namespace ZarnAux {

using zarn::engine::SceneObject;
using zarn::script::Class;
using zarn::script::Enum;

namespace {

// An action field the scripts set with a function (nil clears it); reading it
// tells whether one is set.
template <class M> struct ActionOf;
// Matches a pointer to a data member that is a std::function returning void, and takes the owning
// class and the argument types from it. For &Wingdash::Pipe::onTriggerExited the owner is Pipe and
// the one argument is a SceneObject pointer.
template <class T, class... Args> struct ActionOf<std::function<void(Args...)> T::*> {
  using Owner = T;
  static std::function<void(Args...)> Wrap(zarn::script::Function f) {
    // Gives an empty std::function rather than a lambda around nothing, so tests such as Ready in
    // FlyingBird.cpp see the action as unset.
    if (!f) return {};
    // The lambda owns the script function, which therefore stays held until the action is
    // replaced, cleared or destroyed with its component.
    return [f = std::move(f)](Args... args) { f.Call(args...); };
  }
};

// The component of a scene object, for the scripts' `Of(object)`: nil for no
// object or an object without one.
template <class T> auto ComponentOf() {
  // The null check comes first because scripts may pass nil, and GetComponent needs an object to
  // be called on.
  return [](SceneObject* object) { return object ? object->GetComponent<T>() : nullptr; };
}

// The member is a template argument, so both lambdas know the field at compile time and capture
// nothing.
template <auto Member, class C> C& Action(C& c, const char* name) {
  using A = ActionOf<decltype(Member)>;
  using T = typename A::Owner;
  // Reading and writing are not symmetrical: the getter gives a boolean, so a script cannot read a
  // function back, save it and restore it later.
  c.Property(name, [](const T& t) { return static_cast<bool>(t.*Member); },
             [](T& t, zarn::script::Function f) { t.*Member = A::Wrap(std::move(f)); });
  return c;
}

void RegisterSecretMissionMap(lua_State* L) {
  // The names and numbers are written out here, not taken from a C++ enum, so a value changed
  // elsewhere has to be changed here too.
  Enum(L, "ZarnAux", "SecretMissionMapPointType",
       {{"kBigPoint", 1}, {"kWayPoint", 2}, {"kMonster", 3}, {"kItem", 4}, {"kBron", 5}, {"kBoss", 6}});
  using P = SecretMissionMapPointBehaviour;
  Class<P>(L, "ZarnAux", "SecretMissionMapPointBehaviour")
      .StaticMethod("Of", ComponentOf<P>())
      .Property("Type", &P::Type)
      .Property("Neighbours", &P::Neighbours)
      .Property("Id", &P::Id)
      .Method("SetType", &P::SetType)
      .Method("GetTypeString", &P::GetTypeString);
  using M = SecretMapPointManager;
  Class<M>(L, "", "SecretMapPointManager")
      .StaticMethod("Of", ComponentOf<M>())
      .Property("LineDic", &M::LineDic)
      .Property("Hero", &M::Hero)
      .Property("PointList", &M::PointList)
      .Method("RemoveAtIndex", &M::RemoveAtIndex)
      .Method("RefreshId", &M::RefreshId);
}

void RegisterTalentTree(lua_State* L) {
  Enum(L, "ZarnAux", "TalentNodeType", {{"Start", 1}, {"Normal", 2}, {"Middle", 3}, {"High", 4}});
  Enum(L, "ZarnAux", "TalentNodeState", {{"Lock", 1}, {"Unlock", 2}, {"Full", 3}, {"Active", 4}, {"Disable", 5}});
  using N = TalentNodeBehaviour;
  // ReferenceLines is read as a copy and written as a whole. A script that wants to change the
  // node's lines has to assign the complete list back.
  Class<N>(L, "ZarnAux", "TalentNodeBehaviour")
      .StaticMethod("Of", ComponentOf<N>())
      .Property("NameLabel", &N::NameLabel)
      .Property("NodeType", &N::NodeType)
      .Property("NodeState", &N::NodeState)
      .Property("ReferenceLines", [](const N& n) { return n.ReferenceLines; }, [](N& n, ObjectRefs lines) { n.ReferenceLines = std::move(lines); })
      .Property("ItemId", &N::ItemId)
      .Property("MaxLevel", &N::MaxLevel)
      .Property("CurrLevel", &N::CurrLevel)
      .Method("SetState", &N::SetState)
      .Method("UpLevel", &N::UpLevel)
      .Method("UnlockRelativeTalent", &N::UnlockRelativeTalent)
      .Method("ResetData", &N::ResetData)
      .Method("CheckState", &N::CheckState)
      .Method("RefreshLines", [](N& n) { n.RefreshLines(); });
  using M = TalentNodeManagerBehaviour;
  Class<M>(L, "ZarnAux", "TalentNodeManagerBehaviour")
      .StaticMethod("Of", ComponentOf<M>())
      .Property("NodeList", &M::NodeList)
      .Method("ResetState", &M::ResetState)
      .Method("RefreshLineReference", &M::RefreshLineReference)
      .Method("CheckUnlockNode", &M::CheckUnlockNode)
      .Method("SetOtherActiveNodeDisable", &M::SetOtherActiveNodeDisable);
}

void RegisterChapterMaps(lua_State* L) {
  // Repeats the values of ChapterNodeType in ChapterMaps.h, and the two must stay equal because
  // Type is exposed as that enum.
  Enum(L, "ZarnAux", "ChapterNodeType", {{"Normal", 1}, {"Elite", 2}, {"Boss", 3}, {"Box", 4}});
  // There is no Of for this class. Scripts get at the nodes through the Nodes and Boxes lists of
  // ChapterLevelBehaviour.
  Class<ChapterNodeBehaviour>(L, "ZarnAux", "ChapterNodeBehaviour")
      .Property("SceneId", &ChapterNodeBehaviour::SceneId)
      .Property("Type", &ChapterNodeBehaviour::Type);
  using C = ChapterLevelBehaviour;
  Class<C>(L, "ZarnAux", "ChapterLevelBehaviour")
      .StaticMethod("Of", ComponentOf<C>())
      .Property("Nodes", &C::Nodes)
      .Property("Boxes", &C::Boxes)
      .Property("NormalRoot", &C::NormalRoot)
      .Property("EliteRoot", &C::EliteRoot)
      .Property("BossRoot", &C::BossRoot)
      .Property("BoxRoot", &C::BoxRoot)
      .Property("MainSceneRoot", &C::MainSceneRoot)
      .Method("Init", &C::Init)
      .Method("ShowMapLevelInfo", [](C& c, SceneObject* btn) {
        // The method takes a reference, so a nil button has to be stopped here. The call then does
        // nothing and logs nothing.
        if (btn) c.ShowMapLevelInfo(*btn);
      });
  using G = GameLevelsBehaviour;
  // OnSkillSelectBtn is bound to an empty lambda, matching its empty body in the class, so scripts
  // can call it with any object or nil without effect.
  Class<G>(L, "ZarnAux", "GameLevelsBehaviour")
      .StaticMethod("Of", ComponentOf<G>())
      .Property("LevelBtns", &G::LevelBtns)
      .Property("LevelIcons", &G::LevelIcons)
      .Property("Scenes", &G::Scenes)
      .Property("LevelIconList", &G::LevelIconList)
      .Property("LevelBtnList", &G::LevelBtnList)
      .Property("MainSceneRoot", &G::MainSceneRoot)
      .Method("Init", &G::Init)
      .Method("ShowHeroSelectUI", [](G& g, SceneObject* btn) {
        // Nil is dropped here for the same reason as in ShowMapLevelInfo above.
        if (btn) g.ShowHeroSelectUI(*btn);
      })
      .Method("OnSkillSelectBtn", [](G&, SceneObject*) {});
  using F = Pellumar_FogOfWar::FogOfWarController;
  // The fog controller is registered with the chapter maps, but under its own namespace. All its
  // methods are static, so scripts need no instance, but they must call InitSelf before
  // InitFogOfWarMap.
  Class<F>(L, "Pellumar_FogOfWar", "FogOfWarController")
      .StaticMethod("InitSelf", &F::InitSelf)
      .StaticMethod("InitFogOfWarMap", &F::InitFogOfWarMap)
      .StaticMethod("SetMapOriginalWorldPosition", &F::SetMapOriginalWorldPosition)
      .StaticMethod("SetMapCurrentWorldPosition", &F::SetMapCurrentWorldPosition);
}

void RegisterMiniGames(lua_State* L) {
  using M = RunningHeroManager;
  // Kept in a variable because Action is a free function that takes the class object by reference.
  // The chain below then continues on the same object.
  auto manager = Class<M>(L, "", "RunningHeroManager");
  Action<&M::OnDefeatAction>(manager, "OnDefeatAction");
  // Instance is read through its handle on each access, so scripts see the present manager or nil.
  // Writing Speed goes through SetSpeed, while RunningSpeed is written straight to its field.
  manager
      .StaticProperty("Instance", [] { return M::Instance.Get(); })
      .Property("ObstaclesSpawnPoints", &M::ObstaclesSpawnPoints)
      .Property("RunningHeroActors", &M::RunningHeroActors)
      .Property("ScrollableBackground", &M::ScrollableBackground)
      .Property("HideByBoundary", &M::HideByBoundary)
      .Property("Camera", &M::Camera)
      .Property("RunningSpeed", &M::RunningSpeed)
      .Property("_createBostaclesInterval", &M::_createBostaclesInterval)
      .Property("Speed", &M::Speed, &M::SetSpeed)
      .Method("Reset", &M::Reset)
      .Method("Defeat", &M::Defeat);
  using A = RunningHeroActor;
  Class<A>(L, "", "RunningHeroActor")
      .StaticMethod("Of", ComponentOf<A>())
      .Property("Tween", &A::Tween)
      .Property("Animator", &A::Animator)
      .Method("Jump", &A::Jump)
      .Method("JumpFinished", &A::JumpFinished)
      .Method("Reset", &A::Reset);
  Class<Obstacles>(L, "", "Obstacles").StaticMethod("Of", ComponentOf<Obstacles>()).Method("StartRun", &Obstacles::StartRun);
  using B = ScrollableBackground;
  // A write to ScrollSpeed goes through SetScrollSpeed instead of the field, and Forward can only
  // be read.
  Class<B>(L, "", "ScrollableBackground")
      .Property("ScrollSpeed", &B::ScrollSpeed, &B::SetScrollSpeed)
      .ReadOnly("Forward", [](const B& b) { return b.Forward(); })
      .Method("Reset", &B::Reset);
  // The four Wingdash classes follow one pattern: keep the class object, add Of, then add the
  // action. Clearing an action with nil makes its component log an error at each contact it would
  // have reported.
  auto floor = Class<Wingdash::Floor>(L, "Wingdash", "Floor");
  floor.StaticMethod("Of", ComponentOf<Wingdash::Floor>());
  Action<&Wingdash::Floor::onCollisionEntered>(floor, "onCollisionEntered");
  auto pipeEnds = Class<Wingdash::PipeTopAndBottom>(L, "Wingdash", "PipeTopAndBottom");
  pipeEnds.StaticMethod("Of", ComponentOf<Wingdash::PipeTopAndBottom>());
  Action<&Wingdash::PipeTopAndBottom::onCollisionEntered>(pipeEnds, "onCollisionEntered");
  // The script function receives the trigger's own object first and the object that entered
  // second.
  auto trigger = Class<Wingdash::MoveTrigger>(L, "Wingdash", "MoveTrigger");
  trigger.StaticMethod("Of", ComponentOf<Wingdash::MoveTrigger>());
  Action<&Wingdash::MoveTrigger::onTriggerEntered>(trigger, "onTriggerEntered");
  auto pipe = Class<Wingdash::Pipe>(L, "Wingdash", "Pipe");
  pipe.StaticMethod("Of", ComponentOf<Wingdash::Pipe>());
  Action<&Wingdash::Pipe::onTriggerExited>(pipe, "onTriggerExited");
}

}  // namespace

// The one entry point for this group of bindings. A new group needs its own call here, or scripts
// will not see it.
void RegisterMapBindings(lua_State* L) {
  RegisterSecretMissionMap(L);
  RegisterTalentTree(L);
  RegisterChapterMaps(L);
  RegisterMiniGames(L);
}

}  // namespace ZarnAux
