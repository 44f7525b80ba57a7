package org.quellix.host;

import org.quellix.lib.QuellixHelper;

/**
 * The desktop's edit-text dialog: while the game waits for one, what is typed into the window edits its text,
 * which the window's title shows; Enter answers with it. Runs on the thread that drives the library.
 */
public final class HostEditDialog {
    private final String windowTitle;
    private StringBuilder text;

    public HostEditDialog(String windowTitle) {
        this.windowTitle = windowTitle;
    }

    /** Opens the dialog when the game has asked for one since the last call. */
    public void poll() {
        String pending = QuellixHelper.getPendingDialog();
        if (pending == null) {
            if (text != null)
                close();
            return;
        }
        if (text != null)
            return;
        text = new StringBuilder(pending);
        HostWindow.startTextInput();
        show();
    }

    /** Adds typed text, as far as the dialog's limit allows. */
    public void type(String typed) {
        if (text == null)
            return;
        int limit = QuellixHelper.getPendingMaxLength();
        typed.codePoints().forEach(c -> {
            if (limit <= 0 || text.codePointCount(0, text.length()) < limit)
                text.appendCodePoint(c);
        });
        show();
    }

    /** Takes the last character away. */
    public void erase() {
        if (text == null || text.length() == 0)
            return;
        text.setLength(text.offsetByCodePoints(text.length(), -1));
        show();
    }

    /** Answers the game with the text. */
    public void enter() {
        if (text == null)
            return;
        String answer = text.toString();
        close();
        QuellixHelper.answerDialog(answer);
    }

    private void close() {
        text = null;
        HostWindow.stopTextInput();
        HostWindow.setTitle(windowTitle);
    }

    private void show() {
        HostWindow.setTitle(QuellixHelper.getPendingTitle() + ": " + text + "▏");
    }
}
