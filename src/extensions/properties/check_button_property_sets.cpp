/*
 * Declares the properties of the check button and, on top of them, the one extra property of the
 * radio button. Images are given as a resource name and an image name, from which a new sprite is
 * made and handed to the control. The check mark needs more than a setter call, because the old
 * mark has to leave the control's children and the new one has to join them. Per-state properties
 * are written as families and expanded before the whole list is declared.
 */
#include "extensions/controls/check_button.h"
#include "extensions/properties/property_kinds.h"
#include "extensions/properties/property_sets.h"
#include "extensions/properties/state_properties.h"
#include "foundation/object/containers.h"
#include "quellix/sprites/csprite/sprite_ui.h"

namespace quellix {
namespace {

using C = CCControlCheckButton;

myCCSprite* newImage(const std::string& resource, const std::string& image) {
    return myCCSpriteUI::createWithResCSpriteLoader(resource.c_str(), image.c_str());
}

/// The control attaches its mark only when it is made, so a new one is put where that puts it.
void installMark(C* control, myCCSprite* mark) {
    // With no new mark to install, the control keeps its present one.
    if (!mark) return;
    // The old mark has to go before the setter runs: afterwards getSelectedSprite would return the
    // new mark, and the old one would stay among the children with no way to find it here.
    if (myCCSprite* previous = control->getSelectedSprite()) control->removeChild(previous, true);
    control->setSelectedSprite(mark);
    mark->setAnchorPoint(CCPoint(0.5f, 0.5f));
    mark->setVisible(false);
    // The order 2 draws the mark above children that have a lower one, so it is not hidden behind
    // them.
    control->addChild(mark, 2);
    // Nothing above gives the mark a position, so a layout is requested once it is among the
    // children.
    control->needsLayout();
}

}  // namespace

void CCCheckButtonPropertySet::Init() {
    CCControlPropertySet::Init();
    // Two single rows; the five families below add one row per state each, so with four states the
    // list comes to 2 + 5 * 4 = 22. The mark is a single row because a control has one mark for
    // all its states.
    std::vector<PropertyDeclaration> declarations{
        {"SelectedSprite", "", kShowImage,
         bindImage<C>([](C* c) { return c->getSelectedSprite(); },
                      [](C* c, const std::string& resource, const std::string& image) {
                          installMark(c, newImage(resource, image));
                      })},
        {"TextInterval", "2", kShowText,
         bind<C, IntKind>([](C* c) { return c->getTextInterval(); }, [](C* c, int v) { c->setTextInterval(v); })},
    };
    const std::vector<StateFamily> families{
        {"Title", "", kShowText,
         [](int s) {
             return bind<C, TextKind>(
                 [s](C* c) {
                     // A state may have no title object, in which case the property reads as empty
                     // text.
                     CCString* title = c->getTitleForState(s);
                     return title ? title->text() : std::string();
                 },
                 [s](C* c, const std::string& v) { c->setTitleForState(CCString::create(v), s); });
         }},
        {"TitleFont", "", kShowText,
         [](int s) {
             return bind<C, TextKind>([s](C* c) { return c->getTitleTTFForState(s); },
                                      [s](C* c, const std::string& v) { c->setTitleTTFForState(v.c_str(), s); });
         }},
        {"TitleColor", "FFFFFFFF", kShowText,
         [](int s) {
             return bind<C, ColorKind>([s](C* c) { return c->getTitleColorForState(s); },
                                       [s](C* c, const ccColor3B& v) { c->setTitleColorForState(v, s); });
         }},
        {"TitleSize", "", kShowText,
         [](int s) {
             return bind<C, RealKind>([s](C* c) { return c->getTitleTTFSizeForState(s); },
                                      [s](C* c, float v) { c->setTitleTTFSizeForState(v, s); });
         }},
        {"BackgroundSprite", "", kShowImage,
         [](int s) {
             return bindImage<C>([s](C* c) { return c->getBackgroundSpriteForState(s); },
                                 [s](C* c, const std::string& resource, const std::string& image) {
                                     // A failed load leaves the state's box as it was, since the
                                     // setter is reached only with a sprite.
                                     if (myCCSprite* box = newImage(resource, image))
                                         c->setBackgroundSpriteForState(box, s);
                                 });
         }},
    };
    // Moving empties the expanded elements, which is harmless as the loop is their last use.
    for (PropertyDeclaration& declaration : declareStateFamilies(families))
        declarations.push_back(std::move(declaration));
    declare(std::move(declarations), kClassOwn);
}

// Builds on the check button's set, whose Init in turn runs the control's, so a radio button has
// the rows of all three levels. The base call comes first, which puts "GroupIDProperty" after the
// inherited rows.
void CCRadioButtonPropertySet::Init() {
    CCCheckButtonPropertySet::Init();
    using R = CCControlRadioButton;
    declare({{"GroupIDProperty", "1", kShowText,
              bind<R, IntKind>([](R* r) { return r->getGroupID(); }, [](R* r, int v) { r->setGroupID(v); })}},
            kClassOwn);
}

}  // namespace quellix
