package org.quellix.lib;

import java.util.Map;
import java.util.TreeMap;

/** Local notifications. The desktop keeps them in a table; nothing is ever shown. */
public final class NotificationHelper {
    /** What one scheduled notification holds. */
    public record Scheduled(int delaySeconds, String title, String text, int repeat) {}

    private static final Map<Integer, Scheduled> scheduled = new TreeMap<>();
    private static volatile String pushPollUrl = "";

    private NotificationHelper() {}

    public static synchronized boolean scheduleNotification(
        int id, int delaySeconds, String title, String text, int repeat) {
        scheduled.put(id, new Scheduled(delaySeconds, title, text, repeat));
        return true;
    }

    /** False when no notification has the id. */
    public static synchronized boolean unscheduleNotification(int id) {
        return scheduled.remove(id) != null;
    }

    public static synchronized boolean unscheduleAllNotifications() {
        scheduled.clear();
        return true;
    }

    public static boolean readyForNotificationService() {
        return true;
    }

    public static boolean setPushPollRequestUrlString(String url, String parameters, int a, int b, int c, int d) {
        pushPollUrl = url + "?" + parameters;
        return true;
    }

    public static String getPushPollUrl() {
        return pushPollUrl;
    }
}
