package com.vornix.talvera.kemlo;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import javax.imageio.ImageIO;
import org.quellix.host.HostEditDialog;
import org.quellix.host.HostLogTail;
import org.quellix.host.HostWindow;
import org.quellix.lib.PlatformHelper;
import org.quellix.lib.QuellixGLSurfaceView;
import org.quellix.lib.QuellixHelper;
import org.quellix.lib.QuellixRenderer;

/**
 * The game's activity on the desktop: it opens the window, loads the library and drives it one frame per
 * animation interval, all on this one thread, with the mouse as a finger and Escape as the back key.
 */
public final class TalveraMainActivity {
    private static final int KEY_BACK = 4;

    private static final String USAGE =
        String.join("\n", "usage: ./run [--apk FILE] [--data DIR] [--headless] [--size WxH] [--frames N]",
            "             [--screenshot FILE.png] [--input FILE] [--log lua|error|all]", "",
            "  --apk FILE         a zip whose assets/ holds the game's files; without it, an empty running scene",
            "  --data DIR         the writable root: client.log, UserDefault.xml and cache/ (default build/data)",
            "  --headless         draw off-screen, without a display; message boxes are printed",
            "  --size WxH         the surface in pixels (default 960x640)",
            "  --frames N         end the game cleanly after N frames",
            "  --screenshot FILE  save the last of the --frames as PNG",
            "  --input FILE       replay lines: FRAME down|move|up|cancel ID X Y, FRAME key CODE,",
            "                     FRAME text TEXT, FRAME pause|resume",
            "  --log WHAT         print client.log's lines as they are written: the scripts' (lua), those at Error",
            "                     level (error) or all", "", "The exit status is 0 after a clean end.");

    private String apk = "";
    private String data = System.getProperty("quellix.defaultData", "build/data");
    private boolean headless;
    private int width = 960;
    private int height = 640;
    private long frames = -1;
    private String screenshot;
    private String logFilter;
    private HostLogTail logTail;
    private final Map<Long, List<String[]>> input = new TreeMap<>();

    private TalveraMainActivity() {}

    /** Draws the running scene's window rectangle into a PNG or JPEG file under the writable path. */
    public static native boolean nativeScreenShot(String path, int x, int y, int width, int height);

    public static void main(String[] args) {
        TalveraMainActivity activity = new TalveraMainActivity();
        try {
            if (!activity.parse(args)) {
                System.out.println(USAGE);
                System.exit(0);
            }
            System.exit(activity.run());
        } catch (IllegalArgumentException e) {
            System.err.println("run: " + e.getMessage());
            System.exit(2);
        }
    }

    /** False when only the usage was asked for. */
    private boolean parse(String[] args) {
        for (int i = 0; i < args.length; i++) {
            String option = args[i];
            switch (option) {
                case "--help", "-h" -> {
                    return false;
                }
                case "--headless" -> headless = true;
                case "--apk" -> apk = existing(value(args, ++i, option), "APK");
                case "--data" -> data = value(args, ++i, option);
                case "--size" -> size(value(args, ++i, option));
                case "--frames" -> frames = count(value(args, ++i, option));
                case "--screenshot" -> screenshot = png(value(args, ++i, option));
                case "--input" -> readInput(existing(value(args, ++i, option), "input file"));
                case "--log" -> logFilter = value(args, ++i, option);
                default -> throw new IllegalArgumentException("unknown option " + option + " (see --help)");
            }
        }
        if (logFilter != null) logTail = new HostLogTail(new File(data, "client.log"), logFilter);
        if (screenshot != null && frames < 0)
            throw new IllegalArgumentException("--screenshot saves the frame that --frames ends on; give --frames too");
        return true;
    }

    private static String value(String[] args, int i, String option) {
        if (i >= args.length) throw new IllegalArgumentException(option + " needs a value");
        return args[i];
    }

    private static String existing(String path, String what) {
        if (!new File(path).isFile()) throw new IllegalArgumentException("no such " + what + ": " + path);
        return path;
    }

    private static String png(String path) {
        if (!path.toLowerCase().endsWith(".png")) throw new IllegalArgumentException("the screenshot must be a .png");
        return path;
    }

