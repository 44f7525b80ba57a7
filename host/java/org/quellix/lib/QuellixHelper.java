package org.quellix.lib;

import java.awt.Font;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.net.NetworkInterface;
import java.net.SocketException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Collections;
import java.util.Enumeration;
import java.util.Locale;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import org.quellix.host.HostAudio;

/** What the native library asks of the application. Every method runs on the thread that drives the library. */
public final class QuellixHelper {
    private static final String ASSETS = "assets/";

    private static volatile String dataRoot = "";
    private static volatile String apkPath = "";
    private static volatile float screenWidth;
    private static volatile float screenHeight;
    private static volatile boolean accelerometerOn;
    private static volatile boolean terminated;
    private static volatile String pendingDialog;
    private static volatile String pendingTitle = "";
    private static volatile int pendingMaxLength;

    private QuellixHelper() {}

    public static native void nativeSetApkPath(String path);
    public static native void nativeSetExternalAssetPath(String path);
    public static native void nativeSetEditTextDialogResult(byte[] text);
    public static native void nativeReceiveMemoryWarning();

    /** Where the game writes, and the APK it reads its assets from (empty for none). */
    public static void configure(String root, String apk, int width, int height) {
        dataRoot = root.endsWith("/") ? root : root + "/";
        apkPath = apk;
        screenWidth = width;
        screenHeight = height;
        nativeSetApkPath(apk);
    }

    /** Whether the library has ended the game. */
    public static boolean isTerminated() {
        return terminated;
    }

    /** The message of the edit dialog that waits for an answer, or null. */
    public static String getPendingDialog() {
        return pendingDialog;
    }

    /** The title of the edit dialog that waits, its placeholder. */
    public static String getPendingTitle() {
        return pendingTitle;
    }

    /** The most characters the waiting dialog takes; 0 or less for no limit. */
    public static int getPendingMaxLength() {
        return pendingMaxLength;
    }

    /** Answers the open edit dialog. */
    public static void answerDialog(String text) {
        pendingDialog = null;
        nativeSetEditTextDialogResult(text.getBytes(StandardCharsets.UTF_8));
    }

    public static boolean isAccelerometerOn() {
        return accelerometerOn;
    }

    /**
     * Shows a message without waiting for it to be read. The desktop has no dialog that would not block the
     * frame loop, so the message goes to standard error.
     */
    public static void showDialog(String title, String message) {
        System.err.println(title + ": " + message);
    }

    /** Opens the edit dialog; the answer comes later, through {@link #answerDialog}. */
    public static void showEditTextDialog(
        String title, String message, int inputMode, int inputFlag, int returnType, int maxLength) {
        pendingTitle = title;
        pendingMaxLength = maxLength;
        pendingDialog = message;
        System.err.println("edit dialog: " + title + ": " + message);
    }

    /** The device would end the process; the host ends its frame loop after the current call. */
    public static void terminateProcess() {
        terminated = true;
    }

    public static String getQuellixPackageName() {
        return "com.vornix.talvera.kemlo";
    }

    public static String getCurrentLanguage() {
        return Locale.getDefault().getLanguage();
    }

    public static void enableAccelerometer() {
        accelerometerOn = true;
    }

    public static void disableAccelerometer() {
        accelerometerOn = false;
    }

    public static void setAccelerometerInterval(int milliseconds) {}

    /** A desktop screen's density. */
    public static int getDPI() {
        return 160;
    }

    public static float getScreenWidth() {
        return screenWidth;
    }

    public static float getScreenHeight() {
        return screenHeight;
    }

    public static float getScreenMetricsWidth() {
        return screenWidth;
    }

    public static float getScreenMetricsHeight() {
        return screenHeight;
    }

    /** The diagonal at the desktop's density. */
    public static float getScreenInches() {
        return (float) (Math.hypot(screenWidth, screenHeight) / getDPI());
    }

    /** The width of the text in pixels in the system font. */
    public static float getStringSizeWithFontSize(String text, int size) {
        BufferedImage image = new BufferedImage(1, 1, BufferedImage.TYPE_INT_ARGB);
        return image.createGraphics().getFontMetrics(new Font(Font.SANS_SERIF, Font.PLAIN, size)).stringWidth(text);
    }

    public static String getSdcardRootPath() {
        return dataRoot;
    }

    public static String getSdcardCachePath() {
        return dataRoot.isEmpty() ? "" : dataRoot + "cache/";
    }

