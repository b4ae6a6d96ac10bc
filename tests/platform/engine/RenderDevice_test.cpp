// The recording render device: scripted capabilities, counted target
// creations, the temporary pool, shaders by name, camera renders in depth
// order with their hooks and command buffers, and the per-frame log.
#include "EngineFixture.h"

#include "platform/engine/Camera.h"
#include "platform/engine/CommandBuffer.h"
#include "platform/engine/Graphics.h"
#include "platform/engine/GraphicsDevice.h"
#include "platform/engine/Log.h"
#include "platform/engine/Material.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/RenderTexture.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/RenderSettings.h"
#include "platform/engine/Shader.h"
#include "platform/engine/SystemInfo.h"
#include "platform/engine/Template.h"
#include "platform/engine/Texture.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using namespace zarn::engine;
using namespace zarn::engine::testing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Scripts the current device, makes rendering calls, and compares the frame log's text, the
// counters and the captured errors with expected values. Tests on the fixture set up objects, make
// their calls and then read Log(), which lists what was recorded since the frame began, in call
// order. The ones that need their own resources folder, or several devices, build an Engine or a
// GraphicsDevice themselves. A LogCapture must exist before the call whose message it is to hold,
// and the log checks are exact, so an extra recorded call in a test breaks them.
class RenderDeviceTest : public EngineTest {
protected:
  static GraphicsDevice& Device() { return GraphicsDevice::Current(); }
  static std::vector<std::string> Log() { return Device().FrameLog(); }
};

TEST_F(RenderDeviceTest, CapabilitiesAreAnsweredFromTheScript) {
  // A reference into the device: the writes below change what SystemInfo answers, with no further
  // call to apply them.
  GraphicsCapabilities& caps = Device().Capabilities();
  caps.graphicsDeviceName = "Adreno (TM) 640";
  caps.graphicsDeviceType = static_cast<int>(GraphicsDeviceType::OpenGLES3);
  caps.framebufferFetch = true;
  caps.renderable = RenderTextureFormatSet::All().Without(RenderTextureFormat::RGB111110Float);
  // Starts from an empty set, so R8 alone can blend. Rendering and blending are separate answers:
  // ARGBHalf is renderable above and still not blendable.
  caps.blendable = RenderTextureFormatSet().With(RenderTextureFormat::R8);
  EXPECT_EQ(SystemInfo::GraphicsDeviceName(), "Adreno (TM) 640");
  EXPECT_EQ(SystemInfo::GraphicsDeviceType(), 11);
  EXPECT_TRUE(SystemInfo::SupportsFramebufferFetch());
  EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::RGB111110Float));
  EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGBHalf));
  EXPECT_TRUE(SystemInfo::SupportsBlendingOnRenderTextureFormat(RenderTextureFormat::R8));
  EXPECT_FALSE(SystemInfo::SupportsBlendingOnRenderTextureFormat(RenderTextureFormat::ARGBHalf));
}

TEST_F(RenderDeviceTest, TargetsAreCountedWhenCreatedAndRefusedWhenTheDeviceCannotHoldThem) {
  // Takes away one format only, so the last refused case below fails for its format and for
  // nothing else.
  Device().Capabilities().renderable = RenderTextureFormatSet::All().Without(RenderTextureFormat::ARGBHalf);
  RenderTexture target({64, 32, RenderTextureFormat::ARGB32, 24, RenderTextureMemoryless::Depth, false}, "scene");
  EXPECT_FALSE(target.IsCreated());
  EXPECT_TRUE(target.Create());
  EXPECT_TRUE(target.Create());  // already there: no second creation
  // Releasing does not lower the counter, which counts creations and not living targets.
  target.Release();
  EXPECT_EQ(Device().Counters().targetCreations, 1u);

  LogCapture capture;
  // The text in why must appear in the logged error, and it also labels a failing case.
  struct Case {
    RenderTextureDescriptor descriptor;
    const char* why;
  };
  const Case refused[] = {
      {{}, "size 0x0"},  // a descriptor that describes nothing
      {{0, 32, RenderTextureFormat::ARGB32, 0}, "size 0x32"},
      {{64, 32, RenderTextureFormat::ARGB32, 8}, "8 depth bits"},
      {{64, 32, RenderTextureFormat::ARGBHalf, 0}, "cannot render into ARGBHalf"},
  };
  for (const Case& c : refused) {
    // Constructing from a bad descriptor is allowed; the refusal comes from Create, which returns
    // false and leaves the texture uncreated.
    RenderTexture bad(c.descriptor, "bad");
    EXPECT_FALSE(bad.Create()) << c.why;
    EXPECT_FALSE(bad.IsCreated()) << c.why;
    EXPECT_TRUE(capture.Contains(LogLevel::Error, c.why)) << c.why;
  }
  // Still the one creation of "scene". The four refused targets add nothing to the frame log
  // either, not even a release line when they are destroyed.
  EXPECT_EQ(Device().Counters().targetCreations, 1u);
  EXPECT_THAT(Log(), ElementsAre("create target scene 64x32, depth 24, ARGB32, memoryless Depth",
                                 "release target scene"));
}

