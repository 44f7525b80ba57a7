/*
 * Taps a switch made by script and checks its state, its pixels and the notes its handler leaves,
 * then builds switches from C++ with images missing. A tap changes the state and calls the
 * handler, whereas setOn() changes it in silence. frames() draws the result before a changed pixel
 * is read.
 */
#include "extensions/controls/on_off_switch.h"

#include <gmock/gmock.h>

#include "control_host.h"
#include "fixture/test_images.h"
#include "quellix/base/director.h"
#include "quellix/scene/scene.h"

namespace quellix {
namespace {

using Switches = ControlHost;

// A 30 × 30 switch at (100, 100): blue when on, the nine squares when off, a white thumb at the end it points to.
constexpr const char* kSwitch = R"(
    s = CCControlSwitch:create(sprite('nine.png'), sprite('blue.png'), sprite('nine.png'), sprite('white.png'))
    s:setPosition(CCPoint(100, 100))
    root:addChild(s)
    s:addTargetWithActionForControlEvents(function(event, sender) note(tostring(sender:isOn())) end, 256)
)";

TEST_F(Switches, ShowTheirStateFlipOnATapAndTellTheScript) {
    start(kSwitch);
    EXPECT_EQ(eval("s:isOn()"), "true");
    EXPECT_EQ(pixelAt(115, 115), 0x0000FFFFu) << "the on image";
    EXPECT_EQ(pixelAt(126, 115), 0xFFFFFFFFu) << "the thumb at the right";
    tap(115, 115);
    frames(1);
    // The handler notes isOn(), so false shows that the state flips before the handler is called.
    // Reading the log empties it, so the next check expects nothing.
    EXPECT_EQ(eval("logged()"), "false");
    EXPECT_EQ(pixelAt(115, 115), 0xFF00FFFFu) << "the off image's middle square";
    EXPECT_EQ(pixelAt(104, 115), 0xFFFFFFFFu) << "the thumb at the left";
    // Set by the script, it sends nothing.
    run("s:setOn(true, true)");
    frames(1);
    EXPECT_EQ(eval("logged()"), "");
    EXPECT_EQ(pixelAt(115, 115), 0x0000FFFFu);
    // The switch covers 100 to 130 both ways, so this tap misses. One check at the end serves both
    // taps, as either would have left a note.
    tap(200, 200);
    run("s:setEnabled(false)");
    tap(115, 115);
    EXPECT_EQ(eval("logged()"), "") << "a tap outside, or on a disabled switch";
}

TEST_F(Switches, StandMissingImages) {
    start("");
    // As the factory makes it when the switch's files are missing.
    Ref<CCControlSwitch> bare = CCControlSwitch::create(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(bare);
    Ref<CCControlSwitch> half =
        CCControlSwitch::create(nullptr, TestImages::sprite((directory / "blue.png").c_str()), nullptr, nullptr);
    myCCScene* scene = myCCDirector::sharedDirector()->getRunningScene();
    scene->addChild(bare);
    scene->addChild(half);
    bare->setOn(false);
    half->setOn(false);
    // Both are off here, so half is drawn without an off image and bare with no image at all.
    frames(2);
    EXPECT_FALSE(bare->isOn());
    EXPECT_EQ(bare->getContentSize().width, 0);
    EXPECT_EQ(half->getContentSize().width, 10) << "sized by its on image without a mask";
    half->setOn(true);
    frames(1);
    EXPECT_TRUE(half->isOn());
}

}  // namespace
}  // namespace quellix
