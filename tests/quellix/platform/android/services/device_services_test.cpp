/*
 * Drives the Android device services from Lua scripts and from C++, then checks the outcome on the
 * Java side, in the file system or in the log. Each test gets its own fixture, which first hands
 * the Java helper a writable root and a screen size. A script then calls a service, and the test
 * plays the device's part by calling static Java methods such as moveTo or finishPick. Results
 * come back through Lua callbacks that append to tables, so a later script in the same test can
 * assert on what was heard.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "quellix/platform/android/services/device.h"
#include "quellix/platform/android/services/location_service.h"
#include "quellix/platform/application.h"
#include "resources/service/res_service.h"
#include "support/engine_host.h"
#include "support/jvm.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

using testing::HasSubstr;

/// An application object with the paths that the Java helper gives it.
class PathsOnly : public CCApplication {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

/// The host's Java classes with the library's entry points, a writable root, and the scripts' engine.
class DeviceServicesTest : public LuaTest {
protected:
    // The members below are already built when this body runs, so configure can use host and env.
    // Tests therefore start with a 960 × 640 screen and a usable root.
    DeviceServicesTest() { configure(960, 640); }

    // May be called again inside a test to change the screen size; the root stays the same
    // directory.
    void configure(int width, int height) {
        jstring root = env->NewStringUTF(directory.path().c_str());
        jstring apk = env->NewStringUTF("");
        host.callStatic("org/quellix/lib/QuellixHelper", "configure", "(Ljava/lang/String;Ljava/lang/String;II)V", root,
                        apk, width, height);
        // Local references made from native code are not freed by a return to Java here, so each
        // call drops its own.
        env->DeleteLocalRef(root);
        env->DeleteLocalRef(apk);
    }

    /// What a static method of a host class answers; "" for null.
    std::string javaText(const char* className, const char* method) {
        return host.callStaticString(className, method).value_or("");
    }

    // Plays the end of a pick on the Java side. A null path is passed on as a Java null, which the
    // scripts' handler hears as false with an empty path.
    void finishPick(const char* path) {
        jstring text = path ? env->NewStringUTF(path) : nullptr;
        EXPECT_TRUE(host.callStatic("org/quellix/lib/ImagePickerHelper", "finishPick", "(Ljava/lang/String;)V", text));
        if (text) env->DeleteLocalRef(text);
    }

    // The order of these three matters: env is initialised from host, so host must be declared
    // before it, and directory, declared first, is destroyed last.
    TempDirectory directory;
    EngineHost host;
    JNIEnv* env = host.env();
};

// The script checks the values that scripts see, and the C++ half compares the same class with
// what the Java helper itself answers. The link contains Chinese characters, so it also shows that
// UTF-8 text survives the way from Lua to Java.
TEST_F(DeviceServicesTest, TheDevicesFactsComeFromTheJavaHelper) {
    run(R"(
        assert(CCDevice:GetPlatForm() == 'android' and CCDevice:getIdfa() == 'ANDROID' and not CCDevice:isIPhoneX())
        assert(CCDevice:getOpenUuid() == CCDevice:getDeviceId() and #CCDevice:getDeviceId() > 0)
        assert(CCDevice:GetPackageName() == 'com.vornix.talvera.kemlo' and CCDevice:getSdkVersion() == '30')
        local level = CCDevice:GetBatteryLevel()
        assert(level >= 0 and level <= 100)
        assert(not CCDevice:is2GConnected() and not CCDevice:is3GConnected() and not CCDevice:is4GConnected())
        assert(type(CCDevice:isInternetAccess()) == 'boolean')
        CCDevice:jumpToLink('https://example.org/?q=汉字')
    )");
    EXPECT_EQ(CCDevice::getDeviceModel(), javaText("org/quellix/lib/QuellixHelper", "getDeviceModelWithManu"));
    EXPECT_EQ(CCDevice::getMacAddress(), javaText("org/quellix/lib/QuellixHelper", "getMacAddress"));
    EXPECT_EQ(javaText("org/quellix/lib/QuellixHelper", "getOpenedLink"), "https://example.org/?q=汉字");
    EXPECT_EQ(CCDevice::getDPI(), 160);

    // The null third argument arrives as an empty field, which leaves two bars side by side in the
    // joined text.
    CCDevice::popUpdateMessage("a", "b", nullptr, "d", "e");
    EXPECT_EQ(javaText("org/quellix/lib/QuellixHelper", "getUpdatePrompt"), "a|b||d|e");
}

TEST_F(DeviceServicesTest, TheScreensLargerSideIsAlwaysItsWidth) {
    // A portrait size is given on purpose: 720 × 1280 must be reported as 1280 × 720, for the
    // physical size too.
    configure(720, 1280);
    const CCSize portrait = CCDevice::getScreenSize();
    EXPECT_EQ(portrait.width, 1280);
    EXPECT_EQ(portrait.height, 720);
    EXPECT_EQ(CCDevice::getScreenPhysicsSize().width, 1280);
    configure(960, 640);
    EXPECT_EQ(CCDevice::getScreenSize().width, 960);
    // The diagonal in pixels over the 160 dots per inch: hypot(960, 640) is about 1153.8, which
    // gives about 7.21 inches.
    EXPECT_NEAR(CCDevice::getScreenInch(), std::hypot(960, 640) / 160, 1e-4);
}

// A function that the engine let go can be collected; one it still holds cannot.
constexpr const char* kWeakFunctions = R"(
    held = setmetatable({}, {__mode = 'k'})
    function watched(f) held[f] = true return f end
    function alive() collectgarbage() collectgarbage() local n = 0 for _ in pairs(held) do n = n + 1 end return n end
)";

TEST_F(DeviceServicesTest, TheDeviceIdArrivesBeforeTheAsyncCallReturnsAndItsFunctionIsLetGo) {
    // Must run before the next script, which uses the globals watched and alive. The table's keys
    // are weak, so being listed there does not keep a function from collection.
    run(kWeakFunctions);
    // Both answers are in ids before the outer call returns, the nested one second. A count of 0
    // from alive then proves that neither function is still referenced, including the one
    // registered while the other was running.
    run(R"(
        assert(not CCDevice:isDeviceIdReady())
        local ids = {}
        assert(CCDevice:getDeviceIdAsync(watched(function(id)
            ids[#ids + 1] = id
            -- Asking again from inside the answer gets a second answer at once.
            if #ids == 1 then CCDevice:getDeviceIdAsync(watched(function(again) ids[#ids + 1] = again end)) end
        end)))
        assert(#ids == 2 and ids[1] == CCDevice:getDeviceId() and ids[2] == ids[1], #ids)
        assert(CCDevice:isDeviceIdReady())
        assert(alive() == 0, alive())
    )");
}

TEST_F(DeviceServicesTest, ALocationHandlerHearsOnlyTheLatestNewPositionOnceAFrame) {
    run(R"(
        fixes = {}
        local location = LocationService:Instance()
        location:registerScriptHandler(function(latitude, longitude) fixes[#fixes + 1] = {latitude, longitude} end)
        location:startUpdatingLocation()
        assert(location:isReady())
    )");
    const auto moveTo = [&](double latitude, double longitude) {
        EXPECT_TRUE(host.callStatic("org/quellix/lib/LocationHelper", "moveTo", "(DD)V", latitude, longitude));
    };
    // Polls before there is any movement; the later count of exactly one fix shows that this call
    // reports nothing.
    LocationService::update();
    // Two moves fall between polls, so the first position is overwritten and never heard. The
    // first update below delivers 48.75, 2.5 and the second finds nothing new.
    moveTo(10.5, 106.25);
    moveTo(48.75, 2.5);
    LocationService::update();
    LocationService::update();
    // Points carry latitude in x and longitude in y, so ccp(0, 0) to ccp(0, 1) is one degree along
    // the equator, about 111195 metres.
    run(R"(
        assert(#fixes == 1 and fixes[1][1] == 48.75 and fixes[1][2] == 2.5, #fixes)
        local location = LocationService:Instance()
        local p = location:getGPSLocation()
        assert(p.x == 48.75 and p.y == 2.5)
        -- One degree of longitude on the equator.
        assert(math.abs(location:calcGPSDistance(ccp(0, 0), ccp(0, 1)) - 111195) < 1)
        location:stopUpdatingLocation()
        assert(not location:isReady())
        LocationService:Free()
    )");
    // This move comes after Free. Its pending flag would be cleared if update still polled, so
    // finding it set below shows that the service no longer asks Java.
    moveTo(1, 1);
    LocationService::update();  // freed: nobody polls
    EXPECT_TRUE(host.callStaticBoolean("org/quellix/lib/LocationHelper", "isPendingUpdate", "()Z"));
}

TEST_F(DeviceServicesTest, APickReachesTheLatestHandlerAndTheReplacedOneIsLetGo) {
    run(kWeakFunctions);
    // The second open replaces the first one's handler even though no pick has finished. alive
    // falls from 1 to 0 because only the first function is watched.
    run(R"(
        picks = {}
        local picker = ImagePicker:Instance()
        assert(picker:OpenPhotoLibrary(watched(function() picks[#picks + 1] = 'replaced' end)))
        assert(alive() == 1)
        assert(picker:OpenCamera(function(ok, path) picks[#picks + 1] = tostring(ok) .. ' ' .. path end))
        assert(alive() == 0, alive())
    )");
    EXPECT_EQ(javaText("org/quellix/lib/ImagePickerHelper", "getOpenPicker"), "camera");
    // Both results go to the camera handler: a finished pick does not unregister it.
    finishPick("/photos/猫.jpg");
    finishPick(nullptr);
    run(R"(assert(table.concat(picks, ';') == 'true /photos/猫.jpg;false ', table.concat(picks, ';')))");
}

/// A 24-bit bitmap of width × height, all one colour.
std::vector<uint8_t> bitmap(int width, int height) {
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16,
    // while a width of 64 needs 192 and gets no padding.
    const int row = (width * 3 + 3) / 4 * 4;
    // The pixels follow a 14-byte file header and a 40-byte info header, hence 54. For 64 × 32 the
    // total is 54 + 192 × 32 = 6198.
    const uint32_t size = 54 + row * height;
    std::vector<uint8_t> bytes(size, 0);
    // Writes the lowest byte first, as the format demands, whatever the host's byte order.
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    // One plane and 24 bits per pixel are 16-bit fields; their high bytes are already zero.
    bytes[26] = 1;
    bytes[28] = 24;
    for (size_t i = 54; i < size; ++i) bytes[i] = 0x60;
    return bytes;
}

/// The frame size of a baseline JPEG, or 0 × 0.
std::pair<int, int> jpegSize(const std::string& bytes) {
    // Starts behind the two-byte start marker and looks for FF C0, the baseline frame header. From
    // there the height is at offset 5 and the width at offset 7, both high byte first; the loop's
    // bound keeps offset 8 inside the string.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (static_cast<uint8_t>(bytes[i]) == 0xFF && static_cast<uint8_t>(bytes[i + 1]) == 0xC0) {
            const auto at = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
            return {at(i + 7) << 8 | at(i + 8), at(i + 5) << 8 | at(i + 6)};
        }
    }
    return {0, 0};
}

TEST_F(DeviceServicesTest, AResizedPhotoFitsItsBoxInADirectoryThatIsMade) {
    // The script uses relative names, while the test writes the source and reads the result in
    // this same directory.
    myResService::sharedResService()->SetGameRootPath(directory.path());
    const std::vector<uint8_t> image = bitmap(64, 32);
    directory.write("shot.bmp", std::string(image.begin(), image.end()));
    run(R"(
        local picker = ImagePicker:Instance()
        assert(picker:ResizeJpegImage('shot.bmp', 'photos/small/shot.jpg', 16, 16, 80))
        assert(not picker:ResizeJpegImage('missing.bmp', 'photos/missing.jpg', 16, 16, 80))
    )");
    const std::string jpeg = directory.read("photos/small/shot.jpg").value_or("");
    // A missing file reads as an empty string and stops the test here, before the bytes are
    // indexed.
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(static_cast<uint8_t>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(jpeg[1]), 0xD8);
    // The box allows a factor of 16/64 across and 16/32 down; the smaller one, a quarter, keeps
    // the proportions and turns 64 × 32 into 16 × 8.
    EXPECT_EQ(jpegSize(jpeg), std::make_pair(16, 8));
}

TEST_F(DeviceServicesTest, ARecordingIsReportedAndRemovedOnlyInsideItsDirectory) {
    const PathsOnly application;
    // Stands outside the recordings' directory as the bait for the '../keep.txt' removal in the
    // script.
    directory.write("cache/keep.txt", "kept");
    // The second StopRecord has nothing to stop and returns false, yet the handler still hears it,
    // as false, an empty path and 0. Removal takes a bare file name, so the script cuts it from
    // the reported path.
    run(R"(
        records = {}
        local recorder = SoundRecorder:Instance()
        local function heard(ok, path, seconds) records[#records + 1] = {ok, path, seconds} end
        assert(recorder:StartRecord(heard))
        assert(recorder:StopRecord())
        assert(not recorder:StopRecord())
        assert(#records == 2 and records[1][1] and records[1][3] == 1, #records)
        assert(records[2][1] == false and records[2][2] == '' and records[2][3] == 0)
        name = records[1][2]:match('[^/]+$')
        assert(io.open(records[1][2], 'rb')):close()
        recorder:RemoveRecord('../keep.txt')
        recorder:RemoveRecord(name)
        assert(io.open(records[1][2], 'rb') == nil)
    )");
    EXPECT_EQ(directory.read("cache/keep.txt").value_or(""), "kept");
    // The refusal is visible only in the log, since the script checks no result from RemoveRecord.
    EXPECT_THAT(log.take(), HasSubstr("refuses ../keep.txt"));
}

TEST_F(DeviceServicesTest, NotificationsAndPushServicesPassTheirValuesToJava) {
    run(R"(
        assert(NotificationService:scheduleNotification(7, 60, '提醒', 'the boss is back', 1))
        assert(NotificationService:readyForNotificationService())
        assert(NotificationService:setPushPollRequestUrlString('http://127.0.0.1/poll', 'a=1', 1, 2, 3, 4))
    )");
    // The address and the parameters were separate arguments; they are joined with a question
    // mark.
    EXPECT_EQ(javaText("org/quellix/lib/NotificationHelper", "getPushPollUrl"), "http://127.0.0.1/poll?a=1");
    // Cancelling id 7 works once and fails the second time, while cancelling all succeeds with
    // nothing left of it. Only the first push service is stopped at the end, so the checks below
    // can show that the two run independently.
    run(R"(
        assert(NotificationService:unscheduleNotification(7) and not NotificationService:unscheduleNotification(7))
        assert(NotificationService:unscheduleAllNotifications())

        local jpush, mipush = JPushHelper:Instance(), MiPushHelper:Instance()
        assert(jpush:InitPush() and jpush:GetPushStatus() and jpush:GetPushRegID() == 'desktop-registration')
        assert(mipush:InitPush() and mipush:GetPushRegID() == '')
        mipush:SetPushTag('guild')
        mipush:SetPushUserAccount('player-1')
        assert(jpush:StopPush())
    )");
    EXPECT_EQ(javaText("org/quellix/lib/MiPushHelper", "getAccount"), "player-1");
    EXPECT_EQ(javaText("org/quellix/lib/MiPushHelper", "getTag"), "guild");
    EXPECT_FALSE(host.callStaticBoolean("org/quellix/lib/JPushHelper", "isRunning", "()Z"));
    EXPECT_TRUE(host.callStaticBoolean("org/quellix/lib/MiPushHelper", "isRunning", "()Z"));
}

// The scene's running state follows the helper: startRender sets it and stopRender clears it.
TEST_F(DeviceServicesTest, ScriptsRenderAGameSceneIntoATextureOfTheirSize) {
    run(R"(
        local helper = CCRenderToTextureHelper:create(32, 16)
        local texture = helper:getTexture2D()
        assert(texture:getPixelsWide() == 32 and texture:getPixelsHigh() == 16)
        local scene = CCGameScene:create()
        helper:setGameScene(scene)
        helper:setUpdateInterval(0.5)
        helper:startRender()
        assert(scene:isRunning())
        helper:stopRender()
        assert(not scene:isRunning())
    )");
}

// Each bad call must raise an error that names the function. The calls written with a dot put a
// wrong value where the object itself belongs, and the others pass a wrong or missing argument.
TEST_F(DeviceServicesTest, AScriptsWrongArgumentIsALuaError) {
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"CCDevice:getDeviceIdAsync(5)", "getDeviceIdAsync"},
        {"CCDevice.jumpToLink(5, 'x')", "jumpToLink"},
        {"LocationService:Instance():calcGPSDistance(1, 2)", "calcGPSDistance"},
        {"ImagePicker:Instance():OpenCamera()", "OpenCamera"},
        {"SoundRecorder.StopRecord(nil)", "StopRecord"},
        {"NotificationService:unscheduleNotification('seven')", "unscheduleNotification"},
    };
    for (const auto& c : cases) EXPECT_THAT(errorOf(c.code), HasSubstr(c.error)) << c.code;
}

}  // namespace
}  // namespace quellix
