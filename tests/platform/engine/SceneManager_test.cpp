/*
 * Runs scene loads and template copies against JSON texts registered in a test source, one frame
 * at a time, and checks what exists, what was logged and which callbacks ran. A load is first
 * asked for and carried out in a later frame, so the tests call Frames() between the request and
 * the checks. Frame numbers in the expected texts count from the start of the test. Template
 * copies need no frame: they are made inside the Instantiate call. Refused input is checked
 * through the captured log as well as the return value.
 */
#include "EngineFixture.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One root with a Recorder, so its callbacks show up in Trace() under the root's name. The name is
// pasted into the JSON unescaped and must hold no quotes or backslashes.
std::string SceneOf(const std::string& rootName) {
  return R"({"objects": [{"name": ")" + rootName + R"(", "components": [{"type": "Recorder"}]}]})";
}

// Loads "LoginScene" on its first frame and names it, as a start-up object does.
class Starter : public Component {
public:
  std::string current;

protected:
  // The request is made while a frame is running, which the tests outside a callback do not cover.
  void OnFirstFrame() override {
    SceneManager::LoadScene("Second");
    current = "Second";
  }
};

// Offers two loadable scenes and notes each finished load as name@frame, so a test can check which
// scene came and when.
class Scenes : public EngineTest {
protected:
  Scenes() {
    source->AddScene("First", SceneOf("first"));
    source->AddScene("Second", SceneOf("second"));
    token = SceneManager::SubscribeSceneLoaded([this](const std::string& name) {
      loaded.push_back(name + "@" + std::to_string(Time::FrameCount()));
    });
  }
  std::vector<std::string> loaded;
  // Kept so that a test can end the fixture's own subscription between two loads.
  SceneLoadedToken token;
};

TEST_F(Scenes, ASynchronousLoadCompletesOnALaterFrame) {
  // True means the request was accepted; the scene's objects do not exist until the next frame has
  // run.
  ASSERT_TRUE(SceneManager::LoadScene("First"));
  EXPECT_EQ(SceneObject::Find("first"), nullptr);
  Frames(1);
  EXPECT_NE(SceneObject::Find("first"), nullptr);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "First");

  // Asked for during frame 3 (a first frame): the scene is there after frame 4.
  auto* starter = SceneObject::Create("daemon").AddComponent<Starter>();
  SceneObject::DontDestroyOnLoad(starter->Object());
  // Frame 2 runs the starter's first frame, which asks for Second. That load is carried out in
  // frame 3, hence First is still active here and the list ends in Second@3.
  Frames(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
  Frames(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
  EXPECT_THAT(loaded, ElementsAre("First@1", "Second@3"));
}

TEST_F(Scenes, LoadingReplacesEveryObjectButPersistentRoots) {
  SceneManager::LoadScene("First");
  Frames(1);
  SceneObject& keep = SceneObject::Create("keep");
  SceneObject& keptChild = SceneObject::Create("keptChild", &keep);
  SceneObject& leaving = SceneObject::Create("leaving", &keep);
  SceneObject& child = SceneObject::Create("child", SceneObject::Find("first"));
  SceneObject::DontDestroyOnLoad(keep);
  {
    LogCapture log;
    SceneObject::DontDestroyOnLoad(child);  // not a root: warned, not kept
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "only root objects"));
  }
  // Persistence follows the root: keptChild has it through keep, and leaving loses it by being
  // detached before the load.
  leaving.SetParent(nullptr);  // out of the persistent tree: a plain root again
  // Taken before the load, because the plain references to leaving and child dangle once their
  // objects are destroyed. A handle tests false instead.
  Handle<SceneObject> keepHandle = keep, keptChildHandle = keptChild, leavingHandle = leaving, childHandle = child;
  Trace().clear();
  SceneManager::LoadScene("Second");
  // The scene First was made in frame 1 after the frame callbacks, so its first frame is frame 2.
  // It still gets all of that frame's callbacks before it is replaced, and second has been created
  // and activated but has not had a first frame yet.
  Frames(1);
  EXPECT_TRUE(keepHandle && keptChildHandle);
  EXPECT_TRUE(keep.IsPersistent() && keptChild.IsPersistent());
  EXPECT_FALSE(leavingHandle);
  EXPECT_FALSE(childHandle);
  EXPECT_EQ(SceneObject::Find("first"), nullptr);
  // The old scene goes before the new one is made.
  EXPECT_THAT(Trace(), ElementsAre("first.OnFirstFrame", "first.OnFrame", "first.OnLateFrame", "first.OnDeactivated", "first.OnDestroyed",
                                   "second.OnCreated", "second.OnActivated"));
}

