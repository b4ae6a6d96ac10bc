// Tag names and render layer numbers for the scripts, read-only.
#include "shell/bindings/BindingAreas.h"

#include "platform/script/Class.h"
#include "platform/script/Enum.h"
#include "shell/Tags.h"

namespace ShellBindings {

using ZarnAux::LayersID;
using ZarnAux::Tags;

void RegisterTags(lua_State* L) {
  // The class object is kept in a named local because the macro below issues a separate statement
  // on it for each tag, instead of one long chain.
  zarn::script::Class<Tags> tags(L, "ZarnAux", "Tags");
  // Each constant's value is its own name.
#define ZARN_TAG(name) tags.StaticField(#name, &Tags::name)
  // ZARN_TAG(Boss) expands to tags.StaticField("Boss", &Tags::Boss). Script name and C++ member
  // come from one token, so they cannot differ, and a name that Tags lacks fails to compile. A tag
  // newly added to Tags stays unseen by scripts until it is listed here.
  ZARN_TAG(Boss);
  ZARN_TAG(Player);
  ZARN_TAG(Hostage);
  ZARN_TAG(Alliance);
  ZARN_TAG(Enemy);
  ZARN_TAG(Summon);
  ZARN_TAG(Npc);
  ZARN_TAG(FrontRow);
  ZARN_TAG(MiddleRow);
  ZARN_TAG(MiddleRowA);
  ZARN_TAG(MiddleRowB);
  ZARN_TAG(BackRow);
  ZARN_TAG(Input);
  ZARN_TAG(RTPointLight);
  ZARN_TAG(RTDirLight);
  ZARN_TAG(RTSpotLight);
  ZARN_TAG(Decal);
  ZARN_TAG(ReflectionProbe);
  ZARN_TAG(SceneRenderingController);
  ZARN_TAG(TeamLight);
  ZARN_TAG(DynamicRTDirLight);
  ZARN_TAG(StaticRTDirLight);
#undef ZARN_TAG

// ZARN_LAYER(Water) yields "Water" paired with the number of LayersID::Water. As the number comes
// from the enum, the order of the list below does not affect it, and renumbering a layer needs no
// edit here.
#define ZARN_LAYER(name) {#name, static_cast<int>(LayersID::name)}
  zarn::script::Enum(L, "ZarnAux", "LayersID",
                     {ZARN_LAYER(Default),          ZARN_LAYER(TransparentFX),    ZARN_LAYER(IgnoreRaycast),
                      ZARN_LAYER(Water),            ZARN_LAYER(UI),               ZARN_LAYER(WidgetUI),
                      ZARN_LAYER(SceneEditor),      ZARN_LAYER(Blocks),           ZARN_LAYER(Terrain),
                      ZARN_LAYER(Units),            ZARN_LAYER(ParticleFX),       ZARN_LAYER(ParticleFXLF),
                      ZARN_LAYER(AuxCamera1),       ZARN_LAYER(AuxCamera2),       ZARN_LAYER(Default1),
                      ZARN_LAYER(TransparentFX1),   ZARN_LAYER(Default2),         ZARN_LAYER(TransparentFX2),
                      ZARN_LAYER(Decal),            ZARN_LAYER(IBLProxy),         ZARN_LAYER(OSD),
                      ZARN_LAYER(ReflectionProxy),  ZARN_LAYER(LightSourceProxy), ZARN_LAYER(ObjectPoolLayer),
                      ZARN_LAYER(LightmapBakingAux)});
#undef ZARN_LAYER
}

}  // namespace ShellBindings
