package org.quellix.lib;

/** What the native library asks of the application. */
public final class QuellixHelper {
    private QuellixHelper() {}

    /**
     * Shows a message without waiting for it to be read. The desktop has no dialog that would not block the
     * frame loop, so the message goes to standard error.
     */
    public static void showDialog(String title, String message) {
        System.err.println(title + ": " + message);
    }
}
