/*
 * Exercises the lifetime of script handler entries and of the engine that the shared manager owns,
 * by having a test engine write its events into a journal in the fixture. Entries start out in the
 * autorelease pool, so popping the pool ends a frame and lets go of the ones nobody else holds.
 * The engine keeps a bare pointer to the journal, so TearDown purges the manager while the
 * fixture's members still exist.
 */
#include "quellix/script/script_engine.h"

#include <gmock/gmock.h>

#include <vector>

#include "foundation/object/autorelease_pool.h"
#include "quellix/script/handler_entry.h"
#include "support/recording_script_engine.h"

namespace quellix {
namespace {

/// An engine that writes down what it was asked to forget, and when it died.
class RecordingEngine : public RecordingScriptEngine {
public:
    explicit RecordingEngine(std::vector<std::string>* journal) : m_journal(journal) {}
    // Asking scriptEngine() from the destructor shows whether the manager had already let go of
    // this engine; the tests expect plain "destroyed".
    ~RecordingEngine() override { m_journal->push_back(scriptEngine() ? "destroyed while installed" : "destroyed"); }

    void removeScriptHandler(int handler) override { m_journal->push_back("removed " + std::to_string(handler)); }
    int gcStepData() const { return m_nGcStepData; }

private:
    std::vector<std::string>* m_journal;
};

class ScriptEngine : public testing::Test {
protected:
    void install() {
        myCCScriptEngineManager::sharedManager()->setScriptEngine(std::make_unique<RecordingEngine>(&journal));
    }
    void endFrame() { CCPoolManager::sharedPoolManager()->pop(); }
    void TearDown() override {
        // The pool goes first, so entries that die here can still give their functions back to an
        // installed engine.
        endFrame();
        myCCScriptEngineManager::purgeSharedManager();
    }

    std::vector<std::string> journal;
};

TEST_F(ScriptEngine, EntriesOfEveryKindShareOneCounter) {
    // Later ids are compared with this one, so the test does not depend on how many entries were
    // made before it.
    const int first = CCTouchScriptHandlerEntry::create(0, true, -5, false)->getEntryId();
    EXPECT_EQ(CCScriptHandlerEntry::create(0)->getEntryId(), first + 1);
    auto* touch = CCTouchScriptHandlerEntry::create(0, false, 7, true);
    EXPECT_EQ(touch->getEntryId(), first + 2);
    EXPECT_FALSE(touch->isMultiTouches());
    EXPECT_EQ(touch->getPriority(), 7);
    EXPECT_TRUE(touch->getSwallowsTouches());
}

TEST_F(ScriptEngine, AnEntryGivesItsFunctionBackWhenItDies) {
    install();
    Ref<CCTouchScriptHandlerEntry> held(CCTouchScriptHandlerEntry::create(41, false, 0, true));
    // The pool alone holds 42 and 0. Both die at endFrame(), but handler 0 means no function and
    // leaves no line in the journal, while 41 lives on through its Ref.
    CCScriptHandlerEntry::create(42);
    CCScriptHandlerEntry::create(0);
    endFrame();
    EXPECT_THAT(journal, testing::ElementsAre("removed 42"));

    held = nullptr;
    EXPECT_THAT(journal, testing::ElementsAre("removed 42", "removed 41"));
}

TEST_F(ScriptEngine, WithoutAnEngineAnEntryDiesQuietly) {
    CCScriptHandlerEntry::create(42);
    endFrame();
    EXPECT_EQ(scriptEngine(), nullptr);
}

TEST_F(ScriptEngine, TheEngineIsDestroyedBeforeItsSuccessorIsInstalled) {
    install();
    install();
    EXPECT_THAT(journal, testing::ElementsAre("destroyed"));
    myCCScriptEngineManager::sharedManager()->removeScriptEngine();
    EXPECT_THAT(journal, testing::ElementsAre("destroyed", "destroyed"));
    EXPECT_EQ(scriptEngine(), nullptr);

    install();
    auto* engine = static_cast<RecordingEngine*>(scriptEngine());
    engine->SetGcStepData(200);
    EXPECT_EQ(engine->gcStepData(), 200);
    myCCScriptEngineManager::purgeSharedManager();
    EXPECT_THAT(journal, testing::ElementsAre("destroyed", "destroyed", "destroyed"));
    EXPECT_EQ(myCCScriptEngineManager::sharedManager()->getScriptEngine(), nullptr);
}

}  // namespace
}  // namespace quellix