// Loading takes two frames, each adding 0.45. The last tenth stands for the activation, which
// waits for permission.
TEST_F(Scenes, AnAsynchronousLoadHoldsAtNinetyPercentUntilActivation) {
  auto op = SceneManager::LoadSceneAsync("First");
  ASSERT_NE(op, nullptr);
  op->SetAllowSceneActivation(false);
  EXPECT_FLOAT_EQ(op->Progress(), 0.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(op->Progress(), 0.45f);
  Frames(1);
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  Frames(5);
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(SceneObject::Find("first"), nullptr);
  EXPECT_THAT(loaded, IsEmpty());

  // Seven frames have run by now (1 + 1 + 5), so the scene arrives in frame 8.
  op->SetAllowSceneActivation(true);
  Frames(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  EXPECT_NE(SceneObject::Find("first"), nullptr);
  EXPECT_THAT(loaded, ElementsAre("First@8"));
}

// With activation allowed from the start, the second loading frame also activates the scene; no
// further frame is spent.
TEST_F(Scenes, AnAsynchronousLoadWithActivationAllowedCompletesWhenLoaded) {
  auto op = SceneManager::LoadSceneAsync("First");
  Frames(1);
  EXPECT_FALSE(op->IsDone());
  Frames(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_THAT(loaded, ElementsAre("First@2"));
}

TEST_F(Scenes, AnUnknownSceneIsAnErrorAndChangesNothing) {
  SceneManager::LoadScene("First");
  Frames(1);
  LogCapture log;
  EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
  // A failed asynchronous load still returns an operation. Its IsDone() stays false, so failure
  // has to be read from Failed().
  auto op = SceneManager::LoadSceneAsync("Nowhere");
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(op->Failed());
  Frames(3);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
  EXPECT_NE(SceneObject::Find("first"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "scene 'Nowhere' cannot be loaded: no scene source has it"));
}

// A scene text that must be refused, with the text the error log must contain: mostly the path to
// the offending value, the reason, or both.
struct BadScene {
  const char* name;
  const char* json;
  const char* error;
};

class BrokenScenes : public Scenes, public ::testing::WithParamInterface<BadScene> {};

TEST_P(BrokenScenes, AreRefusedWithTheReason) {
  // A good scene comes first, so that the refusal can be seen to leave it active.
  SceneManager::LoadScene("First");
  Frames(1);
  source->AddScene("Broken", GetParam().json);
  LogCapture log;
  EXPECT_FALSE(SceneManager::LoadScene("Broken"));
  // Gives a load that was queued despite the refusal time to replace the scene and fail the next
  // check.
  Frames(2);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "First");
  EXPECT_TRUE(log.Contains(LogLevel::Error, GetParam().error)) << log.Lines().at(0).text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenScenes,
    ::testing::Values(
        BadScene{"NotJson", R"({"objects": [)", "not valid JSON"},
        BadScene{"Empty", "", "not valid JSON"},
        BadScene{"NoObjects", R"({"roots": []})", "unknown member \"roots\""},
        BadScene{"ObjectsNotArray", R"({"objects": {}})", "objects: a scene needs an \"objects\" array"},
        BadScene{"NoName", R"({"objects": [{"tag": "x"}]})", "objects[0].name: an object needs a name"},
        BadScene{"LayerTooHigh", R"({"objects": [{"name": "a", "layer": 32}]})", "objects[0].layer"},
        BadScene{"ShortPosition", R"({"objects": [{"name": "a", "position": [1, 2]}]})",
                 "objects[0].position: expected an array of 3 numbers"},
        BadScene{"ZeroQuaternion", R"({"objects": [{"name": "a", "rotation": [0, 0, 0, 0]}]})",
                 "a zero quaternion"},
        BadScene{"TypelessComponent", R"({"objects": [{"name": "a", "components": [{"enabled": true}]}]})",
                 "objects[0].components[0].type"},
        BadScene{"DeepChildError",
                 R"({"objects": [{"name": "a", "children": [{"name": "b", "children": [{"name": 5}]}]}]})",
                 "objects[0].children[0].children[0].name"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scenes, NestingDeeperThanTheLimitIsRefused) {
  // Each pass wraps the text in one more parent, so 200 passes give 201 levels. The count has to
  // stay above the parser's limit.
  std::string json = R"({"name": "n"})";
  for (int i = 0; i < 200; ++i) json = R"({"name": "n", "children": [)" + json + "]}";
  source->AddScene("Deep", R"({"objects": [)" + json + "]}");
  LogCapture log;
  EXPECT_FALSE(SceneManager::LoadScene("Deep"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "nested deeper than"));
}

// Reads one integer field; throws on a wrong type.
class Fielded : public Component {
public:
  // The default differs from the 3 in the scene text, so the value tells whether the fields were
  // read.
  int speed = 7;
  // The conversion throws before the assignment, so a wrong type leaves speed at its default.
  void Deserialize(const zarn::io::Json& fields) override { speed = fields.at("speed").get<int>(); }
};
// Lets the scene text below name this type in a component's "type".
ZARN_COMPONENT(Fielded);

// Unlike a malformed scene, a bad field or an unknown component type does not stop the load: the
// objects are made and the error is logged.
TEST_F(Scenes, ComponentsAreMadeByNameWithTheirFieldsAndBadPartsAreLogged) {
  source->AddScene("Fields", R"({"objects": [
    {"name": "ok", "components": [{"type": "Fielded", "fields": {"speed": 3}}]},
    {"name": "wrong", "components": [{"type": "Fielded", "fields": {"speed": "fast"}}]},
    {"name": "unknown", "components": [{"type": "NoSuchComponent"}, {"type": "Recorder"}]}]})");
  LogCapture log;
  SceneManager::LoadScene("Fields");
  Frames(1);
  EXPECT_EQ(SceneObject::Find("ok")->GetComponent<Fielded>()->speed, 3);
  EXPECT_EQ(SceneObject::Find("wrong")->GetComponent<Fielded>()->speed, 7);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "fields of Fielded on 'wrong' cannot be read"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "unknown component type 'NoSuchComponent' on 'unknown'"));
  // The unknown type is skipped and the Recorder listed after it is still made.
  EXPECT_EQ(SceneObject::Find("unknown")->Components().size(), 1u);
}

