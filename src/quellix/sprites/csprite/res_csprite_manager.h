#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "quellix/sprites/sprite.h"
#include "resources/service/res_obj_manager.h"

namespace quellix {

class myCCResCsprite;

/// The csprite resources by path: it answers requests for whole resources and for single animations, and gives
/// animations back some time after their last user let go. GL thread only.
class myCCResCspriteManager : public myResObjManager, public SpriteFileLoader {
public:
    /// Created on first use.
    static myCCResCspriteManager* mysharedCCResCspriteManger();
    /// The singleton, or null when there is none.
    static myCCResCspriteManager* existingManager();
    /// Unloads every resource, gives up the manager's reference to each and forgets the singleton: for shutdown. A
    /// resource that something still holds goes when its last holder lets it go.
    static void purgeSharedManager();

    myCCResCspriteManager();
    ~myCCResCspriteManager() override;

    myResObj* Create(const std::string& path) override;
    /// The base's request, also answered by a delayed call when a lazily presented resource has nothing in flight.
    unsigned myAsyncLoad(const std::string& path, myResObj::Listner* listener, myResObj** out, unsigned short priority,
                         unsigned int word, bool flag);
    /// Requests one animation; the listener is told, never during this call, once it is built or cannot be.
    unsigned myAsyncAnimatinLoad(const std::string& path, const std::string& animation, myResObj::Listner* listener,
                                 myResObj** out, unsigned short priority, unsigned int word, bool flag);
    void AddAToAnimatonTimedAReleaseQueue(myCCResCsprite* resource, uint32_t due);
    void UpdateImple() override;

    /// A sprite's `initWithFile`: the whole resource at the default priority, answered with its first texture.
    uint32_t requestSpriteFile(const std::string& path, myCCSprite* sprite, Ref<CCObject>& resource) override;
    void cancelSpriteFile(const std::string& path, uint32_t requestId) override;

private:
    /// Due time in engine milliseconds to resource handle; equal times keep their order.
    std::multimap<uint32_t, unsigned> m_animation_release;
};

}  // namespace quellix
