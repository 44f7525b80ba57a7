#include "shell/login/login_module.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/object/ref.h"
#include "foundation/object/shared_instance.h"
#include "quellix/base/director.h"
#include "quellix/base/scheduler.h"
#include "quellix/platform/android/services/device.h"
#include "resources/service/res_service.h"
#include "resources/update/loading_manager.h"
#include "shell/config/lua_config.h"
#include "shell/lua/cookie_manager.h"
#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

/// The one module; it holds the reference that `Free` hands to the autorelease pool.
SharedInstance<myCCLoginMudule> g_module;

constexpr size_t kPlatUrlCapacity = 256;
constexpr size_t kDitchNameCapacity = 64;
constexpr const char* kFileSuffix = ".php";
/// Scripts compare these with "\1": stored cookies and scripts rely on the byte, not the digit.
constexpr const char* kFlagSet = "\x01";

/// Copies at most the field's size - 1 bytes and ends them with a zero.
template <size_t N>
void copyInto(std::array<char, N>& field, std::string_view text) {
    const size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.data(), length, field.data());
    field[length] = '\0';
}

std::string readLoginCookie(const char* key) {
    std::vector<char> buffer(myCCLoginMudule::kCookieValueCapacity, '\0');
    myCCLuaEngine::defaultEngine()->getLuaVariable("sssss>s", "Cookies", "Common", "login_data", "value", key,
                                                   buffer.data(), static_cast<uint32_t>(buffer.size()));
    return buffer.data();
}

/// Read from the scripts' table at each request: the platform bridge may have renamed the channel.
std::string readDitchName() {
    std::vector<char> buffer(kDitchNameCapacity, '\0');
    myCCLuaEngine::defaultEngine()->getLuaVariable("sss>s", "PlatformTable", "common", "ditch_name", buffer.data(),
                                                   static_cast<uint32_t>(buffer.size()));
    return buffer.data();
}

void writeLoginCookie(const char* key, const std::string& value) {
    myCCLuaEngine::defaultEngine()->setLuaVariable("sssss>s", "Cookies", "Common", "login_data", "value", key,
                                                   value.c_str());
}

std::string readMobileText(const char* key, size_t capacity) {
    std::vector<char> buffer(capacity, '\0');
    myCCLuaEngine::defaultEngine()->getLuaVariable("ss>s", "MobileTable", key, buffer.data(),
                                                   static_cast<uint32_t>(capacity));
    return buffer.data();
}

/// Takes the ticket answer to the module that asked for it, as long as that module is still the current one.
class GetLoginGameTokenHttpListner final : public IResourceLoadListner {
public:
    explicit GetLoginGameTokenHttpListner(myCCLoginMudule* module) : m_module(module) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long id, ResLoadInfo& info) override {
        // A freed module's answer is dropped: a newer sign-in may be on its way.
        if (myCCLoginMudule::isCurrent(m_module.get())) m_module->onGetLoginGameTokenFinish(id, info);
    }
    void Free() override { delete this; }

private:
    /// Held so that the module compared with the current one is never a dead one at a reused address.
    Ref<myCCLoginMudule> m_module;
};

/// Forwards the platform bridge's calls to the current module.
class LoginModuleReceiver final : public SdkLoginReceiver {
public:
    void OpenLogin(int mode, const char* name) override {
        myCCLoginMudule::sharedCCLoginMudule()->OpenLogin(mode, name);
    }
    void SDKoginFinsh(int code, const std::string& message, const SdkParameters& parameters) override {
        myCCLoginMudule::sharedCCLoginMudule()->SDKoginFinsh(code, message, parameters);
    }
};

}  // namespace

myCCLoginMudule* myCCLoginMudule::sharedCCLoginMudule() { return g_module.get(); }

void myCCLoginMudule::Free() {
    // The pool keeps the module to the end of the frame, for the callers still on the stack.
    g_module.purge([](myCCLoginMudule& module) {
        module.retain();
        module.autorelease();
    });
}

