#pragma once

#include <gmock/gmock.h>

#include <string>

#include "support/engine_host.h"
#include "support/log_capture.h"
#include "support/temp_directory.h"

namespace quellix {

/// The library under the host's Java classes with the Lua engine running a test's script, which builds the scene.
/// Points are in the world: (0, 0) is the window's centre. A few images lie in `DIR` for the scripts.
class ControlHost : public testing::Test {
protected:
    static constexpr int kWidth = 960;
    static constexpr int kHeight = 640;

    void SetUp() override;
    void TearDown() override;

    /// Starts the engine, runs the script and draws the first frame.
    void start(const std::string& script);
    /// Runs more of the script; fails the test when it raises.
    void run(const std::string& code);
    /// The value of a Lua expression, as `tostring` gives it.
    std::string eval(const std::string& expression);
    void frames(int count, int milliseconds = 16);

    void down(float x, float y, int id = 0) { host.touchBegin(id, kWidth / 2.0f + x, kHeight / 2.0f - y); }
    void move(float x, float y, int id = 0) { host.touchMove(id, kWidth / 2.0f + x, kHeight / 2.0f - y); }
    void up(float x, float y, int id = 0) { host.touchEnd(id, kWidth / 2.0f + x, kHeight / 2.0f - y); }
    void cancel(float x, float y, int id = 0) { host.touchCancel(id, kWidth / 2.0f + x, kHeight / 2.0f - y); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }

    /// The pixel drawn at a world point in the last frame, as 0xRRGGBBAA.
    uint32_t pixelAt(float x, float y);
    /// Saves the last frame as a PNG under the build tree's test output.
    void saveFrame(const std::string& name);

    /// The message of the edit dialog that waits for an answer; empty when none does.
    std::string pendingDialog();
    void answerDialog(const std::string& text);

    LogCapture capture;
    TempDirectory directory;
    EngineHost host{kWidth, kHeight};
};

}  // namespace quellix