    public static long getNativeHeapSize() {
        return Runtime.getRuntime().maxMemory();
    }

    public static long getNativeHeapAllocateSize() {
        return Runtime.getRuntime().totalMemory() - Runtime.getRuntime().freeMemory();
    }

    public static long getNativeHeapFreeSize() {
        return Runtime.getRuntime().freeMemory();
    }

    public static long getVailMemory() {
        return Runtime.getRuntime().freeMemory();
    }

    /** The bytes of a file, or of an APK asset ("assets/..."); null when there are none. */
    private static byte[] readSound(String path) {
        try {
            if (!path.startsWith(ASSETS))
                return Files.readAllBytes(Path.of(path));
            try (ZipFile apk = new ZipFile(apkPath)) {
                ZipEntry entry = apk.getEntry(path);
                if (entry == null)
                    return null;
                try (InputStream in = apk.getInputStream(entry)) {
                    return in.readAllBytes();
                }
            }
        } catch (IOException e) {
            System.err.println("no sound at " + path + ": " + e.getMessage());
            return null;
        }
    }

    private static volatile boolean audioTried;
    private static volatile boolean audioOpen;

    private static boolean audio() {
        if (!audioTried) {
            audioTried = true;
            audioOpen = HostAudio.open();
        }
        return audioOpen;
    }

    public static void playBackgroundMusic(String path, boolean loop) {
        if (!audio())
            return;
        byte[] data = readSound(path);
        if (data != null)
            HostAudio.playMusic(data, loop);
    }

    public static void stopBackgroundMusic() {
        if (audio())
            HostAudio.stopMusic();
    }

    public static void pauseBackgroundMusic() {
        if (audio())
            HostAudio.pauseMusic();
    }

    public static void resumeBackgroundMusic() {
        if (audio())
            HostAudio.resumeMusic();
    }

    public static boolean isBackgroundMusicPlaying() {
        return audio() && HostAudio.isMusicPlaying();
    }

    public static void setBackgroundMusicVolume(float volume) {
        if (audio())
            HostAudio.setMusicVolume(volume);
    }

    public static int playEffect(String path, boolean loop) {
        if (!audio())
            return 0;
        byte[] data = readSound(path);
        return data == null ? 0 : HostAudio.playEffect(data, loop);
    }

    public static void stopEffect(int id) {
        if (audio())
            HostAudio.stopEffect(id);
    }

    public static void stopAllEffects() {
        if (audio())
            HostAudio.stopAllEffects();
    }

    public static void setEffectsVolume(float volume) {
        if (audio())
            HostAudio.setEffectsVolume(volume);
    }

    public static void endAudio() {
        if (audioOpen)
            HostAudio.close();
        audioTried = false;
        audioOpen = false;
    }

    /** Copies the APK asset at the path (below assets/) to the same path under the writable root. */
    public static boolean exportResourceFile(String path, boolean replace) {
        try (ZipFile apk = new ZipFile(apkPath)) {
            ZipEntry entry = apk.getEntry(ASSETS + path);
            return entry != null && !entry.isDirectory() && export(apk, entry, path, replace);
        } catch (IOException e) {
            System.err.println("exportResourceFile " + path + ": " + e.getMessage());
            return false;
        }
    }

    /** Copies every file of the APK's asset directory at the path to the writable root. */
    public static boolean exportResourceDirectory(String path, boolean replace) {
        String prefix = ASSETS + (path.endsWith("/") ? path : path + "/");
        try (ZipFile apk = new ZipFile(apkPath)) {
            boolean any = false;
            for (Enumeration<? extends ZipEntry> entries = apk.entries(); entries.hasMoreElements();) {
                ZipEntry entry = entries.nextElement();
                if (entry.isDirectory() || !entry.getName().startsWith(prefix))
                    continue;
                if (!export(apk, entry, entry.getName().substring(ASSETS.length()), replace))
                    return false;
                any = true;
            }
            return any;
        } catch (IOException e) {
            System.err.println("exportResourceDirectory " + path + ": " + e.getMessage());
            return false;
        }
    }

