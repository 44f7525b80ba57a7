#include "extensions/controls/edit_box.h"
#include "extensions/controls/richtext/rich_label.h"
#include "extensions/properties/property_kinds.h"
#include "extensions/properties/property_sets.h"
#include "quellix/label/label_ttf.h"

namespace quellix {

// The label's values are stored without a rebuild; the end of its layout element rebuilds the texture once with
// all of them.
void CCLabelTTFPropertySet::Init() {
    CCNodePropertySet::Init();
    using L = CCLabelTTF;
    declare(
        {
            {"String", " ", kShowText,
             bind<L, TextKind>([](L* l) { return l->getString(); },
                               [](L* l, const std::string& v) { l->setString(v.c_str()); })},
            {"HorizontalAlignment", "kCCTextAlignmentLeft", kShowOption,
             bindOption<L>(
                 {"kCCTextAlignmentLeft", "kCCTextAlignmentCenter", "kCCTextAlignmentRight"},
                 [](L* l) { return l->getHorizontalAlignment(); },
                 [](L* l, int v) { l->setHorizontalAlignment(v, false); })},
            {"VerticalAlignment", "kCCVerticalTextAlignmentTop", kShowOption,
             bindOption<L>(
                 {"kCCVerticalTextAlignmentTop", "kCCVerticalTextAlignmentCenter", "kCCVerticalTextAlignmentBottom"},
                 [](L* l) { return l->getVerticalAlignment(); },
                 [](L* l, int v) { l->setVerticalAlignment(v, false); })},
            {"Dimensions", "{0.000000, 0.000000}", kShowText,
             bind<L, SizeKind>([](L* l) { return l->getDimensions(); },
                               [](L* l, const CCSize& v) { l->setDimensions(v, false); })},
            {"FontName", "", kShowText,
             bind<L, TextKind>([](L* l) { return l->getFontName(); },
                               [](L* l, const std::string& v) { l->setFontName(v.c_str(), false); })},
            {"FontSize", "", kShowText,
             bind<L, RealKind>([](L* l) { return l->getFontSize(); }, [](L* l, float v) { l->setFontSize(v, false); })},
            {"FontColor", "#FFFFFF", kShowText,
             bind<L, ColorKind>([](L* l) { return l->getColor(); }, [](L* l, const ccColor3B& v) { l->setColor(v); })},
            {"FontWeight", "400", kShowText,
             bind<L, IntKind>([](L* l) { return l->getFontWeight(); }, [](L* l, int v) { l->setFontWeight(v, false); }),
             "Property to set font weight"},
            {"ShadowEnable", "true", kShowBool,
             bind<L, BoolKind>([](L* l) { return l->getShadowEnable(); }, [](L* l, bool v) { l->setShadowEnable(v); }),
             "shadow"},
            {"ShadowColor", "00001A5D", kShowText,
             bind<L, ColorKind>([](L* l) { return l->getShadowColor(); },
                                [](L* l, const ccColor3B& v) { l->setShadowColor(v); }),
             "shadow color"},
            {"ShadowSize", "1", kShowText,
             bind<L, RealKind>([](L* l) { return l->getShadowSize(); }, [](L* l, float v) { l->setShadowSize(v); }),
             "shadow size"},
            {"ShadowOpacity", "1", kShowText,
             bind<L, RealKind>([](L* l) { return l->getShadowOpacity(); },
                               [](L* l, float v) { l->setShadowOpacity(v); }),
             "shadow opacity"},
            {"StrokeEnable", "false", kShowBool,
             bind<L, BoolKind>([](L* l) { return l->getStrokeEnable(); }, [](L* l, bool v) { l->setStrokeEnable(v); }),
             "stroke"},
            {"StrokeColor", "00001A5D", kShowText,
             bind<L, ColorKind>([](L* l) { return l->getStrokeColor(); },
                                [](L* l, const ccColor3B& v) { l->setStrokeColor(v); }),
             "stroke color"},
            {"StrokeSize", "1", kShowText,
             bind<L, RealKind>([](L* l) { return l->getStrokeSize(); }, [](L* l, float v) { l->setStrokeSize(v); }),
             "stroke size"},
        },
        kClassOwn);
}

void CCEditboxPropertySet::Init() {
    CCControlPropertySet::Init();
    using E = CCEditBox;
    // The three options are set by their number, so that only option 0 reads back what `get` writes; stored
    // layouts rely on this.
    declare(
        {
            {"Text", "", kShowText,
             bind<E, TextKind>([](E* e) { return e->getText(); },
                               [](E* e, const std::string& v) { e->setText(v.c_str()); })},
            {"PlaceHolder", "", kShowText,
             bind<E, TextKind>([](E* e) { return e->getPlaceHolder(); },
                               [](E* e, const std::string& v) { e->setPlaceHolder(v.c_str()); })},
            {"InputFlag", "kEditBoxInputFlagInitialCapsAllCharacters", kShowOption,
             bindNumberedOption<E>(
                 {"kEditBoxInputFlagPassword", "kEditBoxInputFlagSensitive", "kEditBoxInputFlagInitialCapsWord",
                  "kEditBoxInputFlagInitialCapsSentence", "kEditBoxInputFlagInitialCapsAllCharacters"},
                 [](E* e) { return e->getInputFlag(); }, [](E* e, int v) { e->setInputFlag(v); })},
            {"InputMode", "kEditBoxInputModeSingleLine", kShowOption,
             bindNumberedOption<E>(
                 {"kEditBoxInputModeAny", "kEditBoxInputModeEmailAddr", "kEditBoxInputModeNumeric",
                  "kEditBoxInputModePhoneNumber", "kEditBoxInputModeUrl", "kEditBoxInputModeDecimal",
                  "kEditBoxInputModeSingleLine"},
                 [](E* e) { return e->getInputMode(); }, [](E* e, int v) { e->setInputMode(v); })},
            {"ReturnType", "kKeyboardReturnTypeDefault", kShowOption,
             bindNumberedOption<E>(
                 {"kKeyboardReturnTypeDefault", "kKeyboardReturnTypeDone", "kKeyboardReturnTypeSend",
                  "kKeyboardReturnTypeSearch", "kKeyboardReturnTypeGo"},
                 [](E* e) { return e->getReturnType(); }, [](E* e, int v) { e->setReturnType(v); })},
            {"MaxLength", "4294967295", kShowText,
             bind<E, IntKind>([](E* e) { return e->getMaxLength(); }, [](E* e, int v) { e->setMaxLength(v); })},
        },
        kClassOwn);
}

void CCControlRichLabelPropertySet::Init() {
    CCNodePropertySet::Init();
    using R = CCControlRichLabel;
    // The fonts take effect at the layout that the loader asks for when the element ends, so their order does not
    // matter.
    declare(
        {
            {"String", "", kShowText,
             bind<R, TextKind>([](R* r) { return r->getString(); },
                               [](R* r, const std::string& v) { r->setString(v.c_str()); }),
             "Property to get/set control String"},
            {"DefaultFontName", "黑体", kShowText,
             bind<R, TextKind>([](R* r) { return r->getDefaultFontName(); },
                               [](R* r, const std::string& v) { r->setDefaultFontName(v.c_str(), false); }),
             "Property to set default font name"},
            {"DefaultFontSize", "12", kShowText,
             bind<R, WholeRealKind>([](R* r) { return r->getDefaultFontSize(); },
                                    [](R* r, float v) { r->setDefaultFontSize(v, false); }),
             "Property to set default font size"},
        },
        kClassOwn);
}

}  // namespace quellix
