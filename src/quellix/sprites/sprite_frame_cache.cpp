/*
 * Keeps sprite frames by name and fills itself from property list sheets of formats 0 to 3. The
 * file overloads resolve the path, read the sheet and settle the texture, then meet in
 * addSpriteFramesWithDictionary, which builds the frames and records the aliases. Lookup goes by
 * frame name first and by alias second. A record of loaded sheet names lets the loader that takes
 * only a sheet name skip repeated work, so code that drops frames has to think of that record too,
 * or the sheet would not be read again.
 */
#include "quellix/sprites/sprite_frame_cache.h"

#include <cmath>
#include <vector>

#include "foundation/geometry/text_forms.h"
#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "quellix/platform/file_utils.h"
#include "quellix/sprites/property_list.h"
#include "quellix/sprites/texture_cache.h"

namespace quellix {
namespace {

SharedInstance<myCCSpriteFrameCache> g_sharedSpriteFrameCache;

float floatOf(const CCDictionary& dictionary, std::string_view key) {
    return dictionary.valueForKey(key)->floatValue();
}

/// One frame of a sheet, all in pixels; aliases only in format 3.
struct SheetFrame {
    CCRect rect;
    bool rotated = false;
    CCPoint offset;
    CCSize originalSize;
};

// Each format names and packs its values differently: format 0 has one number per key, formats 1
// and 2 hold whole rectangles, points and sizes as text, and the last branch is format 3. The
// caller has already ruled out other numbers, so that branch needs no test of its own.
SheetFrame readSheetFrame(const CCDictionary& frame, int format) {
    SheetFrame out;
    if (format == 0) {
        out.rect = CCRect(floatOf(frame, "x"), floatOf(frame, "y"), floatOf(frame, "width"), floatOf(frame, "height"));
        out.offset = CCPoint(floatOf(frame, "offsetX"), floatOf(frame, "offsetY"));
        // The sign is dropped, so an original width of -64 counts as 64.
        const int width = std::abs(frame.valueForKey("originalWidth")->intValue());
        const int height = std::abs(frame.valueForKey("originalHeight")->intValue());
        // Only a warning: the frame is still returned, with a zero in its original size.
        if (width == 0 || height == 0) {
            CCLog(kLogWarning,
                  "vandrel: WARNING: originalWidth/Height not found on the CCSpriteFrame. AnchorPoint won't work as "
                  "expected. Regenrate the .plist");
        }
        out.originalSize = CCSize(static_cast<float>(width), static_cast<float>(height));
    } else if (format == 1 || format == 2) {
        out.rect = CCRectFromString(frame.valueForKey("frame")->text());
        // The key is read for format 2 alone; a format 1 frame stays unrotated even if its entry
        // has one.
        out.rotated = format == 2 && frame.valueForKey("rotated")->boolValue();
        out.offset = CCPointFromString(frame.valueForKey("offset")->text());
        out.originalSize = CCSizeFromString(frame.valueForKey("sourceSize")->text());
    } else {
        const CCSize size = CCSizeFromString(frame.valueForKey("spriteSize")->text());
        const CCRect textureRect = CCRectFromString(frame.valueForKey("textureRect")->text());
        // Only the origin comes from textureRect. With an origin of (4, 8) there and a spriteSize
        // of 30 by 20, the result lies at (4, 8) and is 30 by 20, whatever size textureRect gives.
        out.rect = CCRect(textureRect.origin, size);
        out.rotated = frame.valueForKey("textureRotated")->boolValue();
        out.offset = CCPointFromString(frame.valueForKey("spriteOffset")->text());
        out.originalSize = CCSizeFromString(frame.valueForKey("spriteSourceSize")->text());
    }
    return out;
}

}  // namespace

myCCSpriteFrameCache* myCCSpriteFrameCache::sharedSpriteFrameCache() { return g_sharedSpriteFrameCache.get(); }

void myCCSpriteFrameCache::purgeSharedSpriteFrameCache() { g_sharedSpriteFrameCache.purge(); }

myCCSpriteFrameCache::myCCSpriteFrameCache()
    : m_pSpriteFrames(makeRef<CCDictionary>()), m_pSpriteFramesAliases(makeRef<CCDictionary>()) {}

void myCCSpriteFrameCache::addSpriteFramesWithDictionary(CCDictionary* dictionary, CCTexture2D* texture) {
    if (!dictionary) return;
    auto* frames = dynamic_cast<CCDictionary*>(dictionary->objectForKey("frames"));
    auto* metadata = dynamic_cast<CCDictionary*>(dictionary->objectForKey("metadata"));
    // A sheet without metadata is read as format 0.
    const int format = metadata ? metadata->valueForKey("format")->intValue() : 0;
    if (!checkThat(format >= 0 && format <= 3, "format >=0 && format <= 3",
                   "format is not supported for CCSpriteFrameCache addSpriteFramesWithDictionary:textureFilename:"))
        return;
    if (!frames) return;
    for (const auto& [name, value] : *frames) {
        auto* frameDictionary = dynamic_cast<CCDictionary*>(value.get());
        // The first frame under a name wins, so adding a sheet twice keeps the frame objects
        // already handed out. The aliases of a skipped entry are skipped with it.
        if (!frameDictionary || m_pSpriteFrames->objectForKey(name)) continue;
        const SheetFrame sheet = readSheetFrame(*frameDictionary, format);
        if (format == 3) {
            if (auto* aliases = dynamic_cast<CCArray*>(frameDictionary->objectForKey("aliases"))) {
                for (const auto& alias : *aliases) {
                    auto* aliasName = dynamic_cast<CCString*>(alias.get());
                    if (!aliasName) continue;
                    // A taken alias is only reported; the new target is still written under it
                    // below.
                    if (m_pSpriteFramesAliases->objectForKey(aliasName->text())) {
                        CCLog(kLogWarning, "vandrel: WARNING: an alias with name %s already exists",
                              aliasName->getCString());
                    }
                    // Stores the frame's name and not the frame, so an alias whose frame has been
                    // removed finds nothing, and works again once a frame of that name is added.
                    m_pSpriteFramesAliases->setObject(CCString::create(name), aliasName->text());
                }
            }
        }
        auto frame = makeRef<myCCSpriteFrame>();
        // Sheet values are in pixels, hence the five-argument form; the shorter one would scale
        // them as points.
        frame->initWithTexture(texture, sheet.rect, sheet.rotated, sheet.offset, sheet.originalSize);
        m_pSpriteFrames->setObject(frame.get(), name);
    }
}

void myCCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (!checkThat(!plist.empty(), "pszPlist", "plist filename should not be NULL")) return;
    // Asked with the name as the caller gave it, before the path is resolved; markSheetLoaded
    // below must get the same spelling.
    if (isSheetLoaded(plist)) return;
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    const Ref<CCDictionary> sheet = readPropertyListFile(fullPath);
    if (!sheet) {
        CCLog(kLogError, "sprite frame cache: cannot read the sheet %s", fullPath.c_str());
        return;
    }
    std::string texturePath;
    if (auto* metadata = dynamic_cast<CCDictionary*>(sheet->objectForKey("metadata"))) {
        texturePath = metadata->valueForKey("textureFileName")->text();
    }
    if (!texturePath.empty()) {
        const size_t slash = fullPath.find_last_of('/');
        // The texture name is relative to the sheet's folder: "hero.png" named in "img/hero.plist"
        // becomes "img/hero.png". Without a slash in the sheet's path it is used as it stands.
        if (slash != std::string::npos) texturePath = fullPath.substr(0, slash + 1) + texturePath;
    } else {
        // With no texture named, the sheet's extension is swapped: "img/hero.plist" gives
        // "img/hero.png". A path without a dot is kept whole and just gets the ending.
        texturePath = fullPath.substr(0, fullPath.find_last_of('.')) + ".png";
    }
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(texturePath);
    if (!texture) {
        CCLog(kLogError, "sprite frame cache: cannot load the texture %s of %s", texturePath.c_str(), plist.c_str());
        return;
    }
    addSpriteFramesWithDictionary(sheet, texture);
    // Marked last, so a sheet whose file or texture could not be loaded can be tried again under
    // the same name.
    markSheetLoaded(plist);
}

void myCCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    if (!checkThat(!textureFileName.empty(), "textureFileName", "texture name should not be null")) return;
    // The texture is loaded first; if that fails, the sheet is not read at all.
    if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(textureFileName)) {
        addSpriteFramesWithFile(plist, texture);
    } else {
        CCLog(kLogError, "sprite frame cache: cannot load the texture %s", textureFileName.c_str());
    }
}

// Neither asks nor updates the record of loaded sheets, so each call reads the file again; frames
// already present are kept by the dictionary step. An unreadable sheet adds nothing.
void myCCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, CCTexture2D* texture) {
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    if (const Ref<CCDictionary> sheet = readPropertyListFile(fullPath)) addSpriteFramesWithDictionary(sheet, texture);
}

void myCCSpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    // The sheet is read again to learn which names it holds. If that fails its frames stay, yet
    // the sheet is still forgotten below.
    if (const Ref<CCDictionary> sheet = readPropertyListFile(fullPath)) removeSpriteFramesFromDictionary(sheet);
    if (auto loaded = m_loadedFileNames.find(plist); loaded != m_loadedFileNames.end()) m_loadedFileNames.erase(loaded);
}

void myCCSpriteFrameCache::addSpriteFrame(myCCSpriteFrame* frame, const std::string& name) {
    m_pSpriteFrames->setObject(frame, name);
}