TEST_F(RenderDeviceTest, TheTemporaryPoolLendsReturnedTargetsOfTheSameDescriptionAgain) {
  // The pool matches on the whole description, depth bits included.
  const RenderTextureDescriptor quarter{480, 270, RenderTextureFormat::R8, 0};
  auto first = RenderTexture::GetTemporary(quarter);
  auto second = RenderTexture::GetTemporary(quarter);  // the first is still lent
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  RenderTexture::ReleaseTemporary(first);
  EXPECT_EQ(RenderTexture::GetTemporary(quarter), first);
  EXPECT_NE(RenderTexture::GetTemporary({480, 270, RenderTextureFormat::R8, 16}), first);  // other depth
  // Three creations for four loans: first, second and the one with 16 depth bits. The loan after
  // ReleaseTemporary reused first and created nothing.
  EXPECT_EQ(Device().Counters().targetCreations, 3u);
  EXPECT_EQ(Device().Counters().temporaryCreations, 3u);

  LogCapture capture;
  // Has the same description as the pool's targets but was made by the test. The pool goes by what
  // it lent, not by what a target looks like, and answers with a warning.
  RenderTexture::ReleaseTemporary(std::make_shared<RenderTexture>(quarter, "own"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "did not lend"));
}

TEST_F(RenderDeviceTest, ShadersAreFoundByNameAmongTheKnownOnes) {
  EXPECT_EQ(Shader::Find("PELLUMAR/Sprites/Default"), nullptr);
  Device().AddShader("PELLUMAR/Sprites/Default", 3000);
  const auto shader = Shader::Find("PELLUMAR/Sprites/Default");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->RenderQueue(), 3000);
  // A material with no queue set on it reports its shader's.
  EXPECT_EQ(Material(shader).RenderQueue(), 3000);
}

// A template's renderer takes its materials from its "materials" list, one per
// slot; a list it cannot read leaves the renderer without materials, logged.
TEST_F(RenderDeviceTest, ATemplatesRendererTakesItsMaterialsFromItsFields) {
  // Adds only the first of the two shaders named below. The second material keeps the shader name
  // it was given all the same.
  Device().AddShader("PELLUMAR/Transparent/UnlitCommon", 3000);
  const Template good = Template::Parse(R"({"name": "glow", "components": [{"type": "MeshRenderer", "fields": {"materials": [
      {"shader": "PELLUMAR/Transparent/UnlitCommon", "name": "glow", "properties": {"_Color": [1, 0.5, 0, 1]}},
      {"shader": "PELLUMAR/Sprites/Default"}]}}]})", "glow");
  auto* renderer = SceneManager::Instantiate(good, nullptr)->GetComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  const auto materials = renderer->SharedMaterials();
  ASSERT_EQ(materials.size(), 2u);
  EXPECT_EQ(materials[0]->Name(), "glow");
  EXPECT_EQ(materials[0]->RenderQueue(), 3000);
  EXPECT_TRUE(materials[0]->HasProperty(Shader::PropertyToID("_Color")));
  EXPECT_EQ(materials[1]->Name(), "PELLUMAR/Sprites/Default") << "named after its shader";
  EXPECT_EQ(materials[1]->ShaderName(), "PELLUMAR/Sprites/Default");

  // One unreadable shape each: an object in place of the list, an entry without a shader,
  // properties given as a list, and a number in place of an entry.
  for (const char* fields : {R"({"materials": {"shader": "x"}})", R"({"materials": [{"name": "no shader"}]})",
                             R"({"materials": [{"shader": "x", "properties": [1]}]})", R"({"materials": [7]})"}) {
    SCOPED_TRACE(fields);
    // Made anew for each case, so an error from an earlier shape cannot satisfy the check for this
    // one.
    LogCapture capture;
    // The text around the fields is valid JSON, so the template itself parses and the failure
    // shows up only when the renderer reads its fields.
    const Template bad = Template::Parse(std::string(R"({"name": "bad", "components": [{"type": "MeshRenderer", "fields": )") +
                                             fields + "}]}",
                                         "bad");
    auto* left = SceneManager::Instantiate(bad, nullptr)->GetComponent<MeshRenderer>();
    ASSERT_NE(left, nullptr);
    // The renderer is still added to the object; it just has no materials.
    EXPECT_TRUE(left->SharedMaterials().empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "fields of MeshRenderer on 'bad' cannot be read"));
  }
}

