#pragma once

#include <string>

namespace quellix {

class CCScale9Sprite;

// The nine-slice sprites that load their image from a csprite resource, as the image properties of the buttons,
// the slider and the nine-slice sprite make them.

/// A new nine-slice sprite that loads the image; null when there is none to make.
CCScale9Sprite* createNineSliceImage(const std::string& resource, const std::string& image);
/// Loads the image into a nine-slice sprite made by the nine-slice factory; false when it cannot.
bool loadNineSliceImage(CCScale9Sprite* sprite, const std::string& resource, const std::string& image);

}  // namespace quellix
