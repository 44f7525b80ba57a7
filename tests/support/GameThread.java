package org.quellix.tests;

/**
 * The test program's own thread as the game's Java side sees its GL thread: the tests run inside a native method of a
 * class from the game's class loader, as the renderer's calls do.
 */
public final class GameThread {
    private GameThread() {}

    public static native int runTests();
}