bool myCCLoginMudule::isLoginFinish() { return g_module.existing() == nullptr; }

bool myCCLoginMudule::isCurrent(const myCCLoginMudule* module) { return module && module == g_module.existing(); }

SdkLoginReceiver& myCCLoginMudule::sdkReceiver() {
    static LoginModuleReceiver receiver;
    return receiver;
}

myCCLoginMudule::myCCLoginMudule() {
    m_sdkLoginMode = myCCLuaConfig::Instance().login_mode;
    myCCLuaEngine::defaultEngine()->getLuaVariable("ss>i", "MobileTable", "login_mode", &m_mobileLoginMode);

    m_storedLogin = ReadLastLogin();
}

LoginData myCCLoginMudule::ReadLastLogin() {
    myCCookieManager::sharedCookieManager()->CreateCookie("Common", nullptr);
    return {{"plat_user_name", readLoginCookie("last_account")},
            {"ticket", readLoginCookie("last_ticket")},
            {"time", readLoginCookie("last_time")}};
}

myCCLoginMudule::~myCCLoginMudule() {
    // A newer module may have started the workers for its own request, and the start-up update needs them until it
    // finishes.
    if (g_module.existing() || !myCCLoadingManager::mysharedLoadingManager()->IsLoadingFinish()) return;
    if (myResService* service = myResService::sharedResService()) service->StopHttpThread();
    CCLog(kLogInfo, "CCLoginMudule StopHttpThread ");
}

void myCCLoginMudule::SetLoginListener(ILoginListner* listener) {
    if (m_listener.get() != listener) m_listener.reset(listener);
}

void myCCLoginMudule::OpenLogin(int mode, const char* name) {
    const std::string_view given = name ? name : "";
    if (mode != 0 && m_sdkLoginMode != 0) {
        myPlatFormAdapter* bridge = myPlatFormAdapter::sharedInstance();
        if (mode < 0) {
            bridge->OpenLogin();
        } else {
            bridge->OpenLoginEx(mode);
        }
    } else if (!given.empty()) {
        SDKoginFinsh(1, "", {{"plat_user_name", escapeQueryDelimiters(given, HttpRequestInfo::kValueLength - 1)}});
    }
}

void myCCLoginMudule::SDKoginFinsh(int code, const std::string& message, const LoginData& parameters) {
    if (AcceptSignIn(code, message)) sendGetLoginGameTokenRequest(parameters);
}

bool myCCLoginMudule::AcceptSignIn(int code, const std::string& message) {
    if (code != 1) {
        CCLog(kLogWarning, "OnLoginFinsh error  %d  %s", code, message.c_str());
        myResService::LogError("OnLoginFinsh error  %d  %s", code, message.c_str());
        return false;
    }
    myResService::sharedResService()->StartHttpThread(2);
    return true;
}

void myCCLoginMudule::sendGetLoginGameTokenRequest(const LoginData& parameters) {
    sendGetLoginGameTokenRequest(parameters, new GetLoginGameTokenHttpListner(this));
}

void myCCLoginMudule::sendGetLoginGameTokenRequest(const LoginData& parameters, IResourceLoadListner* listener) {
    const myCCLuaConfig& config = myCCLuaConfig::Instance();
    const std::string platUrl = readMobileText("plat_url", kPlatUrlCapacity);
    const std::string file = config.ditch_name + kFileSuffix;
    const std::string url = platUrl + "/" + config.ticket_url_root + "/" + file;
    CCLog(kLogInfo, "[keypath]sendGetLoginGameTokenRequest [%s]  plat_url[%s]  tick_root[%s] ", url.c_str(),
          platUrl.c_str(), config.ticket_url_root.c_str());

    HttpRequestInfo info;
    copyInto(info.url, url);
    copyInto(info.file, file);
    info.timeout = kTicketTimeoutMs;
    auto add = [&info](std::string_view name, std::string_view value) {
        copyInto(info.names[info.count], name);
        copyInto(info.values[info.count], value);
        ++info.count;
    };
    add("ditch_name", readDitchName());
    add("client_uid", CCDevice::getDeviceId());
    add("sdk_version", config.android_sdk_version);
    add("os_type", "android");
    for (const auto& [key, value] : parameters) {
        if (info.count == HttpRequestInfo::kMaxParameters) break;
        CCLog(kLogInfo, "sendGetLoginGameTokenRequest param [%s]", key.c_str());
        add(key, value);
    }
    myResService::sharedResService()->AsyncHttpRequest(info, listener, false, nullptr, false, kTicketRetries, "",
                                                       RRT_HTTP);
}

