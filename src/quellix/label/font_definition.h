#pragma once

#include <string>

#include "foundation/geometry/color.h"
#include "foundation/geometry/geometry.h"
#include "foundation/memory/pooled.h"

namespace quellix {

/// The font settings a label hands to the text renderer.
class ccFontDefinition {
    QX_POOLED(ccFontDefinition, 64)
public:
    static constexpr int kRegularWeight = 400;
    static constexpr int kBoldWeight = 700;

    std::string m_fontName;
    int m_fontSize = 0;
    /// 0 left, 1 centre, 2 right.
    int m_alignment = 1;
    /// 0 top, 1 centre, 2 bottom.
    int m_vertAlignment = 0;
    /// (0, 0): the text's own size.
    CCSize m_dimensions;
    ccColor3B m_fontFillColor = ccWHITE;
    bool m_shadowEnabled = false;
    CCSize m_shadowOffset;
    float m_shadowBlur = 0;
    float m_shadowOpacity = 0;
    bool m_strokeEnabled = false;
    ccColor3B m_strokeColor;
    float m_strokeSize = 0;
    int m_fontWeight = kRegularWeight;
};

}  // namespace quellix