TEST_F(Scenes, ListenersHearEverySceneUntilTheyUnsubscribe) {
  LogCapture log;
  std::vector<std::string> second;
  SceneLoadedToken self;
  // The token is known only after the call returns, so the listener captures the variable by
  // reference. It unsubscribes while the listeners are being called, which the notification has to
  // survive.
  self = SceneManager::SubscribeSceneLoaded([&](const std::string& name) {
    second.push_back(name);
    SceneManager::UnsubscribeSceneLoaded(self);  // hears one scene only
  });
  // An exception from a listener is logged and does not leave the frame.
  SceneManager::SubscribeSceneLoaded([](const std::string&) { throw std::runtime_error("listener broke"); });
  SceneManager::LoadScene("First");
  Frames(1);
  SceneManager::UnsubscribeSceneLoaded(token);
  SceneManager::LoadScene("Second");
  Frames(1);
  EXPECT_THAT(loaded, ElementsAre("First@1"));
  EXPECT_THAT(second, ElementsAre("First"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "listener broke"));
}

TEST_F(Scenes, TheSceneIsCreatedBeforeTheListenersHearOfIt) {
  int created = 0;
  // Counts inside the listener, since after the frame the count would be 1 whichever came first.
  SceneManager::SubscribeSceneLoaded([&](const std::string&) { created = static_cast<int>(TraceOf("OnCreated").size()); });
  SceneManager::LoadScene("First");
  Frames(1);
  EXPECT_EQ(created, 1);
}

// The template has an active and an inactive child, each with a Recorder, and a position of its
// own to tell a given pose from the stored one.
class Templates : public EngineTest {
protected:
  Templates() {
    source->AddTemplate("Effects/spark", R"({"name": "spark", "tag": "Effect", "layer": 5, "scale": [2, 2, 2],
      "position": [1, 0, 0], "components": [{"type": "Recorder"}],
      "children": [{"name": "glow", "position": [0, 1, 0], "components": [{"type": "Recorder"}]},
                   {"name": "hidden", "active": false, "components": [{"type": "Recorder"}]}]})");
  }
};