TEST(RenderDeviceResources, TheBuiltInShaderListIsReadFromTheResourcesAndBadEntriesAreSkipped) {
  namespace fs = std::filesystem;
  // A different folder from the next test's, so neither reads the other's Shaders.json.
  const fs::path folder = fs::temp_directory_path() / "zarn_render_device_shaders";
  fs::create_directories(folder);
  // The temporary stream closes at the end of this statement, which puts the whole text on disk
  // before the engine is built. Of the four entries the third has no name and the fourth a queue
  // that is not a number.
  std::ofstream(folder / "Shaders.json") << R"({"shaders": [{"name": "Hidden/Blur"},
      {"name": "Transparent", "renderQueue": 3000}, {"renderQueue": 1}, {"name": "Bad", "renderQueue": "x"}]})";
  EngineConfig config;
  config.resourcesFolder = folder.string();
  Engine engine(config);
  // Starts after the engine is built and still has to hold both errors, so the list is read on the
  // first Find and not in the constructor. Reading it earlier would leave this capture empty.
  LogCapture capture;
  ASSERT_NE(Shader::Find("Hidden/Blur"), nullptr);
  // An entry without "renderQueue" gets the geometry queue.
  EXPECT_EQ(Shader::Find("Hidden/Blur")->RenderQueue(), Shader::kGeometryQueue);
  EXPECT_EQ(Shader::Find("Transparent")->RenderQueue(), 3000);
  EXPECT_EQ(Shader::Find("Bad"), nullptr);
  // The Find calls above add no lines of their own: the list is read once, and asking for an
  // unknown name logs nothing.
  EXPECT_EQ(capture.Lines().size(), 2u);  // one error per bad entry
  fs::remove_all(folder);
}

TEST(RenderDeviceResources, ABuiltInShaderListOfTheWrongShapeIsAnError) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "zarn_render_device_bad_shaders";
  fs::create_directories(folder);
  // A bare list where an object with a "shaders" member is expected. No entry is taken from it,
  // though the name in it is readable.
  std::ofstream(folder / "Shaders.json") << R"(["Hidden/Blur"])";
  EngineConfig config;
  config.resourcesFolder = folder.string();
  Engine engine(config);
  LogCapture capture;
  EXPECT_EQ(Shader::Find("Hidden/Blur"), nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "no built-in shader is known"));
  fs::remove_all(folder);
}

TEST(RenderDeviceProperties, PropertyIdsAreTheSameForEveryEngineOfTheProcess) {
  // Asked before an engine exists: the table of ids belongs to the process, so ids kept in statics
  // outlive an engine.
  const int id = Shader::PropertyToID("_GToneMappingParams");
  {
    Engine engine;
    EXPECT_EQ(Shader::PropertyToID("_GToneMappingParams"), id);
  }
  EXPECT_NE(Shader::PropertyToID("_GRenderTargetParams"), id);
  EXPECT_EQ(Shader::PropertyName(id), "_GToneMappingParams");
  EXPECT_EQ(Shader::PropertyName(-1), "");
}

// Notes its hooks, and renders another camera after its own render when asked.
class HookRecorder : public Recorder, public CameraRenderHooks {
public:
  // Not owned; null means no nested render.
  Camera* renderAfter = nullptr;
  void OnBeforeCull(Camera&) override { Note("OnBeforeCull"); }
  void OnBeforeRender(Camera& camera) override {
    Note("OnBeforeRender");
    camera.cullingMask = 1;  // what the render line shows is the state after this hook
  }
  void OnAfterRender(Camera& camera) override {
    Note("OnAfterRender");
    // Runs while this camera's own render is still going on. Another camera may render here, and
    // its line follows this camera's in the log.
    if (renderAfter) renderAfter->Render();
    // Has to be refused with an error: if it were carried out, it would call this hook again
    // without end.
    camera.Render();  // a camera cannot render inside its own render
  }
};

