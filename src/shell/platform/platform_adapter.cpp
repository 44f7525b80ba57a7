/*
 * Passes the shell's platform requests to static-style calls on a Java helper class and routes the
 * answers back to the login receiver or the application. The login receiver, the payment details
 * and the channel-name flag are kept at file level, outside the adapter object. A login result
 * counts only while a login is open, and a payment needs its details set beforehand. The channel
 * name goes through a Lua table instead of Java.
 */
#include "shell/platform/platform_adapter.h"

#include <memory>
#include <vector>

#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "foundation/text/conversion.h"
#include "quellix/platform/android/java_call.h"
#include "quellix/platform/application.h"
#include "shell/app_delegate.h"
#include "shell/config/lua_config.h"
#include "shell/lua/lua_engine.h"

namespace quellix {
namespace {

constexpr JavaClass kPlatformHelper("org/quellix/lib/PlatformHelper");

SharedInstance<myPlatFormAdapter> g_adapter;
// Borrowed, not owned: whoever sets it must set null before the receiver goes away.
SdkLoginReceiver* g_loginReceiver = nullptr;
std::unique_ptr<PayInfo> s_pPayInfo;
bool g_ditchNameApplied = false;

constexpr size_t kDitchNameCapacity = 64;

/// `PlatformTable.common.<key>`, at most 63 bytes; empty when missing.
std::string readCommon(const char* key) {
    // Filled with zeros, so a lookup that writes nothing leaves an empty string.
    std::vector<char> buffer(kDitchNameCapacity, '\0');
    myCCLuaEngine::defaultEngine()->getLuaVariable("sss>s", "PlatformTable", "common", key, buffer.data(),
                                                   static_cast<uint32_t>(buffer.size()));
    return buffer.data();
}

// Like readCommon, it needs the default engine to exist already.
void writeCommon(const char* key, const std::string& value) {
    myCCLuaEngine::defaultEngine()->setLuaVariable("sss>s", "PlatformTable", "common", key, value.c_str());
}

// Building a std::string from a null pointer is undefined, so texts that may be null pass through
// here first.
const char* orEmpty(const char* text) { return text ? text : ""; }

}  // namespace

myPlatFormAdapter* myPlatFormAdapter::sharedInstance() { return g_adapter.get(); }

bool myPlatFormAdapter::exists() { return g_adapter.existing() != nullptr; }

void myPlatFormAdapter::Free() {
    g_adapter.purge();
    // The payment details live outside the adapter and have to be dropped separately. The login
    // receiver and the channel-name flag stay as they are.
    s_pPayInfo.reset();
}

void myPlatFormAdapter::setLoginReceiver(SdkLoginReceiver* receiver) { g_loginReceiver = receiver; }

// Hands the request to the login module and does not itself open a login for LoginCallBack; the
// other two open functions do that.
void myPlatFormAdapter::OpenLogin(int mode, const char* name) {
    myAppDelegate::IsTemporaryDisableStopAnimationOnBackground = true;
    if (!g_loginReceiver) {
        CCLog(kLogWarning, "PlatFormAdapter::OpenLogin without a login module");
        return;
    }
    g_loginReceiver->OpenLogin(mode, orEmpty(name));
}

void myPlatFormAdapter::OpenLogin() {
    // Set before the Java call, so that a result arriving during the call is already accepted.
    m_loginOpen = true;
    myAppDelegate::IsTemporaryDisableStopAnimationOnBackground = true;
    kPlatformHelper.call("openLogin");
}

void myPlatFormAdapter::OpenLoginEx(int mode) {
    m_loginOpen = true;
    myAppDelegate::IsTemporaryDisableStopAnimationOnBackground = true;
    kPlatformHelper.call("openLogin", mode);
}

void myPlatFormAdapter::LoginCallBack(int code, const char*, const char*, const char*,
                                      const SdkParameters& parameters) {
    // Drops a result that no open login waits for, such as a second one for the same login.
    if (!m_loginOpen) return;
    // Cleared before the receiver runs, so that a login which the receiver opens from its callback
    // stays open.
    m_loginOpen = false;
    m_loginParameters = parameters;
    // The receiver gets the code and the parameters; the three texts of the callback are not
    // passed on.
    if (g_loginReceiver) g_loginReceiver->SDKoginFinsh(code, "", m_loginParameters);
}

void myPlatFormAdapter::Logout() { kPlatformHelper.call("logout", ""); }

void myPlatFormAdapter::SwitchLogin() { kPlatformHelper.call("SwitchLogin", ""); }

void myPlatFormAdapter::LogoutCallBack() {
    if (CCApplication* application = CCApplication::sharedApplication()) application->BackLogin();
}

// A call that yields no value gives an empty string, which callers cannot tell from an empty
// answer. The other text getters here do the same.
std::string myPlatFormAdapter::getChannelId() { return kPlatformHelper.call<std::string>("getChannelId").value_or(""); }

std::string myPlatFormAdapter::getPlatformAppId() {
    return kPlatformHelper.call<std::string>("getPlatformAppId").value_or("");
}

std::string myPlatFormAdapter::CallPlatformFunc(int code, const char* text) {
    return kPlatformHelper.call<std::string>("CallPlatformFunc", code, text).value_or("");
}

// The result is always empty, as nothing is read back from Java.
std::string myPlatFormAdapter::OpenUserPanel() {
    kPlatformHelper.call("openUserPanel");
    return {};
}

void myPlatFormAdapter::SetUserInfo(int a, int b, int c, const char* d, const char* e, const char* f, const char* g,
                                    int h, const char* i) {
    kPlatformHelper.call("setUserInfo", a, b, c, d, e, f, g, h, i);
}

void myPlatFormAdapter::SendStatistic(int code, const char* text) {
    kPlatformHelper.call("sendSDKStatistic", code, text);
}

void myPlatFormAdapter::DoAction(int action) { kPlatformHelper.call("DoAction", action); }

void myPlatFormAdapter::ClearCache() { kPlatformHelper.call("clearCache"); }

void myPlatFormAdapter::CopyToClipBoard(const char* text) { kPlatformHelper.call("CopyToClipBoard", text); }

void myPlatFormAdapter::setPayInfo(const char* first, int second, int third, int fourth, int fifth, int sixth,
                                   const char* text1, const char* text2, const char* text3, const char* text4,
                                   float amount, const char* text5, const char* text6, const char* text7,
                                   const char* text8, const char* text9) {
    // Built in full and then swapped in, so new details replace the old ones as a whole and no
    // field of an earlier payment is left.
    auto info = std::make_unique<PayInfo>();
    // As atoi reads it: the leading digits, else 0, which a number past int's range gives too.
    info->first = myStrConv::parseInt(orEmpty(first), 0);
    info->second = second;
    info->third = third;
    info->amount = amount;
    info->fourth = fourth;
    info->fifth = fifth;
    info->sixth = sixth;
    // This order fixes the indexes that OpenPay uses: text1 is t[0] and text9 is t[8].
    const char* texts[] = {text1, text2, text3, text4, text5, text6, text7, text8, text9};
    for (size_t i = 0; i < std::size(texts); ++i) info->texts[i] = orEmpty(texts[i]);
    s_pPayInfo = std::move(info);
}

// Null before the first setPayInfo and after Free. The pointer holds only until the next call of
// either.
const PayInfo* myPlatFormAdapter::GetPayInfo() const { return s_pPayInfo.get(); }

std::string myPlatFormAdapter::OpenPay() {
    const PayInfo* info = s_pPayInfo.get();
    if (!info) {
        // Without details Java is not called, and the caller hears of it through the callback with
        // code -3.
        PayCallback(-3, "");
        return {};
    }
    const std::string* t = info->texts;
    // The amount goes between the fourth and fifth texts, as in the parameters of setPayInfo. The
    // details are kept afterwards, so another OpenPay sends them again.
    kPlatformHelper.call("openPay", info->first, info->second, info->third, info->fourth, info->fifth, info->sixth,
                         t[0], t[1], t[2], t[3], info->amount, t[4], t[5], t[6], t[7], t[8]);
    return {};
}

void myPlatFormAdapter::ShareCallBack() {
    if (CCApplication* application = CCApplication::sharedApplication()) application->ShareCallBack();
}

bool myPlatFormAdapter::IsCrashFileExist() {
    // Only the exact text "1" means yes; a call without a value counts as no.
    return kQuellixHelper.call<std::string>("isCrashFileExist").value_or("") == "1";
}

std::string myPlatFormAdapter::ReadNewestCrashFile() {
    return kQuellixHelper.call<std::string>("readNewestCrashFile").value_or("");
}

void myPlatFormAdapter::CallScriptFunc(const char* text) {
    if (CCApplication* application = CCApplication::sharedApplication()) application->CallScriptFunc(text);
}

void myPlatFormAdapter::LogInfo(const char* text) {
    // The text is an argument and not the format, so percent signs in it are printed as they are.
    if (text) CCLog(kLogInfo, "[JNI log] %s", text);
}

// The first call takes effect and later ones are ignored unless forced. A null name writes nothing
// to the table but still counts as the first call.
void myPlatFormAdapter::SetDitchName(const char* name, bool force) {
    const std::string given = orEmpty(name);
    if (g_ditchNameApplied && !force) {
        LogInfo(("PlatFormAdapter::setDitchName inited, ignore " + given).c_str());
        return;
    }
    g_ditchNameApplied = true;
    LogInfo(("PlatFormAdapter::setDitchName " + given).c_str());
    if (!name) return;

    // Has to be read before the write below, or the log would show the new name twice.
    const std::string oldName = readCommon("ditch_name");
    writeCommon("ditch_name", given);
    // Read back from the table, so the log shows what the scripts will see, cut to 63 bytes, and
    // not just what was passed in.
    const std::string newName = readCommon("ditch_name");
    const std::string root = readCommon("root_ditch_name");
    const std::string& kept = myCCLuaConfig::Instance().root_ditch_name;
    std::string line = "PlatFormAdapter::setDitchName old_dicth_name " + oldName + " new_dicth_name " + newName +
                       " root_ditch_name " + root + " src_root_ditch_name " + kept;
    // The scripts may have changed the root channel; the one of the first configuration read holds.
    if (!kept.empty() && kept != root) {
        // If the first configuration held "a" and the table now says "b", "a" is written back. An
        // empty kept name leaves the table alone.
        writeCommon("root_ditch_name", kept);
        line += " save_root_ditch_name " + readCommon("root_ditch_name");
    }
    LogInfo(line.c_str());
}

}  // namespace quellix
