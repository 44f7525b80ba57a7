package org.quellix.lib;

/** The GL surface's renderer: it hands the library its surface, each frame and each input event. */
public final class QuellixRenderer {
    private static volatile double animationInterval = 1.0 / 60;

    private QuellixRenderer() {}

    /** The frame period that the library asks for, in seconds. */
    public static void setAnimationInterval(double seconds) {
        animationInterval = seconds;
    }

    public static double getAnimationInterval() {
        return animationInterval;
    }

    public static native void nativeInit(int width, int height);
    public static native void nativeRender();
    public static native void nativeOnPause();
    public static native void nativeOnResume();
    public static native void nativeTouchesBegin(int id, float x, float y);
    public static native void nativeTouchesEnd(int id, float x, float y);
    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
    public static native boolean nativeKeyDown(int keyCode);
    public static native void nativeInsertText(String text);
    public static native void nativeDeleteBackward();
    public static native String nativeGetContentText();
}
