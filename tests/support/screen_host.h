#pragma once

#include <gmock/gmock.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "quellix/scene/node.h"
#include "support/engine_host.h"
#include "support/log_capture.h"
#include "support/temp_directory.h"

namespace quellix {

class myCCScene;

/// The first node of the type in the tree under `root`, `root` included, depth first; null when there is none.
template <class Node>
Node* findDescendant(myCCNode* root) {
    if (auto* found = dynamic_cast<Node*>(root)) return found;
    for (const Ref<myCCNode>& child : root->children()) {
        if (Node* found = findDescendant<Node>(child.get())) return found;
    }
    return nullptr;
}

/// The library under the host's Java classes, for the native screens: a game root in `directory` whose "/res" and
/// "/platform" files are loose files, the scripts' tables from a test's Lua text, and a first scene that the test
/// fills. Points are in the world: (0, 0) is the window's centre.
class ScreenHost : public testing::Test {
protected:
    explicit ScreenHost(int width = 960, int height = 640) : host(width, height), m_width(width), m_height(height) {}

    void SetUp() override;
    void TearDown() override;

    /// Runs the tables' text, lets `build` fill the first scene and draws the first frame. The scene is a game
    /// scene when `gameScene` is set.
    void start(const std::string& tables, std::function<void(myCCScene*)> build);
    void frames(int count, int milliseconds = 16);
    /// Draws frames until `done` holds, then one more; false after 20 s of waiting for the decoder's threads.
    bool framesUntil(const std::function<bool()>& done);

    void down(float x, float y) { host.touchBegin(0, m_width / 2.0f + x, m_height / 2.0f - y); }
    void up(float x, float y) { host.touchEnd(0, m_width / 2.0f + x, m_height / 2.0f - y); }
    /// A tap, and the frames of the button's bounce, after which its click has gone out.
    void tap(float x, float y);

    /// The pixel drawn at a world point in the last frame, as 0xRRGGBBAA.
    uint32_t pixelAt(float x, float y);
    /// "red", "green", "blue", "white", "black" or "other".
    std::string colourAt(float x, float y);
    /// Saves the last frame as a PNG in the build tree's test output.
    void saveFrame(const std::string& name);

    /// Writes a csprite file under the game root with the sample's writer.
    void writeCsprite(const std::string& path, const std::string& description);
    /// Writes a picture of one colour under the game root, as PNG or JPEG by its extension.
    void writePicture(const std::string& path, int width, int height, std::array<uint8_t, 3> colour);
    /// How often the application was told that the intro film ended.
    static int filmEnds();

    int width() const { return m_width; }
    int height() const { return m_height; }

    bool gameScene = false;
    LogCapture capture;
    TempDirectory directory;
    EngineHost host;

private:
    int m_width;
    int m_height;
};

}  // namespace quellix