TEST_F(RenderDeviceTest, EnabledCamerasRenderEachFrameByDepthWithTheirHooksAroundTheRender) {
  SceneObject& main = SceneObject::Create("main");
  SceneObject& ui = SceneObject::Create("ui");
  SceneObject& off = SceneObject::Create("off");
  auto* mainCamera = main.AddComponent<Camera>();
  // The camera sits on a child object so that the log shows a path, "ui/Camera", and not just a
  // name.
  auto* uiCamera = SceneObject::Create("Camera", &ui).AddComponent<Camera>();
  off.AddComponent<Camera>()->SetEnabled(false);
  uiCamera->depth = 1;
  mainCamera->depth = 0;
  auto* hooks = main.AddComponent<HookRecorder>();
  hooks->label = "pipeline";
  // With this, main's is the only enabled camera. The ui camera renders solely because the hook
  // asks it to, which a disabled camera still does.
  uiCamera->SetEnabled(false);
  hooks->renderAfter = uiCamera;
  // Drops what was noted while the objects were being set up. The filter below then keeps only the
  // render hooks, since a Recorder can note other calls too.
  Trace().clear();
  LogCapture capture;
  Frames(1);
  std::vector<std::string> hookCalls;
  for (const std::string& entry : Trace()) {
    if (entry.find(".OnBefore") != std::string::npos || entry.find(".OnAfter") != std::string::npos)
      hookCalls.push_back(entry);
  }
  EXPECT_THAT(hookCalls, ElementsAre("pipeline.OnBeforeCull", "pipeline.OnBeforeRender", "pipeline.OnAfterRender"));
  // Mask 1 on the first line comes from OnBeforeRender, so the line is recorded after that hook.
  // The ui camera has no hooks on its object and keeps -1.
  EXPECT_THAT(Log(), ElementsAre("render camera main into screen, viewport (0, 0, 1, 1), clear skybox, background (0, "
                                 "0, 0, 1), mask 1, depth texture off",
                                 "render camera ui/Camera into screen, viewport (0, 0, 1, 1), clear skybox, background "
                                 "(0, 0, 0, 1), mask -1, depth texture off"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "asked to render while it renders"));
  Frames(1);
  EXPECT_EQ(Log().size(), 2u);  // each frame's log starts empty
  // Two renders in each of two frames. The counter runs on across frames, unlike the log, and the
  // refused renders are not counted.
  EXPECT_EQ(Device().Counters().cameraRenders, 4u);
}

// Notes only the hook before culling.
class CullNoter : public Recorder, public CameraRenderHooks {
public:
  void OnBeforeCull(Camera&) override { Note("OnBeforeCull"); }
};

TEST_F(RenderDeviceTest, EachRenderCallsTheHooksOfTheComponentsTheObjectHasThen) {
  SceneObject& object = SceneObject::Create("cam");
  auto* camera = object.AddComponent<Camera>();
  // Keeps the frames run below from rendering this camera; only the explicit calls do.
  camera->SetEnabled(false);
  // Renders once and returns the cull hooks noted during that render, without those of earlier
  // ones.
  const auto culls = [&] {
    Trace().clear();
    camera->Render();
    std::vector<std::string> calls;
    for (const std::string& entry : Trace())
      if (entry.find(".OnBeforeCull") != std::string::npos) calls.push_back(entry);
    return calls;
  };
  // A component that does not implement the hooks is passed over.
  object.AddComponent<Recorder>()->label = "plain";
  EXPECT_THAT(culls(), IsEmpty());
  auto* first = object.AddComponent<CullNoter>();
  first->label = "first";
  EXPECT_THAT(culls(), ElementsAre("first.OnBeforeCull"));

  // Replaced at its place by a component without hooks, then by one with them.
  Component::Destroy(first);
  // Lets the destruction finish, so that the next component takes the place of the removed one. A
  // list of hooks remembered from the last render would now be out of date.
  Frames(1);
  object.AddComponent<Recorder>()->label = "after";
  EXPECT_THAT(culls(), IsEmpty());
  // The last in the list is "after"; "plain" was added first and stays.
  Component::Destroy(object.GetComponents<Recorder>().back());
  Frames(1);
  object.AddComponent<CullNoter>()->label = "second";
  EXPECT_THAT(culls(), ElementsAre("second.OnBeforeCull"));
  // Being present is not enough: a disabled component's hooks are not called.
  object.GetComponent<CullNoter>()->SetEnabled(false);
  EXPECT_THAT(culls(), IsEmpty());
}

