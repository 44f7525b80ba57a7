package org.quellix.lib;

/** A push service. The desktop registers with none: every step succeeds and nothing ever arrives. */
public final class MiPushHelper {
    private static final PushRegistration registration = new PushRegistration();
    private static volatile String account = "";

    private MiPushHelper() {}

    public static boolean InitPush() {
        return registration.start();
    }

    public static boolean ResumePush() {
        return registration.start();
    }

    public static boolean StopPush() {
        return registration.stop();
    }

    public static boolean isRunning() {
        return registration.isRunning();
    }

    public static void SetPushTag(String value) {
        registration.setTag(value);
    }

    public static String getTag() {
        return registration.getTag();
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