void myCCLoginMudule::onGetLoginGameTokenFinish(unsigned long long, ResLoadInfo& info, const GrantedTicket& granted) {
    CCLog(kLogInfo, "[KeyPath] onGetLoginGameTokenFinish [%s] [%d]", std::string(info.pathInfo.pathText()).c_str(),
          info.result);
    if (info.result != RLR_LOAD_SUC) {
        myResService::LogError("onGetLoginGameTokenFinish Fail, [%d]", 0);
        return;
    }
    const Ref<myCCLoginMudule> self(this);
    const std::string_view body(reinterpret_cast<const char*>(info.data), info.data ? info.length : 0);
    const size_t closing = body.rfind('}');
    CCLog(kLogInfo, "onGetLoginGameTokenFinish json length [%zu]", closing == std::string_view::npos ? 0 : closing + 1);
    LoginTicketAnswer answer = parseLoginTicketAnswer(body);
    if (!answer.ditchName.empty()) myPlatFormAdapter::sharedInstance()->SetDitchName(answer.ditchName.c_str(), true);
    if (answer.status == kTicketGranted) {
        if (granted) granted(answer);
        m_storedLogin = answer.login;
        LoginFinsh(m_storedLogin);
    }
    // The listener may have freed this module and made a newer one, which is not this answer's to free.
    if (isCurrent(this)) Free();
    if (answer.status != kTicketGranted) myResService::LogError("onGetLoginGameTokenFinish Fail, [%d]", answer.status);
}

void myCCLoginMudule::LoginFinsh(LoginData login) {
    login["input_name"] = login["plat_user_name"];
    if (m_reconnecting) login["connected_platfrom_sus"] = kFlagSet;
    if (!m_loginAccount.empty()) login["ignore_select_server"] = kFlagSet;

    myCCLuaEngine* engine = myCCLuaEngine::defaultEngine();
    if (lua_State* L = engine->getLuaState()) {
        lua_newtable(L);
        for (const auto& [key, value] : login) {
            CCLog(kLogInfo, "LoginFinsh LoginHelp [%s]", key.c_str());
            lua_pushlstring(L, value.data(), value.size());
            lua_setfield(L, -2, key.c_str());
        }
        lua_setglobal(L, "LoginHelp");
    }

    if (m_mobileLoginMode == 0) login = m_storedLogin;
    writeLoginCookie("last_account", login["plat_user_name"]);
    writeLoginCookie("last_ticket", login["ticket"]);
    writeLoginCookie("last_time", login["time"]);
    myCCookieManager::sharedCookieManager()->WriteAllCookie(nullptr);

    // The listener may free this module; it lives on until the pool drains, and this frame holds it too.
    const Ref<myCCLoginMudule> self(this);
    if (const FreeingPtr<ILoginListner> listener = std::move(m_listener)) listener->LoginFinish();
    myCCDirector::sharedDirector()->getScheduler()->unscheduleAllForTarget(this);
    m_keepPlatformLogin = false;
}

void myCCLoginMudule::update(float) { LoginFinsh(m_keepPlatformLogin ? m_storedLogin : LoginData()); }

}  // namespace quellix
