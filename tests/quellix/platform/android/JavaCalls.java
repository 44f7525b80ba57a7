package org.quellix.tests;

/** Static methods for the native side to call, one for each way a call can go. */
public final class JavaCalls {
    private JavaCalls() {}

    public static int calls;

    public static void count() {
        ++calls;
    }

    public static int twice(int value) {
        return value * 2;
    }

    public static long widen(int value) {
        return (long) value << 32;
    }

    public static boolean not(boolean value) {
        return !value;
    }

    public static double half(double value) {
        return value / 2;
    }

    public static String joined(String first, int middle, String last) {
        return first + middle + last;
    }

    public static String echo(String text) {
        return text;
    }

    public static String nothing() {
        return null;
    }

    public static int fails() {
        throw new IllegalStateException("fails on purpose");
    }

    public static void failsWithoutResult() {
        throw new IllegalStateException("fails on purpose");
    }

    public static String failsWithText() {
        throw new IllegalStateException("fails on purpose");
    }
}