    private void size(String text) {
        String[] parts = text.split("x");
        try {
            if (parts.length != 2) throw new NumberFormatException();
            width = Integer.parseInt(parts[0]);
            height = Integer.parseInt(parts[1]);
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("--size wants WxH, such as 960x640, not " + text);
        }
        if (width < 1 || height < 1 || width > 8192 || height > 8192) {
            throw new IllegalArgumentException("--size out of range: " + text);
        }
    }

    private static long count(String text) {
        try {
            long n = Long.parseLong(text);
            if (n < 1) throw new NumberFormatException();
            return n;
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException("--frames wants a count of 1 or more, not " + text);
        }
    }

    private void readInput(String path) {
        List<String> lines;
        try {
            lines = Files.readAllLines(new File(path).toPath(), StandardCharsets.UTF_8);
        } catch (IOException e) {
            throw new IllegalArgumentException("cannot read " + path + ": " + e.getMessage());
        }
        for (int n = 0; n < lines.size(); n++) {
            String line = lines.get(n).strip();
            if (line.isEmpty() || line.startsWith("#")) continue;
            String[] words = line.split(" ", 3);
            String where = path + ":" + (n + 1) + ": ";
            try {
                long frame = Long.parseLong(words[0]);
                if (frame < 0 || words.length < 2) throw new NumberFormatException();
                String kind = words[1];
                String[] event;
                switch (kind) {
                    case "down", "move", "up", "cancel" -> {
                        String[] rest = words.length == 3 ? words[2].split(" ") :
                    new String[0];
                    if (rest.length != 3)
                        throw new NumberFormatException();
                    Integer.parseInt(rest[0]);
                    Float.parseFloat(rest[1]);
                    Float.parseFloat(rest[2]);
                    event = new String[] {kind, rest[0], rest[1], rest[2]};
            }
            case "key"
                -> {if (words.length != 3) throw new NumberFormatException(); Integer.parseInt(words[2].strip());
                    event = new String[] {kind,
                        words[2].strip()};} case "text" -> event = new String[] {kind, words.length == 3 ? words[2]:
                ""
        };
                    case "pause", "resume" -> event = new String[] {kind};
                    default -> throw new IllegalArgumentException(where + "unknown event " + kind);
                }
                input.computeIfAbsent(frame, f -> new ArrayList<>()).add(event);
            } catch (NumberFormatException e) {
                throw new IllegalArgumentException(where + "wants FRAME EVENT ...: " + line);
            }
        }
    }

