package org.quellix.lib;

/** A push service. The desktop registers with none: every step succeeds and nothing ever arrives. */
public final class MiPushHelper {
    private static volatile boolean running;
    private static volatile String tag = "";
    private static volatile String account = "";

    private MiPushHelper() {}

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

    public static void SetPushUserAccount(String value) {
        account = value;
    }

    public static void UnSetPushUserAccount(String value) {
        if (account.equals(value))
            account = "";
    }

    public static String getAccount() {
        return account;
    }
}
