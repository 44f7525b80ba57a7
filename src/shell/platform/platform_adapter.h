#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quellix {

template <class T>
class SharedInstance;

class myCCBackgroupLoginScene;

/// The SDK's sign-in parameters, in key order.
using SdkParameters = std::map<std::string, std::string>;

/// The sign-in that the bridge opens and completes: the login module.
class SdkLoginReceiver {
public:
    virtual ~SdkLoginReceiver() = default;
    /// The scripts' request: open the SDK's sign-in, or sign in with the plain name.
    virtual void OpenLogin(int mode, const char* name) = 0;
    /// The SDK's answer; 1 is success.
    virtual void SDKoginFinsh(int code, const std::string& message, const SdkParameters& parameters) = 0;
};

/// What the game pays for; the bridge passes the values through as they are.
struct PayInfo {
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
    float amount = 0;
    int32_t fourth = 0;
    int32_t fifth = 0;
    int32_t sixth = 0;
    std::string texts[9];
};

/// The native half of the bridge to the publisher's SDK, which the Java class PlatformHelper wraps. It calls the
/// SDK's static methods and takes its answers. GL thread only.
///
/// Every text goes to Java through the safe conversion, and no Java exception stays pending.
class myPlatFormAdapter {
public:
    static myPlatFormAdapter* sharedInstance();
    /// Whether `sharedInstance` has made the bridge.
    static bool exists();
    /// Deletes the bridge and the payment parameters.
    static void Free();

    /// The login module, which the bridge does not own; null for none.
    static void setLoginReceiver(SdkLoginReceiver* receiver);

    void InitParentScene(myCCBackgroupLoginScene* scene) { m_parentScene = scene; }
    /// Forgets the scene when it is the one given last: it is going.
    void ReleaseParentScene(const myCCBackgroupLoginScene* scene) {
        if (m_parentScene == scene) m_parentScene = nullptr;
    }

    // Sign-in.
    /// Hands the scripts' request to the login module.
    void OpenLogin(int mode, const char* name);
    /// Opens the SDK's sign-in; its answer comes later through `LoginCallBack`.
    void OpenLogin();
    void OpenLoginEx(int mode);
    /// Taken only while a sign-in is open; it then goes to the login module.
    void LoginCallBack(int code, const char* a, const char* b, const char* c, const SdkParameters& parameters);
    const SdkParameters& GetLoginParameters() const { return m_loginParameters; }
    bool IsLoginOpen() const { return m_loginOpen; }
    void Logout();
    void SwitchLogin();
    void LogoutCallBack();

    // Texts from the SDK; empty when a method is missing.
    std::string getChannelId();
    std::string getPlatformAppId();
    std::string CallPlatformFunc(int code, const char* text);
    std::string OpenUserPanel();

    void SetUserInfo(int a, int b, int c, const char* d, const char* e, const char* f, const char* g, int h,
                     const char* i);
    void SendStatistic(int code, const char* text);
    void DoAction(int action);
    void ClearCache();
    void CopyToClipBoard(const char* text);

    // Payment.
    void setPayInfo(const char* first, int second, int third, int fourth, int fifth, int sixth, const char* text1,
                    const char* text2, const char* text3, const char* text4, float amount, const char* text5,
                    const char* text6, const char* text7, const char* text8, const char* text9);
    const PayInfo* GetPayInfo() const;
    /// Without payment parameters nothing is called.
    std::string OpenPay();
    void PayCallback(int /*code*/, const char* /*text*/) {}
    void MakeShare(const char* /*text*/) {}
    void ShareCallBack();

    // Crash files of an earlier run.
    /// True only for the answer "1".
    bool IsCrashFileExist();
    std::string ReadNewestCrashFile();

    /// The scripts' generic call.
    void CallScriptFunc(const char* text);
    /// Logs "[JNI log] " and the text at level 4.
    void LogInfo(const char* text);
    /// Writes the channel name into `PlatformTable.common`; once only, unless forced.
    void SetDitchName(const char* name, bool force);
    void update() {}

private:
    friend class SharedInstance<myPlatFormAdapter>;

    myPlatFormAdapter() = default;

    myCCBackgroupLoginScene* m_parentScene = nullptr;  // not read
    bool m_loginOpen = false;
    SdkParameters m_loginParameters;
};

}  // namespace quellix
