#pragma once

#include <set>
#include <string>
#include <string_view>

#include "foundation/memory/pooled.h"
#include "foundation/object/containers.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/sprite_frame.h"

namespace quellix {

/// The registry of sprite frames by name, with an alias table, filled from sheet dictionaries (formats 0 to 3),
/// image sets and by hand. GL thread only.
class myCCSpriteFrameCache : public CCObject {
    QX_POOLED_AS(myCCSpriteFrameCache, CCSpriteFrameCache)
public:
    /// Created on first call.
    static myCCSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    myCCSpriteFrameCache();

    /// Reads a sheet file and its texture: the metadata's "textureFileName" beside the sheet, else the sheet's own
    /// name ending in ".png". A sheet is read once, until a frame is removed.
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, CCTexture2D* texture);
    void removeSpriteFramesFromFile(const std::string& plist);
    /// Adds the frames of a sheet's "frames" with the texture; names already present are kept.
    void addSpriteFramesWithDictionary(CCDictionary* dictionary, CCTexture2D* texture);
    /// Replaces any frame of that name.
    void addSpriteFrame(myCCSpriteFrame* frame, const std::string& name);
    /// The frame of the name, else the one its alias names; null when neither exists.
    myCCSpriteFrame* spriteFrameByName(std::string_view name) const;

    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(std::string_view name);
    void removeSpriteFramesFromDictionary(CCDictionary* dictionary);
    void removeSpriteFramesFromTexture(CCTexture2D* texture);

    /// Records a sheet file as loaded; loading it again adds nothing until a frame is removed.
    void markSheetLoaded(const std::string& file) { m_loadedFileNames.insert(file); }
    bool isSheetLoaded(std::string_view file) const { return m_loadedFileNames.contains(file); }
    unsigned count() const { return m_pSpriteFrames->count(); }

private:
    Ref<CCDictionary> m_pSpriteFrames;
    Ref<CCDictionary> m_pSpriteFramesAliases;
    std::set<std::string, std::less<>> m_loadedFileNames;
};

}  // namespace quellix
