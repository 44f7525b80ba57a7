package org.quellix.lib;

import java.util.ArrayList;
import java.util.List;

/**
 * The publisher's SDK. The desktop has none: sign-in answers with a fixed test account, and the other calls are
 * written down. Answers go back through the library's entry points at the next frame, as the SDK's would.
 */
public final class PlatformHelper {
    /** The test account's parameters, in pairs of key and value. */
    public static final String[] TEST_ACCOUNT = {"plat_user_name", "desktop_tester", "uid", "10001"};

    private static final List<Runnable> answers = new ArrayList<>();
    private static final List<String> calls = new ArrayList<>();
    private static volatile String clipboard = "";

    private PlatformHelper() {}

    public static native void nativeLoginCallback(int code, String a, String b, String c, String[] pairs);
    public static native void nativeLogoutCallback();
    public static native void nativeshareCallback();
    public static native void nativeRelogin();
    public static native void nativeSetDitchName(String name);
    public static native void nativeCallScriptFunc(String text);
    public static native void nativeSetRootDitchName();
    public static native void nativeLogInfo(String text);

    /** Delivers the answers that are due; the activity calls it before each frame. */
    public static void deliverAnswers() {
        List<Runnable> due;
        synchronized (answers) {
            due = new ArrayList<>(answers);
            answers.clear();
        }
        for (Runnable answer : due) answer.run();
    }

    /** Every call the library made since the last time, one to a line: "name argument,argument,...". */
    public static String takeCalls() {
        synchronized (calls) {
            String taken = String.join("\n", calls);
            calls.clear();
            return taken;
        }
    }

    private static void note(String name, Object... arguments) {
        StringBuilder line = new StringBuilder(name);
        for (int i = 0; i < arguments.length; i++) line.append(i == 0 ? " " : ",").append(arguments[i]);
        synchronized (calls) {
            calls.add(line.toString());
        }
    }

    private static void later(Runnable answer) {
        synchronized (answers) {
            answers.add(answer);
        }
    }

    public static void openLogin() {
        note("openLogin");
        later(() -> nativeLoginCallback(1, "", "", "", TEST_ACCOUNT.clone()));
    }

    public static void openLogin(int mode) {
        note("openLogin", mode);
        later(() -> nativeLoginCallback(1, "", "", "", TEST_ACCOUNT.clone()));
    }

    public static void logout(String text) {
        note("logout", text);
        later(PlatformHelper::nativeLogoutCallback);
    }

    public static void SwitchLogin(String text) {
        note("SwitchLogin", text);
    }

    public static String getChannelId() {
        return "desktop";
    }

    public static String getPlatformAppId() {
        return "10000";
    }

    public static void setUserInfo(int a, int b, int c, String d, String e, String f, String g, int h, String i) {
        note("setUserInfo", a, b, c, d, e, f, g, h, i);
    }

    public static void sendSDKStatistic(int code, String text) {
        note("sendSDKStatistic", code, text);
    }

    /** The generic channel: the desktop knows no code and answers "". */
    public static String CallPlatformFunc(int code, String text) {
        note("CallPlatformFunc", code, text);
        return "";
    }

    public static void DoAction(int action) {
        note("DoAction", action);
    }

    public static void openUserPanel() {
        note("openUserPanel");
    }

    public static void clearCache() {
        note("clearCache");
    }

    public static void CopyToClipBoard(String text) {
        clipboard = text;
    }

    public static String getClipboard() {
        return clipboard;
    }

    public static void openPay(int first, int second, int third, int fourth, int fifth, int sixth, String text1,
        String text2, String text3, String text4, float amount, String text5, String text6, String text7, String text8,
        String text9) {
        note("openPay", first, second, third, fourth, fifth, sixth, text1, text2, text3, text4, amount, text5, text6,
            text7, text8, text9);
    }
}
