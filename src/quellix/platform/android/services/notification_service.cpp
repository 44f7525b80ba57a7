#include "quellix/platform/android/services/notification_service.h"

#include "quellix/platform/android/java_call.h"

namespace quellix {
namespace {

constexpr JavaClass kNotificationHelper("org/quellix/lib/NotificationHelper");

}  // namespace

bool NotificationService::scheduleNotification(int id, int seconds, const char* title, const char* text, int repeat) {
    return kNotificationHelper.call<bool>("scheduleNotification", id, seconds, title, text, repeat).value_or(false);
}

bool NotificationService::unscheduleNotification(int id) {
    return kNotificationHelper.call<bool>("unscheduleNotification", id).value_or(false);
}

bool NotificationService::unscheduleAllNotifications() {
    return kNotificationHelper.call<bool>("unscheduleAllNotifications").value_or(false);
}

bool NotificationService::readyForNotificationService() {
    return kNotificationHelper.call<bool>("readyForNotificationService").value_or(false);
}

bool NotificationService::setPushPollRequestUrlString(const char* url, const char* parameters, int a, int b, int c,
                                                      int d) {
    return kNotificationHelper.call<bool>("setPushPollRequestUrlString", url, parameters, a, b, c, d).value_or(false);
}

}  // namespace quellix
