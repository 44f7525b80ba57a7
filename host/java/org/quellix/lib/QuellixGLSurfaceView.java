package org.quellix.lib;

/** The GL surface's view, which shows and hides the on-screen keyboard. */
public final class QuellixGLSurfaceView {
    private static volatile boolean keyboardOpen;

    private QuellixGLSurfaceView() {}

    public static void openIMEKeyboard() {
        keyboardOpen = true;
    }

    public static void closeIMEKeyboard() {
        keyboardOpen = false;
    }

    public static boolean isKeyboardOpen() {
        return keyboardOpen;
    }
}
