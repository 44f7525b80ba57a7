#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/object/create.h"
#include "foundation/object/object.h"

// Counted containers, for lists that scripts or documents see. Native code keeps `Ref`s in standard containers.

namespace quellix {

/// What CCArray and CCSet share: retained objects in the order they were added.
class ObjectList : public CCObject {
public:
    unsigned count() const { return static_cast<unsigned>(m_objects.size()); }
    bool containsObject(const CCObject* object) const;
    void removeObject(const CCObject* object);
    void removeAllObjects();

    auto begin() const { return m_objects.begin(); }
    auto end() const { return m_objects.end(); }

protected:
    std::vector<Ref<CCObject>> m_objects;
};

/// A list of retained objects. Null objects are not stored.
class CCArray : public ObjectList {
public:
    static CCArray* create() { return autoreleased(makeRef<CCArray>()); }
    template <class Range>
    static CCArray* createWithObjects(const Range& objects) {
        CCArray* array = create();
        for (const auto& object : objects) array->addObject(object);
        return array;
    }

    /// Null beyond the end.
    CCObject* objectAtIndex(unsigned index) const { return index < count() ? m_objects[index].get() : nullptr; }
    CCObject* lastObject() const { return objectAtIndex(count() - 1); }
    void addObject(CCObject* object) { insertObject(object, count()); }
    /// An index beyond the end appends.
    void insertObject(CCObject* object, unsigned index);
    void removeObjectAtIndex(unsigned index);
};

/// Retained objects, each at most once.
class CCSet : public ObjectList {
public:
    static CCSet* create() { return autoreleased(makeRef<CCSet>()); }

    void addObject(CCObject* object);
    /// The object that was added first; null when there is none.
    CCObject* anyObject() const { return m_objects.empty() ? nullptr : m_objects.front().get(); }
};

/// A text as a counted object.
class CCString : public CCObject {
public:
    static CCString* create(std::string text) { return autoreleased(makeRef<CCString>(std::move(text))); }
    explicit CCString(std::string text) : m_text(std::move(text)) {}

    const std::string& text() const { return m_text; }
    const char* getCString() const { return m_text.c_str(); }
    int intValue() const;
    float floatValue() const;
    /// False for "", "0" and "false".
    bool boolValue() const { return !m_text.empty() && m_text != "0" && m_text != "false"; }

private:
    std::string m_text;
};

/// Retained objects by name, in the order of their names.
class CCDictionary : public CCObject {
public:
    static CCDictionary* create() { return autoreleased(makeRef<CCDictionary>()); }

    unsigned count() const { return static_cast<unsigned>(m_objects.size()); }
    CCObject* objectForKey(std::string_view key) const;
    /// The text under the key; an empty one when the key is missing or holds something else.
    const CCString* valueForKey(std::string_view key) const;
    /// A null object removes the key.
    void setObject(CCObject* object, const std::string& key);
    void removeObjectForKey(const std::string& key) { m_objects.extract(key); }
    /// The objects are released after the dictionary is empty, so their destructors see it so.
    void removeAllObjects() { auto objects = std::exchange(m_objects, {}); }

    auto begin() const { return m_objects.begin(); }
    auto end() const { return m_objects.end(); }

private:
    std::map<std::string, Ref<CCObject>, std::less<>> m_objects;
};

}  // namespace quellix
