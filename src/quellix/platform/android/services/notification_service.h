#pragma once

namespace quellix {

/// Local notifications and the push poll, through the Java notification helper. Each answer is false when the
/// method is missing. What the numbers mean is the helper's.
class NotificationService {
public:
    static bool scheduleNotification(int id, int seconds, const char* title, const char* text, int repeat);
    static bool unscheduleNotification(int id);
    static bool unscheduleAllNotifications();
    static bool readyForNotificationService();
    static bool setPushPollRequestUrlString(const char* url, const char* parameters, int a, int b, int c, int d);
};

}  // namespace quellix
