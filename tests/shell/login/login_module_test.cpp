/*
 * Drives the login module against loopback ticket servers, from opening a sign-in to the state it
 * leaves behind. A sign-in goes out as a request on the resource service's HTTP workers, and its
 * answer arrives while frames run, so the tests wait on a condition after each request. A granted
 * answer fills the global `LoginHelp` table and the last-login cookie; a failed one goes to the
 * error log. Much of the rest concerns lifetime: a freed module stays in the autorelease pool
 * until that is popped, and its end decides whether the workers stop and when its listener is
 * freed.
 */
#include "shell/login/login_module.h"

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include "foundation/object/autorelease_pool.h"
#include "foundation/object/ref.h"
#include "http_fixture.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "resources/service/res_service.h"
#include "resources/update/loading_manager.h"
#include "shell/config/lua_config.h"
#include "support/loopback_http_server.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;
using testing::Not;

// A distinctive text, so that searching the log and the cookie file for it cannot match anything
// else by chance.
constexpr const char* kTicket = "T1CKET-5ecret";

/// What the login server grants every request, unless a test answers otherwise.
std::string grant() {
    return reply("200 OK", std::string(R"({"status":1,"plat_user_name":"ann","ticket":")") + kTicket +
                               R"(","time":"1700000000","cm":"c","ext1":"e1","default_server":"7"})");
}

/// Counts what the login module tells the application.
struct RecordingLoginListener final : ILoginListner {
    // The counters are held by reference and belong to the test, so they can still be read after
    // the listener has deleted itself.
    explicit RecordingLoginListener(int& finished, int& freed, std::function<void()> then = {})
        : finished(finished), freed(freed), then(std::move(then)) {}
    void LoginFinish() override {
        ++finished;
        // Calling an empty std::function throws, and `then` is empty unless a test passes an
        // action.
        if (then) then();
    }
    // The listener deletes itself here, so it has to be created with new and must not be touched
    // after this call.
    void Free() override {
        ++freed;
        delete this;
    }
    int& finished;
    int& freed;
    std::function<void()> then;
};

/// The channel's configuration, read once per process, and per test a fresh script state whose `MobileTable`
/// points at the test's login server, with the cookies in a temporary directory.
class LoginTest : public LuaTest {
protected:
    // The platform table has to be in place before Instance() reads it. The mobile table comes
    // from the member `server`, which is constructed before this body runs, so its address is
    // already known. Stopping the workers gives each test a start at which IsHttpRunning() is
    // false.
    LoginTest() {
        run("PlatformTable = { common = { ditch_name = 'qxchan', ticket_url_root = 'ticket', "
            "android_sdk_version = 'sdk21', login_mode = 1 } }");
        myCCLuaConfig::Instance();
        run("MobileTable = { plat_url = '" + server.url() + "', login_mode = 0 }");
        engine->SetCookiePath(cookies.path().c_str());
        service()->StopHttpThread();
        myResService::GetErrorLog();
    }
    ~LoginTest() override {
        // Free() leaves the module in the pool, and the pop lets it go. The workers are stopped
        // last, while `server` and `cookies` still exist, since members are destroyed after this
        // body.
        myCCLoginMudule::Free();
        CCPoolManager::sharedPoolManager()->pop();
        service()->StopHttpThread();
    }

