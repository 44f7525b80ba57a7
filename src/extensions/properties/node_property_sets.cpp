#include "extensions/controls/control.h"
#include "extensions/properties/property_kinds.h"
#include "extensions/properties/property_sets.h"

namespace quellix {

void CCNodePropertySet::Init() {
    using N = myCCNode;
    declare(
        {
            {"Zorder", "0", kShowText,
             bind<N, IntKind>([](N* n) { return n->getZOrder(); }, [](N* n, int v) { n->setZOrder(v); })},
            {"ScaleX", "1.000000", kShowText,
             bind<N, RealKind>([](N* n) { return n->getScaleX(); }, [](N* n, float v) { n->setScaleX(v); })},
            {"ScaleY", "1.000000", kShowText,
             bind<N, RealKind>([](N* n) { return n->getScaleY(); }, [](N* n, float v) { n->setScaleY(v); })},
            {"Position", "{0.000000, 0.000000}", kShowText,
             bind<N, PointKind>([](N* n) { return n->getPosition(); },
                                [](N* n, const CCPoint& v) { n->setPosition(v); })},
            {"SkewX", "0.000000", kShowText,
             bind<N, RealKind>([](N* n) { return n->getSkewX(); }, [](N* n, float v) { n->setSkewX(v); })},
            {"SkewY", "0.000000", kShowText,
             bind<N, RealKind>([](N* n) { return n->getSkewY(); }, [](N* n, float v) { n->setSkewY(v); })},
            {"IgnoreAnchorPoint", "false", kShowBool,
             bind<N, BoolKind>([](N* n) { return n->isIgnoreAnchorPointForPosition(); },
                               [](N* n, bool v) { n->ignoreAnchorPointForPosition(v); })},
            {"AnchorPoint", "{0.500000, 0.500000}", kShowText,
             bind<N, PointKind>([](N* n) { return n->getAnchorPoint(); },
                                [](N* n, const CCPoint& v) { n->setAnchorPoint(v); })},
            {"ContentSize", "", kShowText,
             bind<N, SizeKind>([](N* n) { return n->getContentSize(); },
                               [](N* n, const CCSize& v) { n->setContentSize(v); })},
            {"Visible", "true", kShowBool,
             bind<N, BoolKind>([](N* n) { return n->isVisible(); }, [](N* n, bool v) { n->setVisible(v); })},
            {"RotationX", "0.000000", kShowText,
             bind<N, RealKind>([](N* n) { return n->getRotationX(); }, [](N* n, float v) { n->setRotationX(v); })},
            {"RotationY", "0.000000", kShowText,
             bind<N, RealKind>([](N* n) { return n->getRotationY(); }, [](N* n, float v) { n->setRotationY(v); })},
        },
        kClassNode);
}

void CCControlPropertySet::Init() {
    CCNodePropertySet::Init();
    using C = CCControl;
    // Any text but the exact first name selects one-by-one.
    const std::vector<std::string> touchModes{"kCCTouchesAllAtOnce", "kCCTouchesOneByOne"};
    PropertyAccess touchMode{[touchModes](myCCNode* node) {
                                 C* control = controlOf<C>(node);
                                 return control ? touchModes[control->getTouchMode() != 0 ? 1 : 0] : std::string();
                             },
                             [touchModes](myCCNode* node, const std::string& text) {
                                 if (C* control = controlOf<C>(node))
                                     control->setTouchMode(text == touchModes[0] ? 0 : 1);
                             },
                             touchModes};
    declare(
        {
            {"TouchEnabled", "true", kShowBool,
             bind<C, BoolKind>([](C* c) { return c->isTouchEnabled(); }, [](C* c, bool v) { c->setTouchEnabled(v); })},
            {"TouchMode", "kCCTouchesAllAtOnce", kShowOption, std::move(touchMode)},
            // Sets the default priority but reads the current one; editors leave it out of files.
            {"TouchPriority", "0", kShowText,
             bind<C, IntKind>([](C* c) { return c->getTouchPriority(); },
                              [](C* c, int v) { c->setDefaultTouchPriority(v); }),
             "", false},
            {"AccelerometerEnabled", "false", kShowBool,
             bind<C, BoolKind>([](C* c) { return c->isAccelerometerEnabled(); },
                               [](C* c, bool v) { c->setAccelerometerEnabled(v); })},
            {"KeypadEnabled", "false", kShowBool,
             bind<C, BoolKind>([](C* c) { return c->isKeypadEnabled(); },
                               [](C* c, bool v) { c->setKeypadEnabled(v); })},
            {"Highlighted", "false", kShowBool,
             bind<C, BoolKind>([](C* c) { return c->isHighlighted(); }, [](C* c, bool v) { c->setHighlighted(v); })},
            {"Selected", "false", kShowBool,
             bind<C, BoolKind>([](C* c) { return c->isSelected(); }, [](C* c, bool v) { c->setSelected(v); })},
            {"Enabled", "true", kShowBool,
             bind<C, BoolKind>([](C* c) { return c->isEnabled(); }, [](C* c, bool v) { c->setEnabled(v); }),
             "Property to get/set control enabled"},
            {"OpacityModifyRGB", "false", kShowBool,
             bind<C, BoolKind>([](C* c) { return c->isOpacityModifyRGB(); },
                               [](C* c, bool v) { c->setOpacityModifyRGB(v); })},
            {"Color", "FF000000", kShowText,
             bind<C, ColorKind>([](C* c) { return c->getColor(); }, [](C* c, const ccColor3B& v) { c->setColor(v); })},
            {"Opacity", "0", kShowText,
             bind<C, OpacityKind>([](C* c) { return c->getOpacity(); }, [](C* c, uint8_t v) { c->setOpacity(v); })},
        },
        kClassControl);
}

}  // namespace quellix