TEST_F(RenderDeviceTest, NamesFollowTheTextAskedForNotWhereItIsKept) {
  GraphicsDevice& device = Device();
  std::string text = "_GAlpha";
  const int alpha = device.Name(text);
  EXPECT_EQ(device.Name(text), alpha);
  EXPECT_EQ(device.Name(std::string("_GAlpha")), alpha);
  // Both names have seven characters, so address and length stay the same while the text changes.
  // A lookup that remembered only those two would answer with alpha's number.
  text.replace(0, text.size(), "_GOmega");  // the same storage, another name
  const int omega = device.Name(text);
  EXPECT_NE(omega, alpha);
  // The opposite case: the same address with a shorter length, "_GO", is a name of its own.
  EXPECT_NE(device.Name(std::string_view(text).substr(0, 3)), omega);
  EXPECT_EQ(device.Name("_GOmega"), omega);

  // Global keywords kept by name, from a reused buffer too.
  text = "_GFirst";
  device.SetKeyword(text, true);
  // Overwrites the buffer that held "_GFirst". The device must have kept the name itself, or the
  // check below would no longer find it.
  text = "_GOther";
  device.SetKeyword(text, false);
  EXPECT_TRUE(device.KeywordEnabled("_GFirst"));
  EXPECT_FALSE(device.KeywordEnabled("_GOther"));
  EXPECT_FALSE(device.KeywordEnabled("_GNeverSet"));
  device.SetKeyword("_GFirst", false);
  EXPECT_FALSE(device.KeywordEnabled("_GFirst"));
  // Three lines for three SetKeyword calls; looking up names and asking for a keyword's state
  // record nothing.
  EXPECT_THAT(Log(), ElementsAre("keyword _GFirst on", "keyword _GOther off", "keyword _GFirst off"));

  // A camera renamed between renders is logged under its new path.
  SceneObject& parent = SceneObject::Create("rig");
  SceneObject& object = SceneObject::Create("cam", &parent);
  auto* camera = object.AddComponent<Camera>();
  camera->SetEnabled(false);
  camera->Render();
  object.SetName("eye");
  camera->Render();
  // Renames only the parent. The camera's own object is untouched, yet its path changes, so a
  // remembered path has to notice its ancestors too.
  parent.SetName("tower");
  camera->Render();
  const auto lines = Log();
  // The three keyword lines come first, which puts the renders at 3, 4 and 5.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_THAT(lines[3], ::testing::StartsWith("render camera rig/cam into"));
  EXPECT_THAT(lines[4], ::testing::StartsWith("render camera rig/eye into"));
  EXPECT_THAT(lines[5], ::testing::StartsWith("render camera tower/eye into"));
}

// A name's number kept by its holder is the device's own number for it, and
// only the device that gave it takes it: a device made later (also one at the
// freed address of the first) or another device alive at the same time
// numbers the name in its own table.
TEST(GraphicsDeviceNameNumbers, AKeptNumberServesOnlyTheDeviceThatGaveIt) {
  // Holds no number yet; Name fills it in and may answer from it later. It outlives the first
  // device on purpose.
  GraphicsDeviceNameNumber known;
  {
    GraphicsDevice first{GraphicsCapabilities{}};
    const int id = first.Name("planarShadowMaterial0", known);
    EXPECT_EQ(id, first.Name("planarShadowMaterial0"));
    EXPECT_EQ(first.Name("planarShadowMaterial0", known), id);
  }
  // Each round destroys its device at the end, so the next one meets a number left by a dead
  // device, quite possibly at the same address.
  for (int round = 0; round < 3; ++round) {
    GraphicsDevice later{GraphicsCapabilities{}};
    const int other = later.Name("_GOther");  // takes the number the first device gave
    // If the old number were believed, this would equal other, which was just given to "_GOther".
    const int id = later.Name("planarShadowMaterial0", known);
    EXPECT_NE(id, other);
    EXPECT_EQ(later.Name("planarShadowMaterial0"), id);
  }
  GraphicsDevice a{GraphicsCapabilities{}};
  GraphicsDevice b{GraphicsCapabilities{}};
  // Uses up b's first number, so that "shared" gets different numbers in a and b and a mix-up
  // shows.
  const int inB = b.Name("_GFirstInB");
  // Going round twice passes the kept number from a to b and back to a, so each device meets one
  // the other gave.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(a.Name("shared", known), a.Name("shared"));
    EXPECT_EQ(b.Name("shared", known), b.Name("shared"));
    EXPECT_NE(b.Name("shared", known), inB);
  }

  // Keywords switched through a kept number are the keywords of that name.
  GraphicsDeviceNameNumber keyword;
  // The holder goes a, b, a. The last call must switch the keyword off in a only, so b still
  // reports it on.
  a.SetKeyword("_GKept", keyword, true);
  b.SetKeyword("_GKept", keyword, true);
  a.SetKeyword("_GKept", keyword, false);
  EXPECT_FALSE(a.KeywordEnabled("_GKept"));
  EXPECT_TRUE(b.KeywordEnabled("_GKept"));
  // An entry is turned into text by the device that recorded it, since the name is looked up in
  // that device's table.
  EXPECT_EQ(a.Describe(a.Entries().back()), "keyword _GKept off");
  EXPECT_EQ(b.Describe(b.Entries().back()), "keyword _GKept on");
}

