/*
 * Lays out the background and the leaves effect and carries a sign-in from its parameters to a
 * stored login. OnLoginFinsh lets the module judge the code, then the request goes out with a
 * listener that holds both scene and module. The answer returns through that listener to the
 * scene, which gives it to the module together with a callback that stores the login. Derived
 * screens add their controls through addControl after this init has succeeded.
 */
#include "shell/login/scenes/login_scene.h"

#include <algorithm>

#include "effects/particles/particle_data_manager.h"
#include "effects/particles/particle_system.h"
#include "extensions/controls/scale9_sprite_ui.h"
#include "foundation/object/ref.h"
#include "quellix/base/director.h"
#include "resources/packs/res_load_info.h"
#include "resources/service/res_listener.h"
#include "resources/service/res_service.h"
#include "shell/login/login_module.h"

namespace quellix {
namespace {

constexpr const char* kEffectScripts = "/assets/media/effect/script";
constexpr const char* kEffectMeshes = "/assets/media/effect/mesh";
constexpr const char* kEffectTextures = "/assets/media/effect/texture";
const CCPoint kLeavesPosition(640, 280);
const CCPoint kCentre(0.5f, 0.5f);

/// Takes a ticket answer back to the scene that asked for it, while the module that sent the request is still the
/// current one: a newer sign-in may be on its way.
class GetLoginGameTokenHttpListnerOld final : public IResourceLoadListner {
public:
    // Both are held until the listener is freed, so the scene outlives its request, and a new
    // module cannot take the old one's address and pass for it.
    GetLoginGameTokenHttpListnerOld(CCLoginScene* scene, myCCLoginMudule* module) : m_scene(scene), m_module(module) {}

    void ParserResource(ResLoadInfo&) override {}
    void myOperationCompleted(unsigned long long id, ResLoadInfo& info) override {
        // An answer to a module that has been replaced is dropped here, with nothing parsed or
        // stored.
        if (myCCLoginMudule::isCurrent(m_module.get())) m_scene->onGetLoginGameTokenFinish(id, info);
    }
    // The listener is made with new for each request, so it must be freed through this call and
    // not touched afterwards.
    void Free() override { delete this; }

private:
    Ref<CCLoginScene> m_scene;
    Ref<myCCLoginMudule> m_module;
};

}  // namespace

bool CCLoginScene::init() {
    if (!CCCLoginSceneBase::init()) return false;

    // The channel's own background wins over the built-in one. If the chosen one cannot be made,
    // the screen goes on without a background.
    const bool channelOwn = myResService::sharedResService()->IsFileExist(kChannelBackground);
    CCScale9SpriteUI* background = CCScale9SpriteUI::createWithResCSpriteLoader(
        channelOwn ? kChannelBackground : kBuiltInBackground, kBackgroundFrame);
    if (background) {
        // Covers the window, cut at the sides of a narrow one.
        const CCSize window = myCCDirector::sharedWinSize();
        background->setAnchorPoint(kCentre);
        background->setContentSize(CCSize(kBackgroundWidth, kBackgroundHeight));
        // The larger ratio leaves no bare edge. A window of 1280 by 640 gives 0.69 and 1, so the
        // scale is 1 and 285 units are cut at each side.
        background->setScale(std::max(window.width / kBackgroundWidth, window.height / kBackgroundHeight));
        addToRenderGroup(background, kBackgroundGroup, 0, 0);
        m_background = background;
    }

    myCCParticleDataManager* effects = myCCParticleDataManager::SharedParticleDataMgr();
    // The roots are set on the shared manager before the leaves are made. A derived init that
    // calls this one first also has them in place for its own effects.
    effects->SetScriptRootPath(kEffectScripts);
    effects->SetMeshRootPath(kEffectMeshes);
    effects->SetTextureRootPath(kEffectTextures);
    if (myCCMyParticleSystem* leaves = myCCMyParticleSystem::Create(kLeavesEffect, this)) {
        leaves->SetRenderGroupID(kEffectGroup);
        leaves->setPosition(kLeavesPosition);
    }
    return true;
}

void CCLoginScene::addControl(myCCNode* control, int z) {
    if (control) addToRenderGroup(control, kControlGroup, z, 0);
}

void CCLoginScene::OnLoginFinsh(int code, const LoginData& parameters) {
    // A refused code ends here: the parameters are dropped and no request is sent.
    if (myCCLoginMudule::sharedCCLoginMudule()->AcceptSignIn(code, "")) sendGetLoginGameTokenRequest(parameters);
}

void CCLoginScene::sendGetLoginGameTokenRequest(const LoginData& parameters) {
    // Fetched once, so that the module that sends the request is the same one the listener later
    // compares with the current one.
    myCCLoginMudule* module = myCCLoginMudule::sharedCCLoginMudule();
    module->SetLoginScene(this);
    module->sendGetLoginGameTokenRequest(parameters, new GetLoginGameTokenHttpListnerOld(this, module));
}

void CCLoginScene::onGetLoginGameTokenFinish(unsigned long long id, ResLoadInfo& info) {
    // The module may go during the answer; the scene stays for as long as this call runs.
    const Ref<CCLoginScene> self(this);
    // The callback holds a bare `this`, which `self` keeps alive until this method returns. The
    // module decides whether to call it.
    myCCLoginMudule::sharedCCLoginMudule()->onGetLoginGameTokenFinish(
        id, info, [this](const LoginTicketAnswer& answer) { StoreLogin(answer.login); });
}

}  // namespace quellix