    private int run() {
        File root = new File(data);
        if (!root.isDirectory() && !root.mkdirs()) throw new IllegalArgumentException("cannot make " + data);
        if (!headless && !HostWindow.hasDisplay()) {
            System.err.println("run: no display, so running headless");
            headless = true;
        }
        if (headless) HostWindow.useOffscreenVideo();
        if (!HostWindow.open("Talvera", width, height)) return 1;
        try {
            System.loadLibrary("quellix");
            QuellixHelper.configure(root.getAbsolutePath(), apk == null ? "" : new File(apk).getAbsolutePath(),
                    width, height);
                        QuellixRenderer.nativeInit(width, height);
                        boolean ended = loop();
                        if (logTail != null)
                            logTail.poll();
                        return ended ? 0 : 1;
    }
    finally {
        HostWindow.close();
    }
}

/** False when the frames could not all be shown or saved. */
private boolean loop() {
    float[] position = new float[2];
    boolean paused = false;
    boolean saved = true;
    long next = System.nanoTime();
    HostEditDialog dialog = new HostEditDialog("Talvera");
    for (long frame = 0; !QuellixHelper.isTerminated(); frame++) {
        for (String[] event : input.getOrDefault(frame, List.of())) replay(event);
        int polled;
        while ((polled = HostWindow.pollEvent(position)) != HostWindow.NO_EVENT) {
            switch (polled) {
                    case HostWindow.FINGER_DOWN -> QuellixRenderer.nativeTouchesBegin(0, position[0], position[1]);
                    case HostWindow.FINGER_MOVE -> QuellixRenderer.nativeTouchesMove(
                            new int[] {0}, new float[] {position[0]}, new float[] {position[1]});
                    case HostWindow.FINGER_UP -> QuellixRenderer.nativeTouchesEnd(0, position[0], position[1]);
                    case HostWindow.BACK_KEY, HostWindow.QUIT -> QuellixRenderer.nativeKeyDown(KEY_BACK);
                    case HostWindow.TEXT -> dialog.type(HostWindow.takeText());
                    case HostWindow.BACKSPACE -> dialog.erase();
                    case HostWindow.ENTER -> dialog.enter();
                    case HostWindow.PAUSE -> {
                        if (!paused) QuellixRenderer.nativeOnPause();
                        paused = true;
                    }
                    case HostWindow.RESUME -> {
                        if (paused) QuellixRenderer.nativeOnResume();
                        paused = false;
                    }
                    default -> {}
                }
            }
            if (QuellixHelper.isTerminated()) break;
            PlatformHelper.deliverAnswers();
            dialog.poll();
            if (logTail != null) logTail.poll();
            QuellixRenderer.nativeRender();
            boolean last = frames > 0 && frame + 1 >= frames;
            if (last && screenshot != null && !saveScreenshot()) saved = false;
            HostWindow.swapBuffers();
            if (last) {
                // Ends the game as the back key does, so that the library purges and writes out its log.
                QuellixRenderer.nativeKeyDown(KEY_BACK);
                QuellixRenderer.nativeRender();
                return saved;
            }
            next += (long) (QuellixRenderer.getAnimationInterval() * 1e9);
            long wait = next - System.nanoTime();
            if (wait > 0) {
                try {
                    Thread.sleep(wait / 1_000_000, (int) (wait % 1_000_000));
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                    return false;
                }
            } else {
                next = System.nanoTime();
            }
        }
        // The game ended by itself (the scripts' ExitGame, the back key) before the frame the screenshot is of.
        if (screenshot != null) {
            System.err.println("run: the game ended before frame " + frames + ", so " + screenshot + " was not saved");
            return false;
        }
        return true;
    }

    private static void replay(String[] event) {
        switch (event[0]) {
            case "down", "up" -> {
                int id = Integer.parseInt(event[1]);
                float x = Float.parseFloat(event[2]);
                float y = Float.parseFloat(event[3]);
                if (event[0].equals("down")) {
                    QuellixRenderer.nativeTouchesBegin(id, x, y);
                } else {
                    QuellixRenderer.nativeTouchesEnd(id, x, y);
                }
            }
            case "move", "cancel" -> {
                int[] ids = {Integer.parseInt(event[1])};
                float[] xs = {Float.parseFloat(event[2])};
                float[] ys = {Float.parseFloat(event[3])};
                if (event[0].equals("move")) {
                    QuellixRenderer.nativeTouchesMove(ids, xs, ys);
                } else {
                    QuellixRenderer.nativeTouchesCancel(ids, xs, ys);
                }
            }
            case "key" -> QuellixRenderer.nativeKeyDown(Integer.parseInt(event[1]));
            case "text" -> {
                if (QuellixHelper.getPendingDialog() != null) {
                    QuellixHelper.answerDialog(event[1]);
                } else if (QuellixGLSurfaceView.isKeyboardOpen()) {
                    QuellixRenderer.nativeInsertText(event[1]);
                } else {
                    System.err.println("run: nothing takes typed text: " + event[1]);
                }
            }
            case "pause" -> QuellixRenderer.nativeOnPause();
            case "resume" -> QuellixRenderer.nativeOnResume();
            default -> {}
        }
    }

    private boolean saveScreenshot() {
        int[] argb = new int[width * height];
        if (!HostWindow.readPixels(argb, width, height)) {
            System.err.println("run: no pixels to save");
            return false;
        }
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, width, height, argb, 0, width);
        try {
            File file = new File(screenshot).getAbsoluteFile();
            if (file.getParentFile() != null) file.getParentFile().mkdirs();
            return ImageIO.write(image, "png", file);
        } catch (IOException e) {
            System.err.println("run: cannot save " + screenshot + ": " + e.getMessage());
            return false;
        }
    }
}
