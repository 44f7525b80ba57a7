package org.quellix.lib;

/** A push service. The desktop registers with none: every step succeeds and nothing ever arrives. */
public final class JPushHelper {
    private static volatile boolean running;
    private static volatile String tag = "";

    private JPushHelper() {}

    public static boolean InitPush() {
        running = true;
        return true;
    }

    public static boolean ResumePush() {
        running = true;
        return true;
    }

    public static boolean StopPush() {
        running = false;
        return true;
    }

    public static boolean isRunning() {
        return running;
    }

    public static void SetPushTag(String value) {
        tag = value;
    }

    public static String getTag() {
        return tag;
    }

    public static String GetPushRegID() {
        return "desktop-registration";
    }
}
