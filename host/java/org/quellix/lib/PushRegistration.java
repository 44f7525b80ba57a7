package org.quellix.lib;

/** What the desktop keeps of one push service: whether it runs and its tag. It registers with no server. */
final class PushRegistration {
    private volatile boolean running;
    private volatile String tag = "";

    boolean start() {
        running = true;
        return true;
    }

    boolean stop() {
        running = false;
        return true;
    }

    boolean isRunning() {
        return running;
    }

    void setTag(String value) {
        tag = value;
    }

    String getTag() {
        return tag;
    }
}
