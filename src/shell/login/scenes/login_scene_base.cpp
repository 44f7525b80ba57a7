/*
 * Keeps the last login as separate strings and converts between them and LoginData. The
 * constructor fills three of them from the module's saved login, and StoreLogin replaces all seven
 * after a grant, so GetAutoLoginInfo gives empty "cm" and "ext" values until then.
 */
#include "shell/login/scenes/login_scene_base.h"

#include "shell/login/login_module.h"

namespace quellix {
namespace {

std::string valueOf(const LoginData& login, const char* key) {
    // Uses find rather than operator[], which would need a map it may change; a missing key reads
    // as empty.
    const auto found = login.find(key);
    return found == login.end() ? std::string() : found->second;
}

}  // namespace

CCCLoginSceneBase::CCCLoginSceneBase() {
    const LoginData last = myCCLoginMudule::ReadLastLogin();
    m_account = valueOf(last, "plat_user_name");
    m_ticket = valueOf(last, "ticket");
    m_time = valueOf(last, "time");
}

LoginData CCCLoginSceneBase::GetAutoLoginInfo() const {
    return {{"plat_user_name", m_account},
            {"time", m_time},
            {"ticket", m_ticket},
            {"cm", m_cm},
            {"ext1", m_ext1},
            {"ext2", m_ext2},
            {"ext3", m_ext3}};
}

void CCCLoginSceneBase::StoreLogin(const LoginData& login) {
    // Every field is overwritten, so a key that the answer lacks clears the older value instead of
    // mixing two logins.
    m_account = valueOf(login, "plat_user_name");
    m_time = valueOf(login, "time");
    m_ticket = valueOf(login, "ticket");
    m_cm = valueOf(login, "cm");
    m_ext1 = valueOf(login, "ext1");
    m_ext2 = valueOf(login, "ext2");
    m_ext3 = valueOf(login, "ext3");
}

}  // namespace quellix
