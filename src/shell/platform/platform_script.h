/*
 * Passes calls from the scripts straight to the one bridge object and hands back its texts,
 * keeping no state of its own. The bridge is fetched again for each call, so no pointer to it is
 * held between calls. Because `sharedInstance` makes the bridge, a script's call can bring it into
 * being, while the Java entry points first ask `exists` and otherwise do nothing.
 */
#pragma once

#include <string>

#include "shell/platform/platform_adapter.h"

namespace quellix {

/// What the scripts see of the bridge: static functions on the class "PlatformAdapter".
class PlatformScript {
public:
    static void setPayInfo(const char* first, int second, int third, int fourth, int fifth, int sixth,
                           const char* text1, const char* text2, const char* text3, const char* text4, float amount,
                           const char* text5, const char* text6, const char* text7, const char* text8,
                           const char* text9) {
        // The order must match the adapter's list exactly. `amount` stands between the fourth and
        // the fifth text, and the texts share one type, so two of them swapped would still compile
        // and reach the payment in the wrong places.
        bridge()->setPayInfo(first, second, third, fourth, fifth, sixth, text1, text2, text3, text4, amount, text5,
                             text6, text7, text8, text9);
    }
    static void setUserInfo(int a, int b, int c, const char* d, const char* e, const char* f, const char* g, int h,
                            const char* i) {
        bridge()->SetUserInfo(a, b, c, d, e, f, g, h, i);
    }
    static std::string openPay() { return bridge()->OpenPay(); }
    static std::string openUserPanel() { return bridge()->OpenUserPanel(); }
    static std::string getPlatformAppId() { return bridge()->getPlatformAppId(); }
    static std::string getChannelId() { return bridge()->getChannelId(); }
    static void sendStatistic(int code, const char* text) { bridge()->SendStatistic(code, text); }
    static void MakeShare(const char* text) { bridge()->MakeShare(text); }
    static void SwitchLogin() { bridge()->SwitchLogin(); }
    static void DoAction(int action) { bridge()->DoAction(action); }
    static void OpenLogin(int mode, const char* name) { bridge()->OpenLogin(mode, name); }
    static void ClearCache() { bridge()->ClearCache(); }
    static void CopyToClipBoard(const char* text) { bridge()->CopyToClipBoard(text); }
    static std::string CallPlatformFunc(int code, const char* text) { return bridge()->CallPlatformFunc(code, text); }

private:
    static myPlatFormAdapter* bridge() { return myPlatFormAdapter::sharedInstance(); }
};

}  // namespace quellix
