package org.quellix.host;

import java.io.File;
import java.io.IOException;
import java.io.RandomAccessFile;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * Prints the lines of the game's client.log that a filter keeps, as the library writes them: "lua" the scripts'
 * lines, "error" the lines of every source at Error level, "all" every line.
 */
public final class HostLogTail {
    public static final String FILTERS = "lua, error or all";

    private final File file;
    private final String filter;
    private long position;
    private byte[] partial = new byte[0];
    private boolean lastKept;

    public HostLogTail(File file, String filter) {
        if (!filter.equals("lua") && !filter.equals("error") && !filter.equals("all")) {
            throw new IllegalArgumentException("--log wants " + FILTERS + ", not " + filter);
        }
        this.file = file;
        this.filter = filter;
    }

    /** Prints the whole lines written since the last call; a log that was started again is read from its start. */
    public void poll() {
        try (RandomAccessFile log = new RandomAccessFile(file, "r")) {
            if (log.length() < position) {
                position = 0;
                partial = new byte[0];
            }
            byte[] added = new byte[(int) Math.min(log.length() - position, 1 << 20)];
            log.seek(position);
            log.readFully(added);
            position += added.length;
            byte[] text = new byte[partial.length + added.length];
            System.arraycopy(partial, 0, text, 0, partial.length);
            System.arraycopy(added, 0, text, partial.length, added.length);
            int start = 0;
            for (int i = 0; i < text.length; i++) {
                if (text[i] != '\n')
                    continue;
                print(new String(text, start, i - start, StandardCharsets.UTF_8));
                start = i + 1;
            }
            partial = Arrays.copyOfRange(text, start, text.length);
        } catch (IOException e) {
            // Not written yet.
        }
    }

    /** A line that does not start with a time stamp goes on the message of the line before it. */
    private void print(String line) {
        if (line.startsWith("[")) {
            lastKept = switch (filter) {
                case "lua" -> line.contains("] lua (");
                case "error" -> line.contains(" (Error): ");
                default -> true;
            };
        }
        if (lastKept) System.out.println(line);
    }
}
