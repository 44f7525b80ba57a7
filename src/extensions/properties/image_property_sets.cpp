/*
 * Declares the properties of the sprite, the nine-slice sprite, the slider, the scroll view and
 * the switch. Each Init runs its base set's Init first and then adds its own table under
 * kClassOwn; the two sprite sets build on the node set, the other three on the control set. A row
 * ties a name and a display kind to a pair of lambdas that read and write the object, and the kind
 * named in bind fixes the value type between them. Image rows come in two forms: the sprite sets
 * load the image into the object itself, whereas the slider makes a new sprite and swaps it in as
 * a part.
 */
#include "extensions/controls/on_off_switch.h"
#include "extensions/controls/scale9_sprite.h"
#include "extensions/controls/scroll/control_scroll_view.h"
#include "extensions/controls/slider.h"
#include "extensions/properties/nine_slice_images.h"
#include "extensions/properties/property_kinds.h"
#include "extensions/properties/property_sets.h"
#include "quellix/sprites/csprite/sprite_ui.h"

namespace quellix {

void CCSpritePropertySet::Init() {
    CCNodePropertySet::Init();
    using S = myCCSpriteUI;
    // A ccColor3B holds red, green and blue but no alpha, so opacity has a row of its own, bound
    // as an 8-bit number from 0 to 255. The getter of "Image" returns the object itself, because
    // the sprite is its own image and has no separate part to ask.
    declare(
        {
            {"FlipX", "false", kShowBool,
             bind<S, BoolKind>([](S* s) { return s->isFlipX(); }, [](S* s, bool v) { s->setFlipX(v); })},
            {"FlipY", "false", kShowBool,
             bind<S, BoolKind>([](S* s) { return s->isFlipY(); }, [](S* s, bool v) { s->setFlipY(v); })},
            {"OpacityModifyRGB", "false", kShowBool,
             bind<S, BoolKind>([](S* s) { return s->isOpacityModifyRGB(); },
                               [](S* s, bool v) { s->setOpacityModifyRGB(v); })},
            {"Color", "FFFFFFFF", kShowText,
             bind<S, ColorKind>([](S* s) { return s->getColor(); }, [](S* s, const ccColor3B& v) { s->setColor(v); })},
            {"Opacity", "255", kShowText,
             bind<S, OpacityKind>([](S* s) { return s->getOpacity(); }, [](S* s, uint8_t v) { s->setOpacity(v); })},
            {"Image", "", kShowImage,
             bindImage<S>([](S* s) { return s; },
                          [](S* s, const std::string& resource, const std::string& image) {
                              // Loads into the existing sprite instead of replacing it, so its
                              // place in the scene and whatever points to it stay valid.
                              s->initWithResCspriteLoader(resource, image);
                          })},
        },
        kClassOwn);
}

void CCScale9SpritePropertySet::Init() {
    CCNodePropertySet::Init();
    using S = CCScale9Sprite;
    // Has no flip rows, but adds the preferred size, the size to which the nine slices are
    // stretched. The kind and the way of showing a row are independent of each other:
    // "OpacityModifyRGB" is bound as a boolean here just as it is for the plain sprite, though it
    // is displayed differently.
    declare(
        {
            {"PreferredSize", "", kShowText,
             bind<S, SizeKind>([](S* s) { return s->getPreferredSize(); },
                               [](S* s, const CCSize& v) { s->setPreferredSize(v); })},
            // A boolean shown as text.
            {"OpacityModifyRGB", "false", kShowText,
             bind<S, BoolKind>([](S* s) { return s->isOpacityModifyRGB(); },
                               [](S* s, bool v) { s->setOpacityModifyRGB(v); })},
            {"Opacity", "255", kShowText,
             bind<S, OpacityKind>([](S* s) { return s->getOpacity(); }, [](S* s, uint8_t v) { s->setOpacity(v); })},
            {"Color", "FFFFFFFF", kShowText,
             bind<S, ColorKind>([](S* s) { return s->getColor(); }, [](S* s, const ccColor3B& v) { s->setColor(v); })},
            {"Image", "", kShowImage,
             bindImage<S>([](S* s) { return s; },
                          [](S* s, const std::string& resource, const std::string& image) {
                              // Works only on a CCScale9SpriteUI; for a nine-slice sprite of
                              // another class the call returns false without touching it. The
                              // result is not used here, so such a sprite simply keeps its image.
                              loadNineSliceImage(s, resource, image);
                          })},
        },
        kClassOwn);
}

// Five number rows and three image rows. Each number setter receives a single value and acts on
// the slider as the earlier calls left it; it cannot see bounds that are still to be applied.
void CCSliderPropertySet::Init() {
    CCControlPropertySet::Init();
    using S = CCControlSlider;
    // The range operations interact, so they apply in the file's order.
    declare(
        {
            {"Value", "0.000000", kShowText,
             bind<S, RealKind>([](S* s) { return s->getValue(); }, [](S* s, float v) { s->setValue(v); })},
            {"MaximumValue", "1.000000", kShowText,
             bind<S, RealKind>([](S* s) { return s->getMaximumValue(); },
                               [](S* s, float v) { s->setMaximumValue(v); })},
            {"MinimumValue", "0.000000", kShowText,
             bind<S, RealKind>([](S* s) { return s->getMinimumValue(); },
                               [](S* s, float v) { s->setMinimumValue(v); })},
            {"MaximumAllowedValue", "1.000000", kShowText,
             bind<S, RealKind>([](S* s) { return s->getMaximumAllowedValue(); },
                               [](S* s, float v) { s->setMaximumAllowedValue(v); })},
            {"MinimumAllowedValue", "0.000000", kShowText,
             bind<S, RealKind>([](S* s) { return s->getMinimumAllowedValue(); },
                               [](S* s, float v) { s->setMinimumAllowedValue(v); })},
            {"ThumbSprite", "", kShowImage,
             bindImage<S>([](S* s) { return s->getThumbSprite(); },
                          [](S* s, const std::string& resource, const std::string& image) {
                              // The thumb is a plain sprite, while the two bars below are
                              // nine-slice sprites and are therefore made by a different factory.
                              // A null result leaves the present thumb in place.
                              if (myCCSprite* thumb =
                                      myCCSpriteUI::createWithResCSpriteLoader(resource.c_str(), image.c_str())) {
                                  s->setThumbSprite(thumb);
                              }
                          })},
            {"ProgressSprite", "", kShowImage,
             bindImage<S>([](S* s) { return s->getProgressSprite(); },
                          [](S* s, const std::string& resource, const std::string& image) {
                              // The sprite type must be CCScale9Sprite, as the setter for this
                              // part takes that class. When none can be made, the slider keeps its
                              // present progress bar.
                              if (CCScale9Sprite* sprite = createNineSliceImage(resource, image)) {
                                  s->setProgressSprite(sprite);
                              }
                          })},
            {"BackgroundSprite", "", kShowImage,
             bindImage<S>([](S* s) { return s->getBackgroundSprite(); },
                          [](S* s, const std::string& resource, const std::string& image) {
                              // Guarded in the same way as the progress bar, so a bad image name
                              // never clears the background.
                              if (CCScale9Sprite* sprite = createNineSliceImage(resource, image)) {
                                  s->setBackgroundSprite(sprite);
                              }
                          })},
        },
        kClassOwn);
}

// The only set here with option rows, whose values are chosen from a fixed list of names instead
// of being typed in.
void CCScrollViewPropertySet::Init() {
    CCControlPropertySet::Init();
    using S = CCControlScrollView;
    // bindOption gets the names without any numbers, so a name's place in its list is all that
    // ties it to the integer the scroll view uses. The order of the names must therefore follow
    // the control's own values; swapping two would make each of them select the other's behaviour.
    // "CellNum" is bound as unsigned, because a count of cells cannot be negative.
    declare(
        {
            {"ContentOffset", "{0.000000, 0.000000}", kShowText,
             bind<S, PointKind>([](S* s) { return s->getContentOffset(); },
                                [](S* s, const CCPoint& v) { s->setContentOffset(v, false); })},
            {"ZoomScale", "1.000000", kShowText,
             bind<S, RealKind>([](S* s) { return s->getZoomScale(); }, [](S* s, float v) { s->setZoomScale(v); })},
            {"ViewSize", "", kShowText,
             bind<S, SizeKind>([](S* s) { return s->getViewSize(); },
                               [](S* s, const CCSize& v) { s->setViewSize(v); })},
            {"Direction", "kCCScrollViewDirectionVertical", kShowOption,
             bindOption<S>(
                 {"kCCScrollViewDirectionHorizontal", "kCCScrollViewDirectionVertical", "kCCScrollViewDirectionBoth"},
                 [](S* s) { return s->getDirection(); }, [](S* s, int v) { s->setDirection(v); })},
            {"VerticalFillOrder", "kCCTableViewFillTopDown", kShowOption,
             bindOption<S>(
                 {"kCCTableViewFillTopDown", "kCCTableViewFillBottomUp"},
                 [](S* s) { return s->getVerticalFillOrder(); }, [](S* s, int v) { s->setVerticalFillOrder(v); })},
            {"CellSize", "", kShowText,
             bind<S, SizeKind>([](S* s) { return s->getCellSize(); },
                               [](S* s, const CCSize& v) { s->setCellSize(v); })},
            {"CellNum", "1", kShowText,
             bind<S, UnsignedKind>([](S* s) { return s->getCellNum(); }, [](S* s, uint32_t v) { s->setCellNum(v); })},
        },
        kClassOwn);
}

// Adds a single row to those of the control set.
void CCSwitchPropertySet::Init() {
    CCControlPropertySet::Init();
    using S = CCControlSwitch;
    // The outer braces are the list and the inner ones its only row; a further property would go
    // beside the inner pair.
    declare({{"On", "true", kShowBool,
              bind<S, BoolKind>([](S* s) { return s->isOn(); }, [](S* s, bool v) { s->setOn(v, false); })}},
            kClassOwn);
}

}  // namespace quellix
