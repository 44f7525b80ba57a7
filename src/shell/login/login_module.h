#pragma once

#include <functional>
#include <string>

#include "foundation/memory/freeing_ptr.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/scene/scene.h"
#include "resources/service/res_listener.h"
#include "shell/login/login_ticket.h"
#include "shell/platform/platform_adapter.h"

namespace quellix {

template <class T>
class SharedInstance;

/// Told by the login module that a sign-in, a reconnect or the start-up hand-over has completed.
class ILoginListner {
public:
    virtual void LoginFinish() = 0;
    /// Deletes the listener.
    virtual void Free() = 0;

protected:
    ~ILoginListner() = default;
};

/// Turns a sign-in into a login ticket for the game servers: it opens the publisher's SDK sign-in or takes a plain
/// name, requests the ticket over the resource service's HTTP workers, and hands the answer to the scripts as the
/// global `LoginHelp` and to the cookies as the last login. GL thread only.
///
/// The ticket is a secret: it goes into the enciphered cookie file and `LoginHelp`, never into a log line.
class myCCLoginMudule : public CCObject {
public:
    /// The answer's "status" of a granted ticket.
    static constexpr int kTicketGranted = 1;
    static constexpr int kTicketTimeoutMs = 20'000;
    static constexpr int kTicketRetries = 2;
    /// The parameters that precede the SDK's in the ticket request.
    static constexpr size_t kFixedParameters = 4;
    /// The room that the cookies' values are read into, their terminating zero included.
    static constexpr size_t kCookieValueCapacity = 512;

    /// Created on first use; the module lives until `Free`.
    static myCCLoginMudule* sharedCCLoginMudule();
    /// Hands the module to the autorelease pool and forgets it, so that the next use creates a new one. Nothing
    /// happens when there is no module.
    static void Free();
    /// True when no module exists.
    static bool isLoginFinish();
    /// Whether `module` is the one that `sharedCCLoginMudule` gives now.
    static bool isCurrent(const myCCLoginMudule* module);

    /// The platform bridge's way in: it forwards to the current module, creating one when none exists.
    static SdkLoginReceiver& sdkReceiver();

    ~myCCLoginMudule() override;

    /// The login scene whose sign-in this module carries; null while the sign-in comes from the scripts.
    myCCScene* GetLoginScene() { return m_loginScene.get(); }
    /// Held until the module goes.
    void SetLoginScene(myCCScene* scene) { m_loginScene = scene; }

    /// The last login as the cookies keep it: "plat_user_name", "ticket" and "time", each at most 511 bytes.
    static LoginData ReadLastLogin();

    // Given by the application.
    void SetLoginAccount(const std::string& account) { m_loginAccount = account; }
    /// Owned from here on; `LoginFinsh` calls and frees it.
    void SetLoginListener(ILoginListner* listener);
    void SetKeepPlatformLogin(bool keep) { m_keepPlatformLogin = keep; }
    void SetReconnecting(bool reconnecting) { m_reconnecting = reconnecting; }

    /// The scripts' request: a mode other than 0 opens the SDK's sign-in when the channel signs in through it;
    /// otherwise a non-empty name signs in at once with that name.
    void OpenLogin(int mode, const char* name);
    /// The SDK's answer; 1 is success and sends the ticket request, anything else is logged only.
    void SDKoginFinsh(int code, const std::string& message, const LoginData& parameters);
    /// The first half of `SDKoginFinsh`: false, logged and recorded, for a code other than 1; otherwise starts the
    /// HTTP workers that the ticket request needs.
    bool AcceptSignIn(int code, const std::string& message);
    void sendGetLoginGameTokenRequest(const LoginData& parameters);
    /// The same request, whose answer goes to `listener` (owned from here on) instead of this module.
    void sendGetLoginGameTokenRequest(const LoginData& parameters, IResourceLoadListner* listener);
    /// Told of a granted answer before the module completes with it.
    using GrantedTicket = std::function<void(const LoginTicketAnswer& answer)>;
    void onGetLoginGameTokenFinish(unsigned long long id, ResLoadInfo& info, const GrantedTicket& granted = {});
    /// Completes a sign-in with `login`: sets `LoginHelp`, writes the login cookies and tells the listener.
    void LoginFinsh(LoginData login);
    /// Completes once with the stored login data when the platform login is kept, else with nothing.
    void update(float dt) override;

    const LoginData& GetStoredLoginData() const { return m_storedLogin; }

private:
    friend class SharedInstance<myCCLoginMudule>;

    myCCLoginMudule();

    FreeingPtr<ILoginListner> m_listener;
    bool m_keepPlatformLogin = false;
    bool m_reconnecting = false;
    std::string m_loginAccount;
    int m_sdkLoginMode = 0;
    int m_mobileLoginMode = 0;
    LoginData m_storedLogin;
    Ref<myCCScene> m_loginScene;
};

}  // namespace quellix
