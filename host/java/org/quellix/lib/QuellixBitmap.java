package org.quellix.lib;

import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.image.BufferedImage;

/** Measures text as the device's text renderer would, with the system font. */
public final class QuellixBitmap {
    private QuellixBitmap() {}

    private static FontMetrics metrics(float size) {
        BufferedImage image = new BufferedImage(1, 1, BufferedImage.TYPE_INT_ARGB);
        return image.createGraphics().getFontMetrics(new Font(Font.SANS_SERIF, Font.PLAIN, Math.round(size)));
    }

    /** The largest font size whose line fits the height in pixels. */
    public static int getFontSizeAccordingHeight(int height) {
        int size = 1;
        while (size < 512 && metrics(size + 1).getHeight() <= height) size++;
        return size;
    }

    /** The text cut to fit the width, with "..." in place of what was cut. */
    public static String getStringWithEllipsis(String text, float width, float fontSize) {
        FontMetrics metrics = metrics(fontSize);
        if (text == null || metrics.stringWidth(text) <= width)
            return text == null ? "" : text;
        int end = text.length();
        while (end > 0 && metrics.stringWidth(text.substring(0, end) + "...") > width) end--;
        return text.substring(0, end) + "...";
    }
}