    private static boolean export(ZipFile apk, ZipEntry entry, String relative, boolean replace) throws IOException {
        Path root = Path.of(dataRoot).toAbsolutePath().normalize();
        Path target = root.resolve(relative).normalize();
        // An entry's name must not lead out of the writable root.
        if (!target.startsWith(root) || target.equals(root))
            return false;
        if (!replace && Files.exists(target))
            return true;
        Files.createDirectories(target.getParent());
        Path part = target.resolveSibling(target.getFileName() + ".part");
        try (InputStream in = apk.getInputStream(entry)) {
            Files.copy(in, part, StandardCopyOption.REPLACE_EXISTING);
            Files.move(part, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException e) {
            // A disk without room leaves no half-written copy behind.
            Files.deleteIfExists(part);
            throw e;
        }
        return true;
    }

    /** This machine's id where the system keeps one. */
    public static String getDeviceId() {
        try {
            String id = Files.readString(Path.of("/etc/machine-id")).strip();
            if (!id.isEmpty())
                return id;
        } catch (IOException | SecurityException e) {
            // No id kept: a fixed one.
        }
        return "desktop";
    }

    public static String getDeviceModelWithManu() {
        return "desktop " + System.getProperty("os.arch");
    }

    /** The first network card's address, or zeros. */
    public static String getMacAddress() {
        try {
            for (NetworkInterface card : Collections.list(NetworkInterface.getNetworkInterfaces())) {
                byte[] address = card.isLoopback() ? null : card.getHardwareAddress();
                if (address == null || address.length == 0)
                    continue;
                StringBuilder text = new StringBuilder();
                for (byte b : address) text.append(text.length() == 0 ? "" : ":").append(String.format("%02X", b));
                return text.toString();
            }
        } catch (SocketException e) {
            // No cards to ask.
        }
        return "00:00:00:00:00:00";
    }

    public static String getAndroidVersion() {
        return System.getProperty("os.name") + " " + System.getProperty("os.version");
    }

    /** The desktop plays an Android 11 device. */
    public static String getSdkVersion() {
        return "30";
    }

    public static String getManufacturer() {
        return "desktop";
    }

    /** The battery's charge where the machine has one; a machine without is always full. */
    public static int getBatteryLevel() {
        try {
            return Integer.parseInt(Files.readString(Path.of("/sys/class/power_supply/BAT0/capacity")).strip());
        } catch (IOException | NumberFormatException | SecurityException e) {
            return 100;
        }
    }

    /** Whether a card other than the loopback is up. */
    public static boolean isInternetConnected() {
        return anyCardUp("");
    }

    public static boolean isWifiConnected() {
        return anyCardUp("wl");
    }

    private static boolean anyCardUp(String prefix) {
        try {
            for (NetworkInterface card : Collections.list(NetworkInterface.getNetworkInterfaces())) {
                if (card.isUp() && !card.isLoopback() && card.getName().startsWith(prefix))
                    return true;
            }
        } catch (SocketException e) {
            // No cards to ask.
        }
        return false;
    }

    /** A desktop has no mobile network. */
    public static boolean is2GConnected() {
        return false;
    }

    public static boolean is3GConnected() {
        return false;
    }

    public static boolean is4GConnected() {
        return false;
    }

    private static volatile String openedLink = "";
    private static volatile String updatePrompt = "";

    /** The desktop opens no browser: the link is printed. */
    public static void openLink(String url) {
        openedLink = url;
        System.err.println("link: " + url);
    }

    public static String getOpenedLink() {
        return openedLink;
    }

    public static void popUpdateAlertView(String a, String b, String c, String d, String e) {
        updatePrompt = String.join("|", a, b, c, d, e);
        System.err.println("update prompt: " + updatePrompt);
    }

    public static String getUpdatePrompt() {
        return updatePrompt;
    }

    /** Crash reports of earlier runs, in crash/ under the writable root. */
    private static File[] crashFiles() {
        File[] files = dataRoot.isEmpty() ? null : new File(dataRoot, "crash").listFiles(File::isFile);
        return files == null ? new File[0] : files;
    }

    public static String isCrashFileExist() {
        return crashFiles().length > 0 ? "1" : "0";
    }

    /** The text of the newest crash report, or "". */
    public static String readNewestCrashFile() {
        File newest = null;
        for (File file : crashFiles()) {
            if (newest == null || file.lastModified() > newest.lastModified())
                newest = file;
        }
        try {
            return newest == null ? "" : Files.readString(newest.toPath(), StandardCharsets.UTF_8);
        } catch (IOException e) {
            return "";
        }
    }
}
