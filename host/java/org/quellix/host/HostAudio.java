package org.quellix.host;

/**
 * The desktop's speaker: background music and sound effects from their encoded bytes. Without a sound device
 * {@link #open} answers false and every other call does nothing.
 */
public final class HostAudio {
    static {
        System.loadLibrary("quellix_host");
    }

    private HostAudio() {}

    public static native boolean open();
    public static native void close();
    public static native boolean playMusic(byte[] data, boolean loop);
    public static native void stopMusic();
    public static native void pauseMusic();
    public static native void resumeMusic();
    public static native boolean isMusicPlaying();
    public static native void setMusicVolume(float volume);
    /** The effect's id, or 0 when it cannot be played. */
    public static native int playEffect(byte[] data, boolean loop);
    public static native void stopEffect(int id);
    public static native void stopAllEffects();
    public static native void setEffectsVolume(float volume);
}
