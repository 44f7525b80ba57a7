#pragma once

#include <string>

#include "quellix/scene/game_scene.h"
#include "shell/login/login_ticket.h"

namespace quellix {

/// The root of the native sign-in screens: a game scene that remembers the last login, read from the cookies when
/// it is made and replaced by each ticket that the scene is granted. GL thread only.
class CCCLoginSceneBase : public CCGameScene {
public:
    CCCLoginSceneBase();

    /// Whether an earlier run left an account behind.
    bool IsAutionFinsh() const { return !m_account.empty(); }
    /// "plat_user_name", "time", "ticket", "cm", "ext1", "ext2" and "ext3" of the last login.
    LoginData GetAutoLoginInfo() const;

protected:
    /// Keeps a granted answer's members as the last login.
    void StoreLogin(const LoginData& login);

    std::string m_account;
    std::string m_time;
    std::string m_ticket;
    std::string m_cm;
    std::string m_ext1;
    std::string m_ext2;
    std::string m_ext3;
};

}  // namespace quellix
