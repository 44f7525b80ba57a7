package org.quellix.host;

/**
 * The desktop's stand-in for the device's screen: one window with an OpenGL ES 2.0 context, whose mouse is a
 * finger and whose Escape key is the back key. Every method runs on the thread that opened the window.
 */
public final class HostWindow {
    /** What {@link #pollEvent} found. */
    public static final int NO_EVENT = 0;
    public static final int FINGER_DOWN = 1;
    public static final int FINGER_MOVE = 2;
    public static final int FINGER_UP = 3;
    public static final int BACK_KEY = 4;
    public static final int PAUSE = 5;
    public static final int RESUME = 6;
    public static final int QUIT = 7;
    /** Typed text, which {@link #takeText} gives; only while text input is on. */
    public static final int TEXT = 8;
    public static final int ENTER = 9;
    public static final int BACKSPACE = 10;

    static {
        System.loadLibrary("quellix_host");
    }

    private HostWindow() {}

    /** Opens the window and makes its context current; false, with the reason on standard error, when it cannot. */
    public static native boolean open(String title, int width, int height);

    /** Takes the next input event, or {@link #NO_EVENT}; a finger's position in pixels goes into {@code position}. */
    public static native int pollEvent(float[] position);

    /** The text of the last {@link #TEXT} event. */
    public static native String takeText();

    /** Turns the keyboard's text on or off; on, typing gives {@link #TEXT} events. */
    public static native void startTextInput();

    public static native void stopTextInput();

    public static native void setTitle(String title);

    public static native void swapBuffers();

    public static native void close();

    /** Makes {@link #open} draw off-screen, with no display. Call before opening. */
    public static native void useOffscreenVideo();

    /** Whether a display is there to show a window on. */
    public static native boolean hasDisplay();

    /** The colour buffer as ARGB, rows from the top; false without a context. */
    public static native boolean readPixels(int[] argb, int width, int height);
}
