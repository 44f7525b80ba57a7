#include "shell/composition.h"

#include <gmock/gmock.h>

#include <memory>

#include "foundation/log/log.h"
#include "foundation/object/ref.h"
#include "quellix/platform/android/services/device.h"
#include "resources/service/res_service.h"
#include "shell/config/device_config.h"
#include "shell/lua/lua_engine.h"
#include "support/engine_host.h"
#include "support/jvm.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;

/// The subsystems as the game composes them, over the host's Java side: what each hook gives comes from where the
/// game takes it, not from a value that the test sets.
class Composition : public testing::Test {
protected:
    Composition() {
        composeSubsystems();
        host.configure(directory.path());
    }

    EngineHost host;
    TempDirectory directory;
};

TEST_F(Composition, TheDeviceEntryOfTheConfigurationIsTheDevicesOwnSystem) {
    const std::string system = CCDevice::getDeviceSystemInfo();
    ASSERT_FALSE(system.empty());
    const std::unique_ptr<myCCLuaEngine> engine(myCCLuaEngine::defaultEngine());
    ASSERT_EQ(engine->executeString(("DeviceInfo = {['" + system + "'] = {ResMem = 99}}").c_str()), 0);
    EXPECT_EQ(CCDeviceConfig::sharedDeviceConfig()->GetSystemInfo(), system);
    EXPECT_EQ(CCDeviceConfig::sharedDeviceConfig()->GetResUpdateMem(), 99);
}

TEST_F(Composition, TheErrorLogNamesTheDevice) {
    const std::string id = CCDevice::getDeviceId();
    ASSERT_FALSE(id.empty());
    const Ref<myResService> service = makeRef<myResService>(1);
    service->Start();  // takes the device's id
    LogConfig::g_http_log = 1;
    myResService::GetErrorLog();
    myResService::LogError("a file went missing");
    EXPECT_THAT(myResService::GetErrorLog(), HasSubstr(" " + id + " a file went missing"));
    LogConfig::g_http_log = 0;
    service->Stop();
}

TEST_F(Composition, AMessageBoxIsTheJavaSidesDialog) {
    EXPECT_THAT(jvmOutputOf([] { CCMessageBox("the disk is nearly full", "Storage"); }),
                HasSubstr("Storage: the disk is nearly full"));
}

}  // namespace
}  // namespace quellix
