#pragma once

#include <string>
#include <string_view>

#include "foundation/memory/pooled.h"
#include "foundation/object/containers.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/animation.h"

namespace quellix {

/// The registry of frame animations by name. GL thread only.
class myCCAnimationCache : public CCObject {
    QX_POOLED_AS(myCCAnimationCache, CCAnimationCache)
public:
    /// Created on first call.
    static myCCAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    myCCAnimationCache() : m_pAnimations(makeRef<CCDictionary>()) {}

    /// Replaces an earlier animation of the name.
    void addAnimation(myCCAnimation* animation, const std::string& name);
    void removeAnimationByName(std::string_view name);
    myCCAnimation* animationByName(std::string_view name) const;
    /// Reads an animation file; a file that cannot be read adds nothing.
    void addAnimationsWithFile(const std::string& plist);
    /// Reads "animations" in the format that "properties" names (1 when it is missing), after the sheets it names.
    void addAnimationsWithDictionary(CCDictionary* dictionary);

private:
    void parseVersion1(CCDictionary& animations);
    void parseVersion2(CCDictionary& animations);

    Ref<CCDictionary> m_pAnimations;
};

}  // namespace quellix