// A frame that never ends stops recording at the cap, whatever records: the
// log keeps its first entries and says that later ones were dropped.
TEST_F(RenderDeviceTest, TheFrameLogStopsAtItsCapForEveryKindOfCall) {
  GraphicsDevice& device = Device();
  Material material(nullptr, "capped");
  const int value = Shader::PropertyToID("_Value");
  GraphicsDeviceNameNumber keyword;
  // Entries may already be there, so the first write of the loop is found at this index.
  const std::size_t before = device.FrameLogSize();
  std::size_t calls = 0;
  while (device.FrameLogSize() < GraphicsDevice::kMaxFrameLogEntries) {
    // Writes 0, 1, 2 and so on, which makes the last recorded value calls - 1.
    material.SetFloat(value, static_cast<float>(calls++));
  }
  // From here on the log is full. These calls go through material values, material keywords,
  // device keywords by text and by kept number, and global values, so a path that skipped the cap
  // would show in the size.
  material.SetFloat(value, -1);
  material.SetVector(value, {1, 2, 3, 4});
  material.EnableKeyword("_GLate");
  device.SetKeyword("_GLate", true);
  device.SetKeyword("_GLate", keyword, true);
  Shader::SetGlobalFloat(value, 1);
  EXPECT_EQ(device.FrameLogSize(), GraphicsDevice::kMaxFrameLogEntries);
  EXPECT_TRUE(device.KeywordEnabled("_GLate"));  // the state changes all the same
  EXPECT_TRUE(material.IsKeywordEnabled("_GLate"));
  EXPECT_EQ(material.GetVector(value), (Vector4{1, 2, 3, 4}));
  const std::vector<std::string> log = device.FrameLog();
  EXPECT_EQ(log[before], "material capped _Value = 0");
  // The notice is the last line, so the last recorded call is one before it.
  EXPECT_EQ(log[log.size() - 2], fmt::format("material capped _Value = {}", calls - 1));
  EXPECT_EQ(log.back(), "(later calls of this frame were not recorded)");
}

TEST_F(RenderDeviceTest, AttachedBuffersRunAtTheirPointsInOrder) {
  auto* camera = SceneObject::Create("cam").AddComponent<Camera>();
  camera->SetEnabled(false);
  Device().AddShader("Quad");
  auto material = std::make_shared<Material>(Shader::Find("Quad"), "quadMaterial");
  auto mesh = std::make_shared<Mesh>("quad");
  SceneObject& body = SceneObject::Create("body");
  auto* renderer = body.AddComponent<SkinnedMeshRenderer>();
  auto after = std::make_shared<CommandBuffer>("After");
  // Sub-mesh 1, pass 0, against sub-mesh 0, pass 2 for the mesh below: swapped arguments would
  // show in the log.
  after->DrawRenderer(renderer, material, 1, 0);
  auto before = std::make_shared<CommandBuffer>("Before");
  before->DrawMesh(mesh, material, 0, 2);
  // Left empty: a buffer without commands still gets its "run buffer" line.
  auto alpha = std::make_shared<CommandBuffer>("Alpha");
  // Attached in the reverse of the order they run in, so the log can only be right if the camera
  // event decides.
  camera->AddCommandBuffer(CameraEvent::AfterForwardAlpha, alpha);
  camera->AddCommandBuffer(CameraEvent::AfterForwardOpaque, after);
  camera->AddCommandBuffer(CameraEvent::BeforeForwardOpaque, before);
  camera->Render();
  camera->RemoveCommandBuffer(CameraEvent::AfterForwardOpaque, after);
  // A replacement shader changes the render line but not the attached buffers; only "After" is
  // missing, because it was removed.
  camera->RenderWithShader(Shader::Find("Quad"), "RenderType");
  EXPECT_THAT(Log(), ElementsAre("render camera cam into screen, viewport (0, 0, 1, 1), clear skybox, background (0, 0, "
                                 "0, 1), mask -1, depth texture off",
                                 "run buffer \"Before\" before opaque objects",
                                 "  draw quad with quadMaterial sub-mesh 0 pass 2",
                                 "run buffer \"After\" after opaque objects",
                                 "  draw renderer body with quadMaterial sub-mesh 1 pass 0",
                                 "run buffer \"Alpha\" after transparent objects",
                                 "render camera cam into screen, viewport (0, 0, 1, 1), clear skybox, background (0, 0, "
                                 "0, 1), mask -1, depth texture off, replacement Quad tag \"RenderType\"",
                                 "run buffer \"Before\" before opaque objects",
                                 "  draw quad with quadMaterial sub-mesh 0 pass 2",
                                 "run buffer \"Alpha\" after transparent objects"));
  // Two draws in the first render and one in the second.
  EXPECT_EQ(Device().Counters().draws, 3u);
}

