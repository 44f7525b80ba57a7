package org.quellix.lib;

/** The device's accelerometer. The desktop has none, so no reading ever arrives. */
public final class QuellixAccelerometer {
    private QuellixAccelerometer() {}

    public static native void onSensorChanged(float x, float y, float z, long timestamp);
}
