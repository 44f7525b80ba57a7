#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/object/ref.h"
#include "quellix/sprites/image.h"
#include "quellix/sprites/texture_2d.h"

namespace quellix {

/// A texture of RGBA pixels, rows from the top, kept at 32 bits a pixel and sampled without filtering. Its name
/// keeps the full colour depth.
inline Ref<CCTexture2D> textureOf(unsigned width, unsigned height, const std::vector<uint32_t>& rgba,
                                  const std::string& name = "/assets/ui/sprites.png") {
    std::vector<uint8_t> bytes;
    for (uint32_t pixel : rgba) {
        bytes.insert(bytes.end(), {static_cast<uint8_t>(pixel >> 24), static_cast<uint8_t>(pixel >> 16),
                                   static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)});
    }
    auto image = makeRef<CCImage>();
    image->myinitWithImageData(bytes.data(), static_cast<int>(bytes.size()), kImageFormatRawData,
                               static_cast<int>(width), static_cast<int>(height));
    auto texture = makeRef<CCTexture2D>();
    texture->SetTextureName(name);
    if (!texture->initWithImage(image.get())) return nullptr;
    texture->setSharpFiltering();
    return texture;
}

/// Four colours in the quarters of a texture of the size: top left red, top right green, bottom left blue,
/// bottom right white; all opaque.
inline Ref<CCTexture2D> quartersTexture(unsigned width, unsigned height,
                                        const std::string& name = "/assets/ui/quarters.png") {
    std::vector<uint32_t> pixels;
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            const bool top = y < height / 2, left = x < width / 2;
            pixels.push_back(top ? (left ? 0xFF0000FFu : 0x00FF00FFu) : (left ? 0x0000FFFFu : 0xFFFFFFFFu));
        }
    }
    return textureOf(width, height, pixels, name);
}

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0x000000FFu;

}  // namespace quellix
