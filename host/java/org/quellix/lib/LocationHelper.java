package org.quellix.lib;

/**
 * The device's position. The desktop has no receiver: it stays at a fixed place until {@link #moveTo} moves it,
 * as a new fix would.
 */
public final class LocationHelper {
    private static final double EARTH_RADIUS_METRES = 6_371_000;

    private static volatile double latitude = 21.0285;
    private static volatile double longitude = 105.8542;
    private static volatile boolean pending;

    private LocationHelper() {}

    public static void startUpdatingLocation() {}

    public static void stopUpdatingLocation() {}

    /** A new fix; the library hears of it at its next poll. */
    public static void moveTo(double newLatitude, double newLongitude) {
        latitude = newLatitude;
        longitude = newLongitude;
        pending = true;
    }

    public static boolean isPendingUpdate() {
        return pending;
    }

    public static void setPendingUpdate(boolean value) {
        pending = value;
    }

    public static double getLatitude() {
        return latitude;
    }

    public static double getLongitude() {
        return longitude;
    }

    /** The great-circle distance in metres between two (latitude, longitude) points in degrees. */
    public static double calcGPSDistance(double latitude1, double longitude1, double latitude2, double longitude2) {
        double phi1 = Math.toRadians(latitude1);
        double phi2 = Math.toRadians(latitude2);
        double dPhi = phi2 - phi1;
        double dLambda = Math.toRadians(longitude2 - longitude1);
        double h =
            Math.pow(Math.sin(dPhi / 2), 2) + Math.cos(phi1) * Math.cos(phi2) * Math.pow(Math.sin(dLambda / 2), 2);
        return 2 * EARTH_RADIUS_METRES * Math.asin(Math.min(1, Math.sqrt(h)));
    }
}
