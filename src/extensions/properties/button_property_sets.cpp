/*
 * Declares the editable properties of the push button and the sprite button as tables of name,
 * text value, display kind and accessors. One template builds the table for both classes; each
 * Init supplies what differs, chiefly the size accessor and a function that makes the background
 * accessor for a given state. Properties that exist once per control state are written as families
 * and expanded into single declarations before they join the list. Each Init runs the control
 * set's Init first and then declares its own list under kClassOwn.
 */
#include "extensions/controls/button.h"
#include "extensions/controls/sprite_button.h"
#include "extensions/properties/nine_slice_images.h"
#include "extensions/properties/property_kinds.h"
#include "extensions/properties/property_sets.h"
#include "extensions/properties/state_properties.h"
#include "foundation/object/containers.h"
#include "quellix/sprites/csprite/sprite_ui.h"

namespace quellix {
namespace {

/// The 34 properties that the push button and the sprite button share; they differ in their backgrounds, in
/// "PreferredSize" and in one help text.
template <class Button>
std::vector<PropertyDeclaration> buttonDeclarations(PropertyAccess preferredSize,
                                                    std::function<PropertyAccess(int state)> background,
                                                    const char* syncSizeHelp) {
    using B = Button;
    // Six properties that exist once per button. setMargins takes both margins, so each margin row
    // reads the other one back and passes it along unchanged: writing 12 to "HorizontalMargin" on
    // a button whose vertical margin is 2 calls setMargins(12, 2, false). Without that read,
    // setting one margin would overwrite the other.
    std::vector<PropertyDeclaration> declarations{
        {"AdjustBackgroundImage", "true", kShowBool,
         bind<B, BoolKind>([](B* b) { return b->doesAdjustBackgroundImage(); },
                           [](B* b, bool v) { b->setAdjustBackgroundImage(v, false); })},
        {"PreferredSize", "{0.000000, 0.000000}", kShowText, std::move(preferredSize)},
        {"ZoomOnTouchDown", "true", kShowBool,
         bind<B, BoolKind>([](B* b) { return b->getZoomOnTouchDown(); },
                           [](B* b, bool v) { b->setZoomOnTouchDown(v); })},
        {"LabelAnchorPoint", "{0.500000, 0.500000}", kShowText,
         bind<B, PointKind>([](B* b) { return b->getLabelAnchorPoint(); },
                            [](B* b, const CCPoint& v) { b->setLabelAnchorPoint(v); })},
        {"HorizontalMargin", "8", kShowText,
         bind<B, IntKind>([](B* b) { return b->getHorizontalMargin(); },
                          [](B* b, int v) { b->setMargins(v, b->getVerticalMargin(), false); })},
        {"VerticalMargin", "2", kShowText,
         bind<B, IntKind>([](B* b) { return b->getVerticalMargin(); },
                          [](B* b, int v) { b->setMargins(b->getHorizontalMargin(), v, false); })},
    };
    // Each family holds a function from a state to the accessors for that state, so one row here
    // stands for several properties. The total of 34 works out with four states: 6 single rows
    // above, 6 families times 4 states, and 4 rows appended below.
    const std::vector<StateFamily> families{
        {"Title", "", kShowText,
         [](int s) {
             // The state is captured by value because the accessors outlive this call; a reference
             // would point to a parameter that is gone. The getter deals in plain text, while the
             // setter has to wrap the text in a CCString first.
             return bind<B, TextKind>(
                 [s](B* b) { return b->getTitleTextForState(s); },
                 [s](B* b, const std::string& v) { b->setTitleForState(CCString::create(v), s, true); });
         }},
        {"TitleFont", "", kShowText,
         [](int s) {
             // The font name is handed over as a C string that lives only as long as the text v,
             // that is, for the length of this call.
             return bind<B, TextKind>([s](B* b) { return b->getTitleTTFForState(s); },
                                      [s](B* b, const std::string& v) { b->setTitleTTFForState(v.c_str(), s); });
         }},
        {"TitleColor", "FFFFFFFF", kShowText,
         [](int s) {
             return bind<B, ColorKind>([s](B* b) { return b->getTitleColorForState(s); },
                                       [s](B* b, const ccColor3B& v) { b->setTitleColorForState(v, s, false); });
         }},
        {"TitleSize", "", kShowText,
         [](int s) {
             // A real number, unlike the weight below, which is bound as an integer; the kind has
             // to match the type that the button's getter and setter use.
             return bind<B, RealKind>([s](B* b) { return b->getTitleTTFSizeForState(s); },
                                      [s](B* b, float v) { b->setTitleTTFSizeForState(v, s, false); });
         }},
        {"BackgroundSprite", "", kShowImage, std::move(background)},
        {"TitleFontWeight", "400", kShowText,
         [](int s) {
             return bind<B, IntKind>([s](B* b) { return b->getTitleFontWeightForState(s); },
                                     [s](B* b, int v) { b->setTitleFontWeightForState(v, s, false); });
         }},
    };
    // The expanded list serves only this loop, so its elements are moved out rather than copied
    // together with their accessors.
    for (PropertyDeclaration& declaration : declareStateFamilies(families))
        declarations.push_back(std::move(declaration));
    // Appended after the families, so the list runs from single rows through state rows to these.
    // From here on each row has a fifth member, the help text, which the rows above leave out.
    declarations.push_back({"ButtonTitleStrokeColor", "FFFFFFFF", kShowText,
                            bind<B, ColorKind>([](B* b) { return b->getTitleStrokeColor(); },
                                               [](B* b, const ccColor3B& v) { b->setTitleStrokeColor(v); }),
                            "Property to get/set control title stroke color"});
    declarations.push_back(
        {"ButtonTitleStrokeSize", "1", kShowText,
         bind<B, IntKind>([](B* b) { return b->getTitleStrokeSize(); }, [](B* b, int v) { b->setTitleStrokeSize(v); }),
         "Property to get/set control title stroke Size"});
    // Despite the colour in its name, this row reads and writes the on/off flag of the title
    // stroke; the colour itself is "ButtonTitleStrokeColor".
    declarations.push_back(
        {"EnableTitleStrokeColor", "false", kShowBool,
         bind<B, BoolKind>([](B* b) { return b->getIsTitleStroke(); }, [](B* b, bool v) { b->setIsTitleStroke(v); }),
         "is title stroke enable"});
    // The help text comes from the caller, since it is the one text in which the two buttons
    // differ.
    declarations.push_back({"AdjustSizeWithSprite", "false", kShowBool,
                            bind<B, BoolKind>([](B* b) { return b->getIsSyncSizeWithSprite(); },
                                              [](B* b, bool v) { b->setIsSyncSizeWithSprite(v); }),
                            syncSizeHelp});
    return declarations;
}

}  // namespace

void CCButtonPropertySet::Init() {
    CCControlPropertySet::Init();
    using B = CCControlButton;
    // The size row works on the button's preferred size here. Both accessors are built for
    // CCControlButton, the type the template is instantiated with, because the shared rows are
    // bound to that same type.
    declare(buttonDeclarations<B>(
                bind<B, SizeKind>([](B* b) { return b->getPreferredSize(); },
                                  [](B* b, const CCSize& v) { b->setPreferredSize(v, false); }),
                [](int s) {
                    // The getter returns the sprite itself, while the setter receives the two
                    // names that identify an image, its resource and the image within it.
                    return bindImage<B>([s](B* b) { return b->getBackgroundSpriteForState(s); },
                                        [s](B* b, const std::string& resource, const std::string& image) {
                                            // When no sprite can be made, the setter is not called
                                            // and the state keeps the background it had.
                                            if (CCScale9Sprite* sprite = createNineSliceImage(resource, image)) {
                                                b->setBackgroundSpriteForState(sprite, s);
                                            }
                                        });
                },
                "set true to keep button size same as the background sprites"),
            kClassOwn);
}

void CCSpriteButtonPropertySet::Init() {
    CCControlPropertySet::Init();
    using B = CCControlSpriteButton;
    // Here the row called "PreferredSize" reads and writes the content size, so the same property
    // name acts on a different measure than it does for the push button.
    declare(buttonDeclarations<B>(
                bind<B, SizeKind>([](B* b) { return b->getContentSize(); },
                                  [](B* b, const CCSize& v) { b->setContentSize(v); }),
                [](int s) {
                    return bindImage<B>(
                        [s](B* b) { return b->getBackgroundSpriteForState(s); },
                        [s](B* b, const std::string& resource, const std::string& image) {
                            // The background is a plain sprite here, not a nine-slice one. That
                            // difference in type is why the template takes the background accessor
                            // as a parameter instead of building it.
                            b->setBackgroundSpriteForState(
                                myCCSpriteUI::createWithResCSpriteLoader(resource.c_str(), image.c_str()), s);
                        });
                },
                "set true to keep Button size same as the background sprites"),
            kClassOwn);
}

}  // namespace quellix
