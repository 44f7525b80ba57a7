/*
 * Checks how the reference-counted array, set and dictionary hold their objects, and how the
 * string object reads its text as a number or truth value. Test objects start out owned by the
 * autorelease pool and count their deaths. Ending the frame drops the pool's references, after
 * which an object lives only as long as a container holds it.
 */
#include "foundation/object/containers.h"

#include <gmock/gmock.h>

#include "foundation/object/autorelease_pool.h"

namespace quellix {
namespace {

/// Counts its deaths, and runs a function when it dies.
class Mortal : public CCObject {
public:
    Mortal(
        int& deaths, std::function<void()> onDeath = [] {})
        : m_deaths(deaths), m_onDeath(std::move(onDeath)) {}
    ~Mortal() override {
        ++m_deaths;
        m_onDeath();
    }

private:
    // Refers to the test's counter, so each object must die before the fixture does.
    int& m_deaths;
    std::function<void()> m_onDeath;
};

class Containers : public testing::Test {
protected:
    CCObject* mortal(std::function<void()> onDeath = [] {}) {
        return autoreleased(makeRef<Mortal>(deaths, std::move(onDeath)));
    }
    void endFrame() { CCPoolManager::sharedPoolManager()->pop(); }
    // Runs after the test's local containers are gone and before the fixture's counter is, so the
    // objects left in the pool can still count their deaths.
    void TearDown() override { endFrame(); }

    int deaths = 0;
};

TEST_F(Containers, ArrayKeepsItsObjectsAndSurvivesTheirDestructors) {
    const Ref<CCArray> array = CCArray::create();
    // The first object empties the array from its own destructor, so the removal at index 0 below
    // re-enters the array and takes the second object along, which makes two deaths.
    array->addObject(mortal([&] { array->removeAllObjects(); }));
    array->addObject(mortal());
    array->addObject(nullptr);
    endFrame();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(array->count(), 2u);

    array->removeObjectAtIndex(0);
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(array->count(), 0u);
    EXPECT_EQ(array->lastObject(), nullptr);
    // An index outside the array is ignored, here on an empty one.
    array->removeObjectAtIndex(0);
}

TEST_F(Containers, ArrayInsertsAtAnIndexAndAppendsBeyondTheEnd) {
    const Ref<CCArray> array = CCArray::create();
    CCObject *first = mortal(), *second = mortal(), *third = mortal();
    array->addObject(third);
    array->insertObject(first, 0);
    array->insertObject(second, 1);
    CCObject* last = mortal();
    array->insertObject(last, 99);

    EXPECT_THAT(std::vector<CCObject*>(array->begin(), array->end()), testing::ElementsAre(first, second, third, last));
    EXPECT_EQ(array->objectAtIndex(4), nullptr);
    // The autorelease pool still holds the object, so the pointer stays valid for the check after
    // its removal.
    array->removeObject(second);
    EXPECT_FALSE(array->containsObject(second));
    EXPECT_EQ(array->objectAtIndex(1), third);
}

TEST_F(Containers, SetHoldsEachObjectOnce) {
    const Ref<CCSet> set = CCSet::create();
    CCObject* object = mortal();
    set->addObject(object);
    set->addObject(object);
    set->addObject(mortal());
    EXPECT_EQ(set->count(), 2u);
    EXPECT_EQ(set->anyObject(), object);
    endFrame();
    // A count of one, with the pool's reference gone, shows that adding the object twice retained
    // it once.
    EXPECT_EQ(object->retainCount(), 1u);
    set->removeAllObjects();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(set->anyObject(), nullptr);
}

TEST_F(Containers, DictionaryReplacesAndRemovesByKey) {
    const Ref<CCDictionary> dictionary = CCDictionary::create();
    dictionary->setObject(mortal(), "key");
    endFrame();

    // The frame has ended, so the dictionary holds the last reference and replacing the value
    // destroys the old object at once.
    dictionary->setObject(CCString::create("1.5"), "key");
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(dictionary->valueForKey("key")->floatValue(), 1.5f);
    EXPECT_EQ(dictionary->valueForKey("other")->text(), "");
    // A value that is not a string reads as empty text, just as a missing key does, so callers can
    // use the result without a null check.
    dictionary->setObject(mortal(), "other");
    EXPECT_EQ(dictionary->valueForKey("other")->text(), "");

    // Setting null removes the entry, which leaves only "other".
    dictionary->setObject(nullptr, "key");
    EXPECT_EQ(dictionary->objectForKey("key"), nullptr);
    EXPECT_EQ(dictionary->count(), 1u);
}

TEST(StringObject, ReadsNumbersAndTruth) {
    struct Case {
        const char* text;
        int integer;
        float real;
        bool truth;
    };
    // Parsing skips leading blanks and stops at the first character that does not fit, so "12abc"
    // gives 12. The integer is cut towards zero, from -3.5 to -3.
    for (const Case& each : {Case{"12abc", 12, 12, true}, Case{" -3.5", -3, -3.5f, true}, Case{"0", 0, 0, false},
                             Case{"false", 0, 0, false}, Case{"", 0, 0, false}}) {
        const CCString text(each.text);
        EXPECT_EQ(text.intValue(), each.integer) << each.text;
        EXPECT_EQ(text.floatValue(), each.real) << each.text;
        EXPECT_EQ(text.boolValue(), each.truth) << each.text;
        EXPECT_STREQ(text.getCString(), each.text);
    }
}

}  // namespace
}  // namespace quellix
