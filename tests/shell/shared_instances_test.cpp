// The managers whose construction makes them the shared instance, as the director's services use them.

#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "effects/model3d/mesh.h"
#include "effects/model3d/skeleton.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "quellix/sprites/texture_decoder.h"
#include "support/log_capture.h"

namespace quellix {
namespace {

using testing::HasSubstr;

// One row of the table: the message expected in the log, and the ways to get, construct and purge
// one manager. The types are reduced to CCObject so that a single loop can run them all.
struct SelfRegistering {
    const char* assertion;
    std::function<CCObject*()> shared;
    std::function<Ref<CCObject>()> construct;
    std::function<void()> purge;
};

template <class Manager>
SelfRegistering row(const char* assertion, Manager* (*shared)(), void (*purge)()) {
    // The typed getter fits because a Manager pointer converts to its base. The lambda goes past
    // the getter and constructs a new object, whose constructor takes the shared place.
    return {assertion, shared, [] { return Ref<CCObject>(makeRef<Manager>()); }, purge};
}

TEST(SharedInstances, ASecondConstructionIsLoggedAndTakesThePlaceOfTheFirstWhichIsGivenUp) {
    const SelfRegistering rows[] = {
        row<myCCResCspriteManager>("(g_sharedResCspriteManger == NULL) CCResCspriteManager:Attempted to allocate a "
                                   "second instance of a singleton.",
                                   &myCCResCspriteManager::mysharedCCResCspriteManger,
                                   &myCCResCspriteManager::purgeSharedManager),
        row<CCSkeleton3DManager>("(g_sharedSkeletonManger == NULL) Skeleton3DManager:Attempted to allocate a second "
                                 "instance of a singleton.",
                                 &CCSkeleton3DManager::sharedCCSkeletonManger,
                                 &CCSkeleton3DManager::purgeSharedManager),
        row<CCMeshManager>("(g_sharedMeshManger == NULL) MeshManager:Attempted to allocate a second instance of a "
                           "singleton.",
                           &CCMeshManager::sharedCCMeshManger, &CCMeshManager::purgeSharedManager),
        row<myTexDecoder>(
            "(g_sharedTexDecoder == 0) TexDecoder:Attempted to allocate a second instance of a singleton.",
            &myTexDecoder::sharedTexDecoder, &myTexDecoder::purgeSharedTexDecoder),
    };
    for (const SelfRegistering& manager : rows) {
        LogCapture log;
        // The test's own reference keeps the first alive after the second has replaced it, so its
        // count can still be read.
        const Ref<CCObject> first = manager.shared();
        ASSERT_NE(first, nullptr) << manager.assertion;
        EXPECT_EQ(manager.shared(), first.get()) << manager.assertion;
        EXPECT_THAT(log.take(), testing::Not(HasSubstr("second instance"))) << manager.assertion;
        {
            const Ref<CCObject> second = manager.construct();
            EXPECT_THAT(log.take(), HasSubstr(manager.assertion));
            EXPECT_EQ(manager.shared(), second.get()) << manager.assertion;
            // The first is given up rather than lost: only the test holds it now.
            EXPECT_EQ(first->retainCount(), 1u) << manager.assertion;
        }
        // The second was its maker's: gone with it, it leaves no shared one behind, and the next use makes one.
        CCObject* next = manager.shared();
        ASSERT_NE(next, nullptr) << manager.assertion;
        // The pointer in next holds no reference of its own, so it is not used from here on.
        manager.purge();
        // Purging again with nothing left to purge has to do no harm.
        manager.purge();
        // The earlier message was taken out of the log with the second construction. Another one
        // here would mean that the shared pointer was not cleared when the second went.
        EXPECT_THAT(log.take(), testing::Not(HasSubstr("second instance"))) << manager.assertion;
    }
}

}  // namespace
}  // namespace quellix