TEST_F(RenderDeviceTest, CopyFromTakesTheSettingsAndThePoseButNotTheBuffers) {
  SceneObject& mainObject = SceneObject::Create("main");
  mainObject.GetTransform().SetPosition({1, 2, 3});
  auto* main = mainObject.AddComponent<Camera>();
  main->fieldOfView = 30;
  main->rect = {0, 0.1f, 1, 0.8f};
  // The copy points to the same target; no second texture is made.
  main->targetTexture = std::make_shared<RenderTexture>(RenderTextureDescriptor{8, 8}, "t");
  main->AddCommandBuffer(CameraEvent::AfterForwardAlpha, std::make_shared<CommandBuffer>("b"));
  auto* aux = SceneObject::Create("aux").AddComponent<Camera>();
  // The pose belongs to the scene object, so this also moves aux's object to (1, 2, 3).
  aux->CopyFrom(*main);
  EXPECT_EQ(aux->fieldOfView, 30);
  EXPECT_EQ(aux->rect, main->rect);
  EXPECT_EQ(aux->targetTexture, main->targetTexture);
  EXPECT_EQ(aux->GetTransform().Position(), (Vector3{1, 2, 3}));
  EXPECT_THAT(aux->CommandBuffers(CameraEvent::AfterForwardAlpha), IsEmpty());
}

TEST_F(RenderDeviceTest, MaterialsKeepTheirValuesByIdAndTheLogShowsEachChange) {
  Device().AddShader("Hidden/Compose");
  // Without a name of its own the material is logged under its shader's name.
  Material material(Shader::Find("Hidden/Compose"));
  const int tint = Shader::PropertyToID("_TintColor");
  const int main = Shader::PropertyToID("_MainTex");
  const int exposure = Shader::PropertyToID("_GFinalExposure");
  material.SetColor(tint, {0.5f, 0.25f, 1, 0.75f});
  material.SetTexture(main, Texture::Black());
  material.SetFloat(exposure, 2);
  material.EnableKeyword("_GApplyBloom");
  // Changes nothing but is logged again, as is switching off a keyword that was never on: the log
  // shows calls, not differences.
  material.EnableKeyword("_GApplyBloom");
  material.DisableKeyword("_GFinalLerpColor");
  EXPECT_EQ(material.GetVector(tint), (Vector4{0.5f, 0.25f, 1, 0.75f}));
  EXPECT_EQ(material.GetTexture(main), Texture::Black());
  EXPECT_EQ(material.GetFloat(exposure), 2);
  EXPECT_EQ(material.GetVector(Shader::PropertyToID("_ClearColor")), Vector4{});  // never set
  // The id holds a colour; asking for it as a texture gives null and not an error.
  EXPECT_EQ(material.GetTexture(tint), nullptr);
  EXPECT_TRUE(material.IsKeywordEnabled("_GApplyBloom"));
  material.DisableKeyword("_GApplyBloom");
  EXPECT_FALSE(material.IsKeywordEnabled("_GApplyBloom"));
  EXPECT_THAT(Log(), ElementsAre("material Hidden/Compose _TintColor = (0.5, 0.25, 1, 0.75)",
                                 "material Hidden/Compose _MainTex = black", "material Hidden/Compose _GFinalExposure = 2",
                                 "material Hidden/Compose keyword _GApplyBloom on",
                                 "material Hidden/Compose keyword _GApplyBloom on",
                                 "material Hidden/Compose keyword _GFinalLerpColor off",
                                 "material Hidden/Compose keyword _GApplyBloom off"));
}