    // The director is asked for first, for its creation alone, so that it exists before the
    // service is used.
    static myResService* service() {
        myCCDirector::sharedDirector();
        return myResService::sharedResService();
    }
    /// Writes the last login into the cookie file, as an earlier run left it.
    void storeLastLogin(const std::string& account, const std::string& ticket, const std::string& time) {
        // The values are pasted between single quotes, so they may hold neither a quote nor a
        // backslash. Clearing the table after the write leaves the login in the file alone, and
        // whatever reads it later has to load it from there.
        run("Cookies.Common = { login_data = { value = { last_account = '" + account + "', last_ticket = '" + ticket +
            "', last_time = '" + time + "' } } }");
        engine->WriteAllCookie(nullptr);
        run("Cookies.Common = nil");
    }
    // Gives the value as text, so nil comes back as "nil" and can be told from an empty string.
    // The text is copied before the pop, after which Lua may collect it.
    std::string lua(const std::string& expression) {
        run("__result = tostring(" + expression + ")");
        lua_getglobal(L, "__result");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    std::string lastLogin(const char* key) { return lua("Cookies.Common.login_data.value." + std::string(key)); }
    // Waits for `LoginHelp` to exist. A table left from an earlier sign-in would satisfy it at
    // once.
    bool signedIn() {
        return runFramesUntil([this] { return lua("LoginHelp") != "nil"; });
    }

    SteadyReplyServer server{grant()};
    TempDirectory cookies;
};

TEST_F(LoginTest, PlainNameSignInSendsTheExactQueryAndHandsOnTheTicket) {
    myPlatFormAdapter::sharedInstance()->OpenLogin(0, "ann&os_type=ios#x%");
    ASSERT_TRUE(service()->IsHttpRunning());
    ASSERT_TRUE(signedIn());

    // The name stays one value: the requester leaves "%" as it is, so the server decodes what was typed.
    ASSERT_EQ(server.requestLines().size(), 1u);
    EXPECT_EQ(server.requestLines()[0],
              "GET /ticket/qxchan.php?ditch_name=qxchan&client_uid=&sdk_version=sdk21&os_type=android"
              "&plat_user_name=ann%26os_type%3Dios%23x%25 HTTP/1.1");

    // The typed name does not come back: input_name is "ann", from the answer's plat_user_name.
    // ext2, which the answer lacks, reads as empty, while the two reconnect marks are not set at
    // all.
    EXPECT_EQ(lua("LoginHelp.input_name"), "ann");
    EXPECT_EQ(lua("LoginHelp.plat_user_name"), "ann");
    EXPECT_EQ(lua("LoginHelp.ticket"), kTicket);
    EXPECT_EQ(lua("LoginHelp.time"), "1700000000");
    EXPECT_EQ(lua("LoginHelp.ext1") + "|" + lua("LoginHelp.ext2") + "|" + lua("LoginHelp.default_server"), "e1||7");
    EXPECT_EQ(lua("LoginHelp.connected_platfrom_sus") + lua("LoginHelp.ignore_select_server"), "nilnil");
    EXPECT_TRUE(myCCLoginMudule::isLoginFinish());

    // The ticket reaches the cookies, whose file is enciphered, and no line of the log.
    EXPECT_EQ(lastLogin("last_account") + " " + lastLogin("last_ticket") + " " + lastLogin("last_time"),
              std::string("ann ") + kTicket + " 1700000000");
    const auto file = cookies.read("cookies/Common.cfg");
    ASSERT_TRUE(file.has_value());
    EXPECT_THAT(*file, Not(HasSubstr(kTicket)));
    EXPECT_THAT(log.take(), Not(HasSubstr(kTicket)));
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cookies.path())) {
        if (entry.is_regular_file()) written.push_back(entry.path().filename());
    }
    // The encrypted cookie file is the only file written, so no second copy of the ticket lies
    // beside it.
    EXPECT_EQ(written, std::vector<std::string>{"Common.cfg"});
}

