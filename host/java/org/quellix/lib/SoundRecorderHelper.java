package org.quellix.lib;

import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;

/**
 * Records the player's voice. The desktop has no microphone: a recording is one second of silence, written as a
 * WAV file in record/ under the cache directory, and playing one does nothing.
 */
public final class SoundRecorderHelper {
    private static final int SAMPLE_RATE = 8000;

    private static volatile boolean recording;
    private static volatile int count;
    private static volatile int lastSeconds;

    private SoundRecorderHelper() {}

    public static boolean startRecord() {
        recording = true;
        return true;
    }

    /** The recorded file, or "" when nothing was being recorded or it could not be written. */
    public static String stopRecord() {
        lastSeconds = 0;
        if (!recording)
            return "";
        recording = false;
        String cache = QuellixHelper.getSdcardCachePath();
        if (cache.isEmpty())
            return "";
        File file = new File(cache + "record", "voice" + (++count) + ".wav");
        try {
            file.getParentFile().mkdirs();
            Files.write(file.toPath(), silence(SAMPLE_RATE));
        } catch (IOException e) {
            System.err.println("stopRecord: " + e.getMessage());
            return "";
        }
        lastSeconds = 1;
        return file.getAbsolutePath();
    }

    public static int getRecordSecond() {
        return lastSeconds;
    }

    public static void playRecord(String path) {}

    /** 8-bit mono PCM. */
    private static byte[] silence(int samples) {
        ByteBuffer wav = ByteBuffer.allocate(44 + samples).order(ByteOrder.LITTLE_ENDIAN);
        wav.put("RIFF".getBytes()).putInt(36 + samples).put("WAVE".getBytes());
        wav.put("fmt ".getBytes()).putInt(16).putShort((short) 1).putShort((short) 1);
        wav.putInt(SAMPLE_RATE).putInt(SAMPLE_RATE).putShort((short) 1).putShort((short) 8);
        wav.put("data".getBytes()).putInt(samples);
        for (int i = 0; i < samples; i++) wav.put((byte) 0x80);
        return wav.array();
    }
}
