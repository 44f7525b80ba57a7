/*
 * Runs Lua scripts against the image and texture bindings, using sample PNGs written to a
 * temporary directory. Each test puts its files in place first, then hands the script their
 * location, either as the global `dir` or through a `FileRoots`. The checks are Lua asserts inside
 * the script, so a wrong size, flag or missing method surfaces as a script error.
 */
#include <gmock/gmock.h>

#include "image_samples.h"
#include "support/file_roots.h"
#include "support/lua_fixture.h"
#include "support/temp_directory.h"

namespace quellix {
namespace {

TEST_F(LuaTest, ScriptsLoadAndSaveImagesAndAskTexturesOfTheirFormats) {
    TempDirectory directory;
    const Bytes png = samples::png(samples::gradient(5, 3, 4));
    directory.write("in.png", asText(png));
    lua_pushstring(L, directory.path().c_str());
    lua_setglobal(L, "dir");
    run(R"(
        local image = CCImage:new()
        assert(image:initWithImageFile(dir .. "/in.png"))
        assert(image:getWidth() == 5 and image:getHeight() == 3, "size")
        assert(image:hasAlpha() and image:isPremultipliedAlpha())
        assert(image:getSourceFormat() == kImageFormatUnknown)
        assert(image:saveToFile(dir .. "/Out.JPG"))
        local again = CCImage:new()
        assert(again:initWithImageFile(dir .. "/Out.JPG", kImageFormatJpeg) and not again:hasAlpha())
        assert(not CCImage:new():initWithImageFile(dir .. "/missing.png"))
        assert(image.initWithString and image.initWithStringShadowStroke)

        assert(CCTexture2D:bitsPerPixelForFormat(kPixelFormatRGBA4444) == 16)
        local texture = CCTexture2D:new()
        texture:SetTextureName("/assets/ui/a.csprite0")
        assert(texture:GetTextureName() == "/assets/ui/a.csprite0")
        assert(texture:hitTest(100, 100))
        assert(type(texture:IsNeedHitSampling()) == "boolean")
        assert(texture.initWithString and texture.initPremultipliedATextureWithImage and texture.upload)
    )");
    // Surplus arguments raise a Lua error instead of being ignored.
    EXPECT_NE(errorOf("CCImage:new():getWidth(1, 2, 3)"), "");
}

TEST_F(LuaTest, ScriptsLoadImagesByTheNamesOfTheWritableDirectoryAndThePackage) {
    TempDirectory directory;
    directory.write("data/patched.png", asText(samples::png(samples::gradient(4, 2, 4))));
    // The two PNGs differ in size, 4 x 2 against 3 x 5, so the asserted side tells which file was
    // opened. The entry sits under `assets/`, yet the script asks for the bare `shipped.png`.
    const std::string apk = directory.writeZip(
        "game.apk", {{"assets/shipped.png", std::string(asText(samples::png(samples::gradient(3, 5, 4))))}});
    // Must exist before the script runs, since its names carry no directory.
    const FileRoots roots(directory / "data", apk);
    run(R"(
        local patched, shipped = CCImage:new(), CCImage:new()
        assert(patched:initWithImageFile("patched.png") and patched:getWidth() == 4, "the writable directory")
        assert(shipped:initWithImageFile("shipped.png") and shipped:getHeight() == 5, "the package")
        assert(not CCImage:new():initWithImageFile("missing.png"))
    )");
}

}  // namespace
}  // namespace quellix