TEST_F(LoginTest, SdkSignInSendsAtMostSixOfItsEntriesInKeyOrder) {
    myPlatFormAdapter* bridge = myPlatFormAdapter::sharedInstance();
    // Both modes open the SDK's sign-in instead of sending a name, so no worker starts until
    // LoginCallBack delivers the SDK's entries.
    for (const int mode : {-1, 3}) {
        run("PlatformAdapter:OpenLogin(" + std::to_string(mode) + ", 'ignored')");
        EXPECT_TRUE(bridge->IsLoginOpen()) << mode;
    }
    EXPECT_FALSE(service()->IsHttpRunning());

    SdkParameters sdk;
    // Eight keys go in out of order; a to f are sent and g and h are dropped. As "a" is written
    // unescaped, its "x&y=z" turns into two parameters in the query.
    for (const char* key : {"h", "b", "g", "a", "c", "f", "e", "d"}) sdk[key] = std::string("v") + key;
    sdk["a"] = "x&y=z";  // the SDK's own values go as written
    bridge->LoginCallBack(1, "", "", "", sdk);
    ASSERT_TRUE(signedIn());

    ASSERT_EQ(server.requestLines().size(), 1u);
    EXPECT_EQ(server.requestLines()[0],
              "GET /ticket/qxchan.php?ditch_name=qxchan&client_uid=&sdk_version=sdk21&os_type=android"
              "&a=x&y=z&b=vb&c=vc&d=vd&e=ve&f=vf HTTP/1.1");
    EXPECT_EQ(lua("LoginHelp.a") + lua("LoginHelp.h"), "nilnil");
    const std::string lines = log.take();
    EXPECT_THAT(lines, HasSubstr("sendGetLoginGameTokenRequest param [f]"));
    EXPECT_THAT(lines, Not(HasSubstr("param [g]")));
}

TEST_F(LoginTest, AGrantedAnswerRenamesTheChannel) {
    server.answer("200 OK", R"({"ditch_name":"newchan","status":1})");
    myCCLoginMudule::sharedCCLoginMudule()->OpenLogin(0, "ann");
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(lua("PlatformTable.common.ditch_name"), "newchan");
    // A granted answer without a name or a ticket still completes the sign-in and gives empty
    // strings, not nil.
    EXPECT_EQ(lua("LoginHelp.input_name") + "|" + lua("LoginHelp.ticket"), "|");
}