TEST_F(RenderDeviceTest, AMaterialsValueIsTheLastOneWrittenWhateverTheOrderOfWrites) {
  Material material(nullptr, "m");
  const int ids[] = {Shader::PropertyToID("_A"), Shader::PropertyToID("_B"), Shader::PropertyToID("_C"),
                     Shader::PropertyToID("_D")};
  // Rounds of writes by index into ids: the same order again, another order,
  // a part of it, repeats, and values never written before.
  const std::vector<std::vector<int>> rounds = {
      {0, 1, 2}, {0, 1, 2}, {2, 1, 0}, {1, 1, 3}, {0, 2}, {3, 2, 1, 0}, {0, 1, 2, 3}, {2}, {2, 3},
  };
  // Zero is also what a value never written reads as, so ids[3] is checked correctly before its
  // first write in the fourth round.
  float expected[4] = {};
  float value = 0;
  for (const auto& round : rounds) {
    for (const int i : round) {
      value += 1;
      // Odd indices are written as floats and even ones as vectors. GetFloat gives a vector's
      // first component, so one expected number serves both.
      if (i % 2) material.SetFloat(ids[i], value);
      else material.SetVector(ids[i], {value, 0, 0, 0});
      expected[i] = value;
    }
    // Checks all four, so a write that landed on another id is caught in the same round. The
    // fourth round writes 10, 11 and 12: ids[1] must read 11, ids[3] 12, and ids[0] still 9.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(material.GetFloat(ids[i]), expected[i]) << "after " << value;
  }
  // After 25 writes the copy must read 19, 20, 24 and 25.
  const auto copy = Material::CopyOf(material);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy->GetFloat(ids[i]), expected[i]);
}

TEST_F(RenderDeviceTest, FogAndQualitySettingsAreKeptAndLogged) {
  FogSettings fog;
  fog.enabled = true;
  fog.color = {0.25f, 0.5f, 1, 0.5f};
  fog.mode = FogMode::Linear;
  fog.startDistance = 10;
  fog.endDistance = 80;
  RenderSettings::SetFog(fog);
  QualitySettings::SetShadows(ShadowQuality::HardOnly);
  QualitySettings::SetMasterTextureLimit(1);
  EXPECT_TRUE(RenderSettings::Fog().enabled);
  EXPECT_EQ(QualitySettings::Shadows(), ShadowQuality::HardOnly);
  EXPECT_EQ(QualitySettings::MasterTextureLimit(), 1);
  // Linear fog is logged with its start and end distances.
  EXPECT_THAT(Log(), ElementsAre("fog on, colour (0.25, 0.5, 1, 0.5), linear from 10 to 80", "quality shadows HardOnly",
                                 "quality texture limit 1"));
}

TEST_F(RenderDeviceTest, MeshesRefuseTrianglesOutsideTheirVertices) {
  Mesh mesh("blob");
  const Vector3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
  // Comes before the triangles, whose indices are checked against the vertices present: three of
  // them allow 0 to 2.
  mesh.SetVertices(corners);
  const int good[] = {0, 1, 2};
  const int outside[] = {0, 1, 3};
  const int partial[] = {0, 1};
  mesh.SetTriangles(good);
  LogCapture capture;
  // Index 3 is one past the last vertex. The next call gives two indices, which is no whole
  // triangle. A refused call logs one line and keeps the old triangles.
  mesh.SetTriangles(outside);
  mesh.SetTriangles(partial);
  mesh.SetTriangles(good, 1);  // one sub-mesh only
  EXPECT_THAT(mesh.Triangles(), ElementsAre(0, 1, 2));
  EXPECT_THAT(mesh.Triangles(1), IsEmpty());  // no such sub-mesh
  EXPECT_THAT(mesh.Triangles(-1), IsEmpty());
  // One line for each refused SetTriangles; reading a sub-mesh that does not exist gives an empty
  // list without a message.
  EXPECT_EQ(capture.Lines().size(), 3u);
  // Clearing leaves one empty sub-mesh.
  mesh.SetSubMeshCount(3);
  mesh.Clear();
  EXPECT_EQ(mesh.SubMeshCount(), 1);
  EXPECT_THAT(mesh.Triangles(), IsEmpty());
  EXPECT_THAT(mesh.Vertices(), IsEmpty());
}

}  // namespace
