#pragma once

#include <string>

#include "foundation/object/shared_instance.h"
#include "quellix/platform/android/java_call.h"

namespace quellix {

/// A push service behind a Java helper of the same name; lives until the process ends. GL thread only.
template <class Service>
class PushService {
public:
    static Service* Instance() {
        static SharedInstance<Service> instance;
        return instance.get();
    }

    /// False when the method is missing.
    bool InitPush() { return ask("InitPush"); }
    bool ResumePush() { return ask("ResumePush"); }
    bool StopPush() { return ask("StopPush"); }
    void SetPushTag(const char* tag) { Service::kHelper.call("SetPushTag", tag); }
    bool GetPushStatus() const { return true; }

protected:
    PushService() = default;

private:
    bool ask(const char* method) { return Service::kHelper.template call<bool>(method).value_or(false); }
};

class JPushHelper : public PushService<JPushHelper> {
public:
    static constexpr JavaClass kHelper{"org/quellix/lib/JPushHelper"};

    /// The registration id, kept until the next call; "" when missing.
    const char* GetPushRegID() {
        m_registrationId = kHelper.call<std::string>("GetPushRegID").value_or("");
        return m_registrationId.c_str();
    }

private:
    std::string m_registrationId;
};

class MiPushHelper : public PushService<MiPushHelper> {
public:
    static constexpr JavaClass kHelper{"org/quellix/lib/MiPushHelper"};

    /// This service gives no registration id.
    const char* GetPushRegID() const { return ""; }
    void SetPushUserAccount(const char* account) { kHelper.call("SetPushUserAccount", account); }
    void UnSetPushUserAccount(const char* account) { kHelper.call("UnSetPushUserAccount", account); }
};

}  // namespace quellix