TEST_F(LoginTest, FailuresAreRecordedAndLeaveTheScriptsAndCookiesAsTheyWere) {
    storeLastLogin("old", "oldticket", "1");
    myCCLoginMudule* module = myCCLoginMudule::sharedCCLoginMudule();

    // Code 0 is refused before any request is made, so the workers stay stopped.
    module->SDKoginFinsh(0, "cancelled", {{"plat_user_name", "ann"}});
    EXPECT_FALSE(service()->IsHttpRunning());
    EXPECT_THAT(myResService::GetErrorLog(), HasSubstr("OnLoginFinsh error  0  cancelled||"));
    EXPECT_THAT(log.take(), HasSubstr("OnLoginFinsh error  0  cancelled\n"));

    struct Case {
        const char* status;
        const char* body;
        const char* recorded;
        bool moduleStays;
    };
    const Case cases[] = {
        {"404 Not Found", "", "  onGetLoginGameTokenFinish Fail, [0]||", true},
        {"200 OK", R"({"status":2,"ticket":"x"})", "  onGetLoginGameTokenFinish Fail, [2]||", false},
        // The error log keeps each text once.
        {"200 OK", "<html>busy</html>", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server.answer(c.status, c.body);
        const Ref<myCCLoginMudule> held(myCCLoginMudule::sharedCCLoginMudule());
        held->OpenLogin(0, "ann");
        // The listener holds the module until the answer has been delivered.
        ASSERT_TRUE(runFramesUntil([&] { return held->retainCount() == 2; }));
        // An HTTP failure keeps the module current for another try, whereas an answer that arrived
        // but grants nothing ends it.
        EXPECT_EQ(myCCLoginMudule::isCurrent(held.get()), c.moduleStays);
        const std::string recorded = myResService::GetErrorLog();
        if (c.recorded) {
            EXPECT_THAT(recorded, HasSubstr(c.recorded));
        }
        EXPECT_EQ(lua("LoginHelp"), "nil");
        EXPECT_EQ(lastLogin("last_ticket"), "oldticket");
    }
}

/// A login server that holds every request until the test lets it answer.
class HeldTicketServer {
public:
    // The handler runs on the server's side and blocks after reading a request until `m_released`
    // is set. The predicate covers a release that comes before the wait as well as spurious
    // wake-ups, and the lock is dropped before sending so that release() is not held up by the
    // network.
    explicit HeldTicketServer(std::string body)
        : m_server([this, reply = reply("200 OK", body)](ServerConnection& connection) {
              while (connection.readRequest()) {
                  std::unique_lock lock(m_mutex);
                  m_changed.wait(lock, [this] { return m_released; });
                  lock.unlock();
                  if (!connection.send(reply)) return;
              }
          }) {}
    // Frees a handler that is still waiting before `m_server` is destroyed.
    ~HeldTicketServer() { release(); }

    void release() {
        std::scoped_lock lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    std::string url() const { return m_server.url(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
    // Declared last, so the server starts after the mutex, condition and flag that its handler
    // uses, and is destroyed before them.
    LoopbackHttpServer m_server;
};

TEST_F(LoginTest, AnAnswerForAFreedModuleIsDroppedAndItsDeathLeavesTheNewerModulesWorkers) {
    Ref<myCCLoginMudule> first(myCCLoginMudule::sharedCCLoginMudule());
    first->OpenLogin(0, "ann");
    // The first request is still open here. The module leaves its place as the shared one, but
    // this test's Ref keeps it alive to receive the answer.
    myCCLoginMudule::Free();
    HeldTicketServer held(R"({"status":1,"plat_user_name":"bob"})");
    run("MobileTable.plat_url = '" + held.url() + "'");
    myCCLoginMudule::sharedCCLoginMudule()->OpenLogin(0, "bob");

    // Held by this test and the pool once the listener has let go.
    ASSERT_TRUE(runFramesUntil([&] { return first->retainCount() == 2; }));
    // Bob's answer is still held back, so any table found here could only come from the dropped
    // answer for ann.
    EXPECT_EQ(lua("LoginHelp"), "nil");
    first = nullptr;
    // With the Ref gone, popping the pool destroys the first module; the push gives the test a
    // pool again. The workers must survive this, since bob's request is waiting on them.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    EXPECT_TRUE(service()->IsHttpRunning());
    EXPECT_THAT(log.take(), Not(HasSubstr("CCLoginMudule StopHttpThread")));

    held.release();
    ASSERT_TRUE(signedIn());
    EXPECT_EQ(lua("LoginHelp.plat_user_name"), "bob");
    // The second module finished its sign-in and is now let go in turn. No other user of the
    // workers is left, so this time they stop.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    EXPECT_FALSE(service()->IsHttpRunning());
    EXPECT_THAT(log.take(), HasSubstr("CCLoginMudule StopHttpThread \n"));
}

TEST_F(LoginTest, AModuleThatGoesWhileTheStartUpUpdateRunsLeavesTheUpdateItsWorkers) {
    myCCLoadingManager* update = myCCLoadingManager::mysharedLoadingManager();
    update->Start();
    myCCLoginMudule::sharedCCLoginMudule()->OpenLogin(0, "ann");
    ASSERT_TRUE(signedIn());
    myCCLoginMudule::Free();
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    EXPECT_TRUE(service()->IsHttpRunning());
    EXPECT_THAT(log.take(), Not(HasSubstr("CCLoginMudule StopHttpThread")));
    update->Stop();
    EXPECT_FALSE(service()->IsHttpRunning());
}

TEST_F(LoginTest, TheFirstStartRewritesTheLastLoginOnlyInMobileLoginModeZero) {
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        storeLastLogin("old", "oldticket", "5");
        run("MobileTable.login_mode = " + std::to_string(mode));
        // An empty answer still builds `LoginHelp`, with empty names and no ticket. The cookie is
        // then reloaded from the file: in mode 0 the stored login is read back, in mode 2 its
        // three values are empty.
        myCCLoginMudule::sharedCCLoginMudule()->LoginFinsh({});
        EXPECT_EQ(lua("LoginHelp.input_name") + "|" + lua("LoginHelp.plat_user_name") + "|" + lua("LoginHelp.ticket"),
                  "||nil");
        run("Cookies.Common = nil");
        ASSERT_TRUE(engine->CreateCookie("Common", nullptr));
        EXPECT_EQ(lastLogin("last_account") + "|" + lastLogin("last_ticket") + "|" + lastLogin("last_time"),
                  mode == 0 ? "old|oldticket|5" : "||");
        // The next round needs a new module, since the shared one has completed its sign-in.
        myCCLoginMudule::Free();
    }
}

TEST_F(LoginTest, AReconnectKeepingThePlatformLoginCompletesOnceWithTheStoredLogin) {
    // Longer than the 511 characters at which the stored account is cut, so the cut shows in both
    // names.
    const std::string longName(600, 'n');
    storeLastLogin(longName, "oldticket", "5");
    myCCLoginMudule* module = myCCLoginMudule::sharedCCLoginMudule();
    int finished = 0;
    int freed = 0;
    module->SetLoginListener(new RecordingLoginListener(finished, freed));
    module->SetKeepPlatformLogin(true);
    module->SetReconnecting(true);
    // This account is not the one used: the names handed to the scripts come from the stored
    // login.
    module->SetLoginAccount("tester");
    // The application hands the module over and frees it from its listener.
    myCCScheduler* scheduler = myCCDirector::sharedDirector()->getScheduler();
    scheduler->scheduleUpdateForTarget(module, 0, false);

    scheduler->update(1.0f / 60);
    EXPECT_EQ(lua("#LoginHelp.plat_user_name"), "511");
    EXPECT_EQ(lua("LoginHelp.input_name"), longName.substr(0, 511));
    EXPECT_EQ(lua("LoginHelp.ticket") + "|" + lua("LoginHelp.time"), "oldticket|5");
    EXPECT_EQ(lua("LoginHelp.connected_platfrom_sus"), "\x01");
    EXPECT_EQ(lua("LoginHelp.ignore_select_server"), "\x01");
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(freed, 1);

    // Clearing the table first makes a second completion visible, as the next update would have to
    // build it again.
    run("LoginHelp = nil");
    scheduler->update(1.0f / 60);
    EXPECT_EQ(lua("LoginHelp"), "nil");
    EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace quellix

namespace quellix {
namespace {

// The module owns its listener. Setting another one frees the old one at once, setting the same
// one changes nothing, and a module that goes frees the one it still holds, but only when the pool
// is popped.
TEST_F(LoginTest, EachListenerIsFreedOnceWhenReplacedWhenTheModuleGoesAndWhenItFreesTheModule) {
    int finished = 0;
    int replacedFrees = 0, keptFrees = 0, waitingFrees = 0, stopperFrees = 0;
    myCCLoginMudule* module = myCCLoginMudule::sharedCCLoginMudule();
    module->SetLoginListener(new RecordingLoginListener(finished, replacedFrees));
    auto* kept = new RecordingLoginListener(finished, keptFrees);
    module->SetLoginListener(kept);
    EXPECT_EQ(replacedFrees, 1);
    module->SetLoginListener(kept);
    EXPECT_EQ(keptFrees, 0) << "the listener it holds is kept";
    module->SetLoginListener(new RecordingLoginListener(finished, waitingFrees));
    EXPECT_EQ(keptFrees, 1);
    myCCLoginMudule::Free();
    CCPoolManager::sharedPoolManager()->pop();  // the end of the frame
    CCPoolManager::sharedPoolManager()->push();
    EXPECT_EQ(waitingFrees, 1);

    // A listener that frees the module from its call is still freed once, after it returns.
    module = myCCLoginMudule::sharedCCLoginMudule();
    // The listener frees the module from inside LoginFinish(), while the module is still in its
    // own update. The pool keeps the module alive until that call has returned.
    module->SetLoginListener(new RecordingLoginListener(finished, stopperFrees, [] { myCCLoginMudule::Free(); }));
    module->SetKeepPlatformLogin(true);
    myCCScheduler* scheduler = myCCDirector::sharedDirector()->getScheduler();
    scheduler->scheduleUpdateForTarget(module, 0, false);
    scheduler->update(1.0f / 60);
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::sharedPoolManager()->push();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(stopperFrees, 1);
    // Counted again at the end: a second free of any of the three would raise the sum above 3.
    EXPECT_EQ(replacedFrees + keptFrees + waitingFrees, 3);
}

}  // namespace
}  // namespace quellix
