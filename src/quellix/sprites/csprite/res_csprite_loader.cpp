/*
 * Ties a load request to the lifetime of an object: construction sends the request to the shared
 * csprite manager and keeps the resource, destruction cancels it by path and id and then drops the
 * resource. The factory at the end wraps the whole-resource holder for the batch loader.
 */
#include "quellix/sprites/csprite/res_csprite_loader.h"

#include "quellix/sprites/csprite/res_csprite_manager.h"

namespace quellix {

myCCResCspriteLoader::myCCResCspriteLoader(const std::string& path, myResObj::Listner* listener, uint16_t priority)
    : m_path(path) {
    myResObj* resource = nullptr;
    m_request_id = myCCResCspriteManager::mysharedCCResCspriteManger()->myAsyncLoad(path, listener, &resource, priority,
                                                                                    -1, false);
    m_resource = resource;
}

myCCResCspriteLoader::~myCCResCspriteLoader() {
    // Without a resource there is no request to give back.
    if (!m_resource) return;
    // After shutdown there is no request left to cancel, and the resource goes with the handle's reference.
    if (myCCResCspriteManager* manager = myCCResCspriteManager::existingManager()) {
        manager->CancelAsyncLoad(m_path, m_request_id);
    }
    m_resource = nullptr;
}

CCResAnimatonCspriteLoader::CCResAnimatonCspriteLoader(const std::string& path, const std::string& animation,
                                                       myResObj::Listner* listener, uint16_t priority)
    : m_path(path), m_animation(animation) {
    myCCResCspriteManager* manager = myCCResCspriteManager::mysharedCCResCspriteManger();
    myResObj* resource = nullptr;
    // `m_animation` must not change after construction, because the destructor asks
    // `wholeResource()` again to learn which kind of request it has to undo.
    m_request_id = wholeResource()
                       ? manager->myAsyncLoad(path, listener, &resource, priority, -1, false)
                       : manager->myAsyncAnimatinLoad(path, animation, listener, &resource, priority, -1, false);
    m_resource = resource;
}

CCResAnimatonCspriteLoader::~CCResAnimatonCspriteLoader() {
    if (!m_resource) return;
    if (myCCResCspriteManager* manager = myCCResCspriteManager::existingManager()) {
        manager->CancelAsyncLoad(m_path, m_request_id);
        // The reference in `m_resource` must last until here, as the animation is handed back
        // through the resource itself.
        if (!wholeResource()) GetResource()->RemoveBackAnimatinByName(m_animation);
    }
    m_resource = nullptr;
}

std::unique_ptr<BatchRequest> makeCspriteBatchRequest(const std::string& path, myResObj::Listner* listener,
                                                      uint16_t priority) {
    return std::make_unique<myCCResCspriteLoader>(path, listener, priority);
}

}  // namespace quellix