TEST_F(Templates, InstantiateMakesADeepCopyCreatedDuringTheCall) {
  Template spark = SceneManager::LoadTemplate("Effects/spark");
  ASSERT_TRUE(spark);
  EXPECT_EQ(spark.Name(), "Effects/spark");
  SceneObject* a = SceneManager::Instantiate(spark, {10, 0, 0}, Quaternion::Euler(0, 90, 0));
  // Checked before any frame and before the second copy adds its notes. The whole tree is created
  // before any of it is activated, parents first; the inactive child adds nothing.
  EXPECT_THAT(Trace(), ElementsAre("spark.OnCreated", "glow.OnCreated", "spark.OnActivated", "glow.OnActivated"));
  SceneObject* b = SceneManager::Instantiate(spark);
  ASSERT_TRUE(a && b && a != b);
  EXPECT_EQ(a->Name(), "spark");
  EXPECT_EQ(a->Tag(), "Effect");
  EXPECT_EQ(a->Layer(), 5);
  // The given position replaces the template's (1, 0, 0) and is not added to it: x is 10, not 11.
  // The copy made without a pose keeps the template's own.
  EXPECT_TRUE(Vector3::Approximately(a->GetTransform().Position(), {10, 0, 0}));
  // glow sits 1 up in the copy's space (scale 2), turned with it.
  EXPECT_TRUE(Vector3::Approximately(a->FindChild("glow")->GetTransform().Position(), {10, 2, 0}));
  EXPECT_TRUE(Vector3::Approximately(b->GetTransform().Position(), {1, 0, 0}));
  EXPECT_FALSE(a->FindChild("hidden")->ActiveSelf());
  // The copies are independent of each other.
  a->FindChild("glow")->SetName("changed");
  // Had the copies shared the child, the renaming would have hidden it here too.
  EXPECT_NE(b->FindChild("glow"), nullptr);
  Frames(1);
  EXPECT_EQ(TraceOf("hidden").size(), 0u);
}

TEST_F(Templates, InstantiateUnderAParentTakesTheWorldPose) {
  SceneObject& parent = SceneObject::Create("parent");
  parent.GetTransform().SetPosition({0, 0, 5});
  parent.SetActive(false);
  SceneObject* copy = SceneManager::Instantiate(SceneManager::LoadTemplate("Effects/spark"), {1, 1, 1},
                                                Quaternion::Identity(), &parent);
  EXPECT_EQ(copy->Parent(), &parent);
  // The given position is in world space: with the parent at z = 5, the local z is 1 - 5 = -4.
  EXPECT_TRUE(Vector3::Approximately(copy->GetTransform().LocalPosition(), {1, 1, -4}));
  EXPECT_THAT(Trace(), IsEmpty());  // under an inactive parent: nothing yet
  parent.SetActive(true);
  // The creation put off by the inactive parent happens now, for spark and glow; hidden is
  // inactive itself and still waits.
  EXPECT_EQ(TraceOf("OnCreated").size(), 2u);
}

// A missing template and an unreadable one both come back as an empty Template, which tests false
// and instantiates to null with an error logged.
TEST_F(Templates, MissingAndBrokenTemplatesAreEmpty) {
  LogCapture log;
  EXPECT_FALSE(SceneManager::LoadTemplate("Effects/none"));
  source->AddTemplate("bad", R"({"name": 1})");
  Template bad = SceneManager::LoadTemplate("bad");
  EXPECT_FALSE(bad);
  EXPECT_EQ(SceneManager::Instantiate(bad), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "template 'Effects/none' cannot be loaded"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "template 'bad' cannot be read: name: an object needs a name"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot instantiate an empty template"));
}

// Parse needs no entry in the source.
TEST_F(Templates, TemplatesParseFromJsonTextDirectly) {
  Template t = Template::Parse(R"({"name": "direct"})", "direct");
  ASSERT_TRUE(t);
  EXPECT_EQ(SceneManager::Instantiate(t)->Name(), "direct");
}

}  // namespace
