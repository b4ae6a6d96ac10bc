#include "AllBindingsTest.h"

#include <string>

namespace {

using AllBindings = zarn::test::AllBindingsTest;

}  // namespace

// One global of each module's surface, so that a module dropped from the
// registration shows here rather than as a nil in some script.
TEST_F(AllBindings, EveryModuleIsBoundAndBindingAgainChangesNothing) {
  Run(R"(
    kept = ZarnDaemon.Daemon
    function present()
      return ZarnEngine.SceneObject ~= nil and ZarnNotification.Events ~= nil        -- shell
         and ZarnAux.GlobalConstants ~= nil and BinLoader ~= nil                      -- config
         and ZarnGamePlay.StaticConfigManager ~= nil and DescriptionFormatter ~= nil  -- records
         and ZarnRender.PellumarRenderMasterControlAgent ~= nil and ParticleScaler ~= nil  -- render
         and PellumarChannel.ChannelManager ~= nil and ZarnAux.DeviceStatusMonitor ~= nil  -- channel
         and ZarnDaemon.Daemon ~= nil and ZarnRender.CameraType ~= nil                -- start-up
    end
    before = present()
  )");
  ZarnDaemon::RegisterAllBindings(L);
  Run("after = present() and ZarnDaemon.Daemon == kept");
  EXPECT_TRUE(Global<bool>("before"));
  EXPECT_TRUE(Global<bool>("after"));
}