myCCSpriteFrame* myCCSpriteFrameCache::spriteFrameByName(std::string_view name) const {
    if (auto* frame = dynamic_cast<myCCSpriteFrame*>(m_pSpriteFrames->objectForKey(name))) return frame;
    auto* target = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(name));
    // One step only: the target is looked up among the frames, not among the aliases, so an alias
    // of an alias gives null.
    return target ? dynamic_cast<myCCSpriteFrame*>(m_pSpriteFrames->objectForKey(target->text())) : nullptr;
}

void myCCSpriteFrameCache::removeSpriteFrames() {
    m_pSpriteFrames->removeAllObjects();
    m_pSpriteFramesAliases->removeAllObjects();
    // Has to go with the frames: a name left here would make the loader skip that sheet while its
    // frames are gone.
    m_loadedFileNames.clear();
}

void myCCSpriteFrameCache::removeUnusedSpriteFrames() {
    std::vector<std::string> unused;
    for (const auto& [name, frame] : *m_pSpriteFrames) {
        // A count of 1 means that only this dictionary holds the frame. The entry is bound by
        // reference, so the loop itself adds no count. Names are gathered first because removing
        // entries while walking the dictionary would upset the iteration.
        if (frame->retainCount() == 1) unused.push_back(name);
    }
    for (const std::string& name : unused) m_pSpriteFrames->removeObjectForKey(name);
    // Nothing records which sheet a frame came from, so all sheets are forgotten. Loading one
    // again adds only its missing frames, as names still present are skipped.
    if (!unused.empty()) m_loadedFileNames.clear();
}

void myCCSpriteFrameCache::removeSpriteFrameByName(std::string_view name) {
    // An empty name returns before the record of loaded sheets is cleared.
    if (name.empty()) return;
    if (auto* target = dynamic_cast<CCString*>(m_pSpriteFramesAliases->objectForKey(name))) {
        const std::string targetName = target->text();
        m_pSpriteFrames->removeObjectForKey(targetName);
        m_pSpriteFramesAliases->removeObjectForKey(targetName);
    } else {
        m_pSpriteFrames->removeObjectForKey(std::string(name));
    }
    m_loadedFileNames.clear();
}

// Only the keys under "frames" count, so the format is not checked. A null dictionary, or one
// without "frames", changes nothing.
void myCCSpriteFrameCache::removeSpriteFramesFromDictionary(CCDictionary* dictionary) {
    auto* frames = dictionary ? dynamic_cast<CCDictionary*>(dictionary->objectForKey("frames")) : nullptr;
    if (!frames) return;
    for (const auto& entry : *frames) m_pSpriteFrames->removeObjectForKey(entry.first);
}

void myCCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture) {
    std::vector<std::string> matching;
    for (const auto& [name, object] : *m_pSpriteFrames) {
        auto* frame = dynamic_cast<myCCSpriteFrame*>(object.get());
        // Compares texture pointers. For a frame that holds only a file name, getTexture goes to
        // the texture cache, so this search can cause an image to be loaded.
        if (frame && frame->getTexture() == texture) matching.push_back(name);
    }
    for (const std::string& name : matching) m_pSpriteFrames->removeObjectForKey(name);
}

}  // namespace quellix
