package org.quellix.lib;

import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.util.Iterator;
import javax.imageio.IIOImage;
import javax.imageio.ImageIO;
import javax.imageio.ImageWriteParam;
import javax.imageio.ImageWriter;
import javax.imageio.stream.ImageOutputStream;

/**
 * Picks photos and resizes JPEG files. The desktop has no photo library and no camera: a pick stays open until
 * {@link #finishPick} answers it, as the player would.
 */
public final class ImagePickerHelper {
    private static volatile String openPicker;

    private ImagePickerHelper() {}

    public static native void nativeOnPickFinish(boolean ok, String path);

    public static boolean openPhotoLibrary() {
        openPicker = "library";
        return true;
    }

    public static boolean openCamera() {
        openPicker = "camera";
        return true;
    }

    /** "library", "camera" or null. */
    public static String getOpenPicker() {
        return openPicker;
    }

    /** The player chose a file, or cancelled with a null path. */
    public static void finishPick(String path) {
        openPicker = null;
        nativeOnPickFinish(path != null, path == null ? "" : path);
    }

    /** Writes the source image, fitted within width × height, as a JPEG of the quality (0 to 100). */
    public static boolean resizeJpegImage(String source, String target, int width, int height, int quality) {
        try {
            BufferedImage image = ImageIO.read(new File(source));
            if (image == null || width < 1 || height < 1)
                return false;
            double scale =
                Math.min(1.0, Math.min((double) width / image.getWidth(), (double) height / image.getHeight()));
            int w = Math.max(1, (int) Math.round(image.getWidth() * scale));
            int h = Math.max(1, (int) Math.round(image.getHeight() * scale));
            BufferedImage resized = new BufferedImage(w, h, BufferedImage.TYPE_INT_RGB);
            Graphics2D graphics = resized.createGraphics();
            graphics.setRenderingHint(RenderingHints.KEY_INTERPOLATION, RenderingHints.VALUE_INTERPOLATION_BILINEAR);
            graphics.drawImage(image, 0, 0, w, h, null);
            graphics.dispose();
            return writeJpeg(resized, new File(target), Math.max(0, Math.min(100, quality)) / 100f);
        } catch (IOException e) {
            System.err.println("resizeJpegImage " + source + ": " + e.getMessage());
            return false;
        }
    }

    private static boolean writeJpeg(BufferedImage image, File target, float quality) throws IOException {
        Iterator<ImageWriter> writers = ImageIO.getImageWritersByFormatName("jpeg");
        if (!writers.hasNext())
            return false;
        ImageWriter writer = writers.next();
        ImageWriteParam parameters = writer.getDefaultWriteParam();
        parameters.setCompressionMode(ImageWriteParam.MODE_EXPLICIT);
        parameters.setCompressionQuality(quality);
        target.delete();
        try (ImageOutputStream out = ImageIO.createImageOutputStream(target)) {
            writer.setOutput(out);
            writer.write(null, new IIOImage(image, null, null), parameters);
        } finally {
            writer.dispose();
        }
        return true;
    }
}
