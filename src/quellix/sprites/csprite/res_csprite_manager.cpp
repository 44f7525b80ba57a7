/*
 * Keeps csprite resources under their normalised paths and routes requests to them. Whole-resource
 * requests go to the base manager or get a delayed answer, single animations are passed on to the
 * resource, and a sprite's file request becomes a whole-resource request with a listener that
 * hands over the first texture. Resources also queue timed clean-ups here, and each update calls
 * those whose time has passed.
 */
#include "quellix/sprites/csprite/res_csprite_manager.h"

#include <utility>

#include "foundation/log/log.h"
#include "foundation/object/shared_instance.h"
#include "quellix/base/performance_module.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "quellix/sprites/texture_2d.h"
#include "resources/packs/path_tool.h"
#include "resources/service/engine_clock.h"

namespace quellix {
namespace {

SharedInstance<myCCResCspriteManager> g_sharedResCspriteManger;

/// Keeps the sprite and its resource alive until the file has loaded or the request is cancelled.
class CCSpriteListner final : public myResObj::Listner {
public:
    CCSpriteListner(myCCSprite* sprite, myResObj* resource) : m_sprite(sprite), m_resource(resource) {}

    void OnPreparedCompleted(myResObj* object) override {
        auto* resource = dynamic_cast<myCCResCsprite*>(object);
        // A failed load, or an object of another type, reaches the sprite as a null texture, so
        // the sprite still learns that the load is over.
        m_sprite->_OnResLoaded(resource && resource->IsOk() ? resource->GetFirstTexture2D() : nullptr);
    }
    void Free() override { delete this; }

private:
    Ref<myCCSprite> m_sprite;
    Ref<myResObj> m_resource;
};

}  // namespace

myCCResCspriteManager* myCCResCspriteManager::mysharedCCResCspriteManger() { return g_sharedResCspriteManger.get(); }

myCCResCspriteManager* myCCResCspriteManager::existingManager() { return g_sharedResCspriteManger.existing(); }

void myCCResCspriteManager::purgeSharedManager() {
    g_sharedResCspriteManger.purge([](myCCResCspriteManager& instance) { instance.DestroyAll(); });
}

myCCResCspriteManager::myCCResCspriteManager() {
    checkThat(g_sharedResCspriteManger.existing() == nullptr, "g_sharedResCspriteManger == NULL",
              "CCResCspriteManager:Attempted to allocate a second instance of a singleton.");
    g_sharedResCspriteManger.registerConstructed(this);
}

myCCResCspriteManager::~myCCResCspriteManager() {
    // The resources reach their manager while they go.
    DestroyAll();
    g_sharedResCspriteManger.forget(this);
}

myResObj* myCCResCspriteManager::Create(const std::string& path) {
    // Lookup and creation both use the normalised path, so two spellings of one path share a
    // resource.
    const std::string normalised = myPathTool::NormalizePath(path);
    if (myResObj* existing = GetByName(normalised)) return existing;
    myPerformanceModule::sharePerformance()->printf("CCResCspriteManager::Create %s", normalised.c_str());
    auto* resource = new myCCResCsprite(normalised, this);
    resource->SetHandle(GetNextResourceHandle());
    // The release that `autorelease` queues takes this reference back later; until then the new
    // resource stays alive for the caller.
    resource->retain();
    resource->autorelease();
    AddResource(resource);
    return resource;
}

unsigned myCCResCspriteManager::myAsyncLoad(const std::string& path, myResObj::Listner* listener, myResObj** out,
                                            unsigned short priority, unsigned int word, bool flag) {
    auto* resource = dynamic_cast<myCCResCsprite*>(GetByName(myPathTool::NormalizePath(path)));
    // A new resource starts at `kWholeFile`, so it takes the base path, as does a lazy one that
    // still has something to wait for.
    if (!resource || resource->GetLazyStage() == myCCResCsprite::kWholeFile || !resource->AnswersAtOnce()) {
        return myResObjManager::myAsyncLoad(path, listener, out, priority, word, flag);
    }
    const unsigned id = GetNextRequestId();
    if (out) *out = resource;
    resource->SetPriority(priority);
    resource->SetRequest(static_cast<int>(word), flag);
    // The answer comes by a delayed call, so the caller has the id and the resource before the
    // listener runs.
    if (listener) AddDelayCall(listener, resource, id, "");
    return id;
}

unsigned myCCResCspriteManager::myAsyncAnimatinLoad(const std::string& path, const std::string& animation,
                                                    myResObj::Listner* listener, myResObj** out,
                                                    unsigned short priority, unsigned int word, bool flag) {
    const unsigned id = GetNextRequestId();
    // The cast relies on `Create` making nothing but `myCCResCsprite` objects for this manager.
    auto* resource = static_cast<myCCResCsprite*>(Create(path));
    if (out) *out = resource;
    resource->SetResState(myResObj::kAnimationRequest);
    resource->SetPriority(priority);
    resource->SetRequest(static_cast<int>(word), flag);
    // Comes last, so that whatever the resource starts in this call finds its state, priority and
    // request values already set.
    resource->RequestAnimation(animation, listener, id);
    return id;
}

uint32_t myCCResCspriteManager::requestSpriteFile(const std::string& path, myCCSprite* sprite,
                                                  Ref<CCObject>& resource) {
    myResObj* object = Create(path);
    // The caller's reference is set before the load is requested; `myAsyncLoad` then finds the
    // same resource by its path, which is why it needs no out pointer.
    resource = object;
    auto* listener = new CCSpriteListner(sprite, object);
    return myAsyncLoad(path, listener, nullptr, myResObj::kDefaultPriority, -1, false);
}

void myCCResCspriteManager::cancelSpriteFile(const std::string& path, uint32_t requestId) {
    CancelAsyncLoad(path, requestId);
}

void myCCResCspriteManager::AddAToAnimatonTimedAReleaseQueue(myCCResCsprite* resource, uint32_t due) {
    // The queue stores the handle and not a pointer, so an entry neither keeps its resource alive
    // nor dangles once the resource has gone.
    m_animation_release.emplace(due, resource->GetHandle());
}

void myCCResCspriteManager::UpdateImple() {
    const uint32_t now = resourceEngineTime();
    // Takes only times strictly before now: with entries due at 1000 and 1500 and a clock of 1500,
    // the first is taken and the second waits for a later update.
    const auto end = m_animation_release.lower_bound(now);
    std::vector<unsigned> handles;
    for (auto entry = m_animation_release.begin(); entry != end; ++entry) handles.push_back(entry->second);
    // The due entries leave the queue before any resource is called, so an entry added during a
    // clean-up is neither visited nor erased by this pass.
    m_animation_release.erase(m_animation_release.begin(), end);
    for (const unsigned handle : handles) {
        if (auto* resource = dynamic_cast<myCCResCsprite*>(GetByHandle(handle)))
            resource->DelayDeleteAnimatinClean(now);
    }
}

}  // namespace quellix
