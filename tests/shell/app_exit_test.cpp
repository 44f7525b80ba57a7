#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "effects/model3d/mesh.h"
#include "effects/model3d/skeleton.h"
#include "effects/particles/particle_data_manager.h"
#include "extensions/controls/check_button.h"
#include "extensions/controls/layout/control_factory.h"
#include "extensions/properties/control_property_manager.h"
#include "quellix/actions/action_manager.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/platform/application.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "quellix/sprites/sprite.h"
#include "quellix/sprites/texture_decoder.h"
#include "resources/service/res_service.h"
#include "shell/app_delegate.h"
#include "shell/composition.h"
#include "support/engine_host.h"
#include "support/log_capture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

/// The game's own application, launched and ended by the Java side through the entry points.
class AppExit : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.gl());
        composeSubsystems();
        host.configure(directory.path());
    }

    LogCapture log;
    TempDirectory directory;
    EngineHost host;
};

/// How many blocks the pools of the three UI managers hold: one while a manager lives.
std::string liveManagers() {
    return std::to_string(CCControlRadioButtonManager::g_CCControlRadioButtonManager_mem_pool.slots().blockCount()) +
           std::to_string(CCControlFactoryManager::g_CCControlFactoryManager_mem_pool.slots().blockCount()) +
           std::to_string(ControlPropertyManager::g_ControlPropertyManager_mem_pool.slots().blockCount());
}

/// How many threads of the process bear this thread's name: those that the library starts inherit it, while the
/// Java VM names its own.
size_t threadsNamedLikeThisOne() {
    const auto nameOf = [](const std::filesystem::path& comm) {
        std::ifstream file(comm);
        std::string name;
        std::getline(file, name);
        return name;
    };
    const std::string mine = nameOf("/proc/thread-self/comm");
    size_t count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (nameOf(task.path() / "comm") == mine) ++count;
    }
    return count;
}

/// Notes, when it goes, which of the director's services are still there.
class Witness : public myCCNode {
public:
    explicit Witness(std::string& seen) : m_seen(seen) {}
    ~Witness() override {
        m_seen = std::string("sprites ") + (myCCResCspriteManager::existingManager() ? "on" : "off") + ", skeletons " +
                 (CCSkeleton3DManager::existingManager() ? "on" : "off") + ", meshes " +
                 (CCMeshManager::existingManager() ? "on" : "off") + ", particle data " +
                 (myCCParticleDataManager::HasParticleDataMgr() ? "on" : "off");
    }

private:
    std::string& m_seen;
};

// One test, since a process plays one game: no director is made again after the end.
TEST_F(AppExit, TheEndOfTheGameReleasesTheServicesInTheirOrderAndTheUiManagersForAFreshStart) {
    host.init();
    host.frame();
    ASSERT_NE(dynamic_cast<myAppDelegate*>(CCApplication::sharedApplication()), nullptr);
    myCCDirector* director = myCCDirector::sharedDirector();
    std::vector<CCObject*> system;
    for (const auto& [target, priority] : director->getScheduler()->updateTargets()) {
        if (priority == myCCScheduler::kPrioritySystem) system.push_back(target);
    }
    EXPECT_THAT(system, testing::ElementsAre(director->getActionManager(), myResService::sharedResService(),
                                             myTexDecoder::sharedTexDecoder(), myCCResCspriteManager::existingManager(),
                                             CCSkeleton3DManager::existingManager(), CCMeshManager::existingManager(),
                                             myCCParticleDataManager::SharedParticleDataMgr()));
    CCControlFactoryManager::shareCCControlFactoryMgr()->RemoveFactory(kGUIButton);
    ControlPropertyManager::sharePropManger();
    CCControlRadioButtonManager::sharedRadioManager();
    ASSERT_EQ(liveManagers(), "111");
    std::string seen;
    director->setNotificationNode(Ref<Witness>::adopt(new Witness(seen)));

    // The back key ends the game; the director goes with the next frame, and the application's release with it.
    // The notification node goes after the managers and before the particle data.
    EXPECT_TRUE(host.keyDown(4));
    host.frame();
    ASSERT_FALSE(myCCDirector::hasSharedDirector());
    const size_t threadsAtTheEnd = threadsNamedLikeThisOne();
    EXPECT_EQ(seen, "sprites off, skeletons off, meshes off, particle data on");
    EXPECT_FALSE(myCCParticleDataManager::HasParticleDataMgr());
    EXPECT_EQ(liveManagers(), "000");
    CCControlFactoryManager* factories = CCControlFactoryManager::shareCCControlFactoryMgr();
    EXPECT_NE(factories->getFactory(kGUIButton), nullptr);
    EXPECT_EQ(factories->getRegisterTypeArray().size(), 13u);
    CCControlFactoryManager::purgeCCControlFactoryMgr();

    // After the end every entry does nothing: none makes a director again, with its threads.
    JNIEnv* env = host.env();
    jclass activity = env->FindClass("com/vornix/talvera/kemlo/TalveraMainActivity");
    jclass picker = env->FindClass("org/quellix/lib/ImagePickerHelper");
    ASSERT_TRUE(activity && picker);
    jstring shot = env->NewStringUTF("/shot.png");
    EXPECT_FALSE(env->CallStaticBooleanMethod(
        activity, env->GetStaticMethodID(activity, "nativeScreenShot", "(Ljava/lang/String;IIII)Z"), shot, 0, 0, 8, 8));
    jstring picked = env->NewStringUTF(directory.path().c_str());
    env->CallStaticVoidMethod(picker, env->GetStaticMethodID(picker, "nativeOnPickFinish", "(ZLjava/lang/String;)V"),
                              JNI_TRUE, picked);
    host.frame();
    host.pause();
    host.resume();
    // Nor does a late caller of the director itself: it gets none.
    EXPECT_EQ(myCCDirector::sharedDirector(), nullptr);
    EXPECT_FALSE(myCCDirector::hasSharedDirector());
    EXPECT_EQ(threadsNamedLikeThisOne(), threadsAtTheEnd);
    for (jobject local : {static_cast<jobject>(shot), static_cast<jobject>(picked), static_cast<jobject>(activity),
                          static_cast<jobject>(picker)}) {
        env->DeleteLocalRef(local);
    }
}

}  // namespace
}  // namespace quellix
