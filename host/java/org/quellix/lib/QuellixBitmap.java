package org.quellix.lib;

import java.awt.BasicStroke;
import java.awt.Color;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics2D;
import java.awt.GraphicsEnvironment;
import java.awt.RenderingHints;
import java.awt.Shape;
import java.awt.font.FontRenderContext;
import java.awt.font.TextLayout;
import java.awt.geom.AffineTransform;
import java.awt.image.BufferedImage;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/** Measures text and draws it into bitmaps, as the device's text renderer would, with the system font. */
public final class QuellixBitmap {
    private QuellixBitmap() {}

    /** The face used for every font name the machine lacks. */
    private static final String SYSTEM_FACE = "WenQuanYi Micro Hei";

    // Alignment codes: the low nibble is horizontal (1 left, 2 right, 3 centre), the high one vertical (1 top,
    // 2 bottom, 3 centre).
    private static final int HORIZONTAL_RIGHT = 2;
    private static final int HORIZONTAL_CENTRE = 3;
    private static final int VERTICAL_BOTTOM = 2;
    private static final int VERTICAL_CENTRE = 3;

    private static Set<String> families;

    /** Hands the drawn bitmap to the library: width x height pixels of R, G, B, A bytes, colours premultiplied. */
    private static native void nativeInitBitmapDC(int width, int height, byte[] pixels);

    private static synchronized boolean hasFamily(String name) {
        if (families == null) {
            families = new HashSet<>(
                Arrays.asList(GraphicsEnvironment.getLocalGraphicsEnvironment().getAvailableFontFamilyNames()));
        }
        return families.contains(name);
    }

    private static Font font(String name, int style, float size) {
        String face = name != null && !name.isEmpty() && hasFamily(name) ? name : SYSTEM_FACE;
        return new Font(face, style, Math.max(1, Math.round(size)));
    }

    private static FontMetrics metrics(float size) {
        BufferedImage image = new BufferedImage(1, 1, BufferedImage.TYPE_INT_ARGB);
        return image.createGraphics().getFontMetrics(font(null, Font.PLAIN, size));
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

    /** The lines of the text, each broken where it would overrun the width (0: no limit). */
    private static List<String> lines(String text, FontMetrics metrics, int width) {
        List<String> lines = new ArrayList<>();
        for (String paragraph : text.split("\n", -1)) {
            if (width <= 0 || paragraph.isEmpty()) {
                lines.add(paragraph);
                continue;
            }
            int start = 0;
            while (start < paragraph.length()) {
                int end = start + 1;
                while (end < paragraph.length() && metrics.stringWidth(paragraph.substring(start, end + 1)) <= width)
                    end++;
                // Latin words break at their last blank when one is in the line.
                if (end < paragraph.length()) {
                    int blank = paragraph.lastIndexOf(' ', end);
                    if (blank > start)
                        end = blank + 1;
                }
                lines.add(paragraph.substring(start, end));
                start = end;
            }
        }
        return lines;
    }

    /**
     * Draws the text into a bitmap of the given size (0: the text's own) and hands it to the library before
     * returning. Colours are 0 to 1; the style is 2 for the bold face, else the regular one. False for no text.
     */
    public static boolean createTextBitmapShadowStroke(String text, String fontName, int fontSize, float red,
        float green, float blue, int alignment, int width, int height, boolean shadow, float shadowDX, float shadowDY,
        float shadowBlur, boolean stroke, float strokeRed, float strokeGreen, float strokeBlue, float strokeSize,
        int style) {
        if (text == null || text.isEmpty())
            return false;
        Font font = font(fontName, style == 2 ? Font.BOLD : Font.PLAIN, fontSize);
        FontMetrics metrics =
            new BufferedImage(1, 1, BufferedImage.TYPE_INT_ARGB).createGraphics().getFontMetrics(font);
        List<String> lines = lines(text, metrics, width);
        int lineHeight = metrics.getHeight();
        int margin = (int) Math.ceil(
            (stroke ? strokeSize : 0) + (shadow ? Math.max(Math.abs(shadowDX), Math.abs(shadowDY)) : 0));
        int textWidth = 0;
        for (String line : lines) textWidth = Math.max(textWidth, metrics.stringWidth(line));
        int textHeight = lineHeight * lines.size();
        int bitmapWidth = width > 0 ? width : textWidth + 2 * margin;
        int bitmapHeight = height > 0 ? height : textHeight + 2 * margin;
        if (bitmapWidth <= 0 || bitmapHeight <= 0)
            return false;

        BufferedImage image = new BufferedImage(bitmapWidth, bitmapHeight, BufferedImage.TYPE_INT_ARGB_PRE);
        Graphics2D graphics = image.createGraphics();
        graphics.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
        graphics.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
        graphics.setFont(font);
        FontRenderContext context = graphics.getFontRenderContext();

        int vertical = (alignment >> 4) & 0x0F;
        int horizontal = alignment & 0x0F;
        int top = vertical == VERTICAL_CENTRE ? (bitmapHeight - textHeight) / 2
            : vertical == VERTICAL_BOTTOM     ? bitmapHeight - textHeight - margin
                                              : margin;
        Color fill = new Color(clamp(red), clamp(green), clamp(blue));
        for (int i = 0; i < lines.size(); i++) {
            String line = lines.get(i);
            if (line.isEmpty())
                continue;
            int lineWidth = metrics.stringWidth(line);
            int x = horizontal == HORIZONTAL_CENTRE ? (bitmapWidth - lineWidth) / 2
                : horizontal == HORIZONTAL_RIGHT    ? bitmapWidth - lineWidth - margin
                                                    : margin;
            int baseline = top + i * lineHeight + metrics.getAscent();
            Shape outline =
                new TextLayout(line, font, context).getOutline(AffineTransform.getTranslateInstance(x, baseline));
            if (shadow) {
                graphics.setColor(new Color(0, 0, 0, 0.5f));
                graphics.fill(AffineTransform.getTranslateInstance(shadowDX, shadowDY).createTransformedShape(outline));
            }
            if (stroke && strokeSize > 0) {
                graphics.setColor(new Color(clamp(strokeRed), clamp(strokeGreen), clamp(strokeBlue)));
                graphics.setStroke(new BasicStroke(strokeSize * 2, BasicStroke.CAP_ROUND, BasicStroke.JOIN_ROUND));
                graphics.draw(outline);
            }
            graphics.setColor(fill);
            graphics.drawString(line, x, baseline);
        }
        graphics.dispose();

        int[] argb = image.getRGB(0, 0, bitmapWidth, bitmapHeight, null, 0, bitmapWidth);
        byte[] pixels = new byte[argb.length * 4];
        for (int i = 0; i < argb.length; i++) {
            int c = argb[i];
            int a = c >>> 24;
            // getRGB answers straight colours; the library takes them premultiplied.
            pixels[4 * i] = (byte) (((c >> 16) & 0xFF) * a / 255);
            pixels[4 * i + 1] = (byte) (((c >> 8) & 0xFF) * a / 255);
            pixels[4 * i + 2] = (byte) ((c & 0xFF) * a / 255);
            pixels[4 * i + 3] = (byte) a;
        }
        nativeInitBitmapDC(bitmapWidth, bitmapHeight, pixels);
        return true;
    }

    private static float clamp(float value) {
        return Math.max(0f, Math.min(1f, value));
    }
}
