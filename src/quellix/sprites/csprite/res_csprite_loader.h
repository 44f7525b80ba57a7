#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/memory/pooled.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/csprite/res_csprite.h"
#include "resources/service/batch_loader.h"

namespace quellix {

/// What a user holds while a whole csprite resource loads: deleting it gives the request and the resource back.
class myCCResCspriteLoader final : public BatchRequest {
    QX_POOLED_AS(myCCResCspriteLoader, CCResCspriteLoader)
public:
    myCCResCspriteLoader(const std::string& path, myResObj::Listner* listener, uint16_t priority);
    myCCResCspriteLoader(const myCCResCspriteLoader&) = delete;
    myCCResCspriteLoader& operator=(const myCCResCspriteLoader&) = delete;
    ~myCCResCspriteLoader() override;

    myCCResCsprite* GetResource() const override { return static_cast<myCCResCsprite*>(m_resource.get()); }
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
    Ref<myResObj> m_resource;
    unsigned m_request_id = 0;
};

/// What a user holds while one animation of a csprite resource loads ("*" or "default": the whole resource).
/// Deleting it gives the request back and lets the animation go after the resource's delay.
class CCResAnimatonCspriteLoader {
    QX_POOLED(CCResAnimatonCspriteLoader)
public:
    CCResAnimatonCspriteLoader(const std::string& path, const std::string& animation, myResObj::Listner* listener,
                               uint16_t priority);
    CCResAnimatonCspriteLoader(const CCResAnimatonCspriteLoader&) = delete;
    CCResAnimatonCspriteLoader& operator=(const CCResAnimatonCspriteLoader&) = delete;
    ~CCResAnimatonCspriteLoader();

    myCCResCsprite* GetResource() const { return static_cast<myCCResCsprite*>(m_resource.get()); }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetAnimationName() const { return m_animation; }

private:
    bool wholeResource() const { return m_animation == "*" || m_animation == "default"; }

    std::string m_path;
    std::string m_animation;
    Ref<myResObj> m_resource;
    unsigned m_request_id = 0;
};

/// The batch loader's way to csprite requests, for `setBatchRequestFactory`.
std::unique_ptr<BatchRequest> makeCspriteBatchRequest(const std::string& path, myResObj::Listner* listener,
                                                      uint16_t priority);

}  // namespace quellix
