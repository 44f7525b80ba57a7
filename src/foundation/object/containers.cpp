/*
 * Stores objects through Ref holders, so putting one in retains it and destroying its holder
 * releases it. Lookups return plain pointers that the container still owns.
 */
#include "foundation/object/containers.h"

#include <algorithm>

#include "foundation/text/conversion.h"

namespace quellix {

bool ObjectList::containsObject(const CCObject* object) const { return std::find(begin(), end(), object) != end(); }

// Removed objects are released only once the list is whole again, since their destructors may use it.
void ObjectList::removeObject(const CCObject* object) {
    // Takes the first match only: an array that holds the object twice keeps the second entry.
    const auto found = std::find(m_objects.begin(), m_objects.end(), object);
    if (found == m_objects.end()) return;
    const Ref<CCObject> removed = std::move(*found);
    m_objects.erase(found);
}

// The old vector becomes a temporary, destroyed when m_objects is already empty.
void ObjectList::removeAllObjects() { std::exchange(m_objects, {}); }

void CCArray::insertObject(CCObject* object, unsigned index) {
    if (object) m_objects.emplace(begin() + std::min(index, count()), object);
}

void CCArray::removeObjectAtIndex(unsigned index) {
    if (index >= count()) return;
    const Ref<CCObject> removed = std::move(m_objects[index]);
    m_objects.erase(begin() + index);
}

void CCSet::addObject(CCObject* object) {
    // The search is linear, so the cost of adding grows with the set.
    if (object && !containsObject(object)) m_objects.emplace_back(object);
}

int CCString::intValue() const { return myStrConv::parseInt(m_text); }

float CCString::floatValue() const { return myStrConv::parseReal(m_text); }

CCObject* CCDictionary::objectForKey(std::string_view key) const {
    const auto found = m_objects.find(key);
    return found == m_objects.end() ? nullptr : found->second.get();
}

const CCString* CCDictionary::valueForKey(std::string_view key) const {
    // Made once and never released, so the pointer returned for a missing key stays valid.
    static const auto* empty = new CCString("");
    const auto* text = dynamic_cast<const CCString*>(objectForKey(key));
    return text ? text : empty;
}

void CCDictionary::setObject(CCObject* object, const std::string& key) {
    if (object) {
        // The temporary Ref retains the new object before the old one is released, so storing the
        // same object again under its key cannot destroy it.
        m_objects[key] = object;
    } else {
        removeObjectForKey(key);
    }
}

}  // namespace quellix
