package org.quellix.launcher;

import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;

/**
 * Starts the game from quellix_host.jar beside this jar, in a class loader of its own as a device's application
 * loader holds an application: the game's classes are found from its Java threads and its native methods, and a thread
 * that native code attached to the VM finds only the system's classes, as on a device.
 */
public final class Launcher {
    private Launcher() {}

    public static void main(String[] args) throws Throwable {
        Path own = Path.of(Launcher.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        URL game = own.resolveSibling("quellix_host.jar").toUri().toURL();
        URLClassLoader loader = new URLClassLoader("game", new URL[] {game}, ClassLoader.getPlatformClassLoader());
        Thread.currentThread().setContextClassLoader(loader);
        Class<?> activity = Class.forName("com.vornix.talvera.kemlo.TalveraMainActivity", true, loader);
        try {
            activity.getMethod("main", String[].class).invoke(null, (Object) args);
        } catch (InvocationTargetException e) {
            throw e.getCause();
        }
    }
}
