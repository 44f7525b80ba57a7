#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/geometry/geometry.h"
#include "foundation/memory/pooled.h"
#include "foundation/object/ref.h"
#include "quellix/sprites/csprite/csprite_format.h"
#include "quellix/sprites/csprite/csprite_media.h"
#include "resources/service/res_obj.h"

namespace quellix {

class myCCResCsprite;

/// Hands a finished decode batch back to its resource.
class CSpriteTexDecodeListner final : public CspriteDecodeListner {
public:
    explicit CSpriteTexDecodeListner(myCCResCsprite* resource) : m_resource(resource) {}

    void OnDecodeCompleted(const std::vector<CspriteDecoded>& results, bool allOk) override;
    void Free() override { delete this; }
    void SetRequestId(uint32_t id) { m_id = id; }

private:
    /// The resource aborts every batch it started before it goes, so this is never called on a dead resource.
    myCCResCsprite* m_resource;
    uint32_t m_id = 0;
};

/// The sprite images of one ".csprite" container or plain image file: its textures and frame animations, built
/// all at once or (the lazy path) only the animations that were asked for, and given back one by one some time
/// after their last user let go. GL thread only; only the decoding runs elsewhere.
class myCCResCsprite : public myResObj {
    QX_POOLED_AS(myCCResCsprite, CCResCsprite)
public:
    enum ResourceType : uint32_t { kUnknownType = 0, kCspriteType = 1, kImageType = 2 };
    enum LazyStage : uint32_t { kWholeFile = 0, kIndexBuilt = 1, kDecoding = 2, kAllPresented = 3 };

    myCCResCsprite(const std::string& path, myResObjManager* manager);
    ~myCCResCsprite() override;

    void release() override { myResObj::release(false); }
    void PresentImpl() override {}
    void DepresentImpl() override;
    void myPresentImplAsync() override;
    void AbortPresentImpl() override;
    void SubReatin(const std::string& name) override;
    void SubRelease(const std::string& name) override;

    void EnsureResourceType();
    bool IsOk() const override;
    myCCAnimation* GetAnimationByName(const std::string& name) const;
    myCCAnimation* GetFirstAnimation() const;
    CCTexture2D* GetFirstTexture2D() const;
    const CCPoint& GetSortPoint() const { return m_sort_point; }
    bool IsAnimatinPresented(const std::string& name) const { return m_animations.contains(name); }
    bool IsAnimatinPresenting(const std::string& name) const { return m_pending.contains(name); }
    void AddAnimatinPresentRequest(const std::string& name);
    void RemoveBackAnimatinByName(const std::string& name);
    void DelayDeleteAnimatinClean(uint32_t now);

    /// One animation's request, as the manager hands it on: answered by a delayed call, by the batch that is
    /// decoding its images, or by the load that is under way.
    void RequestAnimation(const std::string& name, Listner* listener, unsigned id);
    /// Whether a whole-resource request would find nothing left to wait for.
    bool AnswersAtOnce() const;

    uint32_t GetResourceType() const { return m_resource_type; }
    uint32_t GetLazyStage() const { return m_lazy_stage; }
    double GetResourceScale() const { return m_resource_scale; }
    size_t OutstandingDecodes() const { return m_decode_request_ids.size(); }

    void _DecodeCompleted(uint32_t id, const std::vector<CspriteDecoded>& results, bool allOk);

private:
    struct Texture {
        Ref<CCTexture2D> texture;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    bool parse();
    int PresentAsyncAsCsprite();
    int PresentAsyncAsSImage();
    int AnimationPresentAsyn();
    void buildIndexes();
    bool OnCspriteAnimationDecodeComplete(const std::vector<CspriteDecoded>& results);
    bool buildWholeFile(const std::vector<CspriteDecoded>& results);
    bool buildImage(const std::vector<CspriteDecoded>& results);
    std::optional<Texture> makeTexture(const CspriteDecoded& decoded) const;
    /// Null when a frame's texture is missing.
    Ref<myCCAnimation> buildAnimation(const CspriteFile::FileEmbedSpriteInfo& record, bool mirrored,
                                      const std::map<uint32_t, Texture>& textures);
    bool startDecode(const std::vector<uint32_t>& indices);
    void abortDecodes();
    void dropEverything();
    /// Unloads, then tells every listener of the failure.
    void fail();
    void answerLater(FreeingPtr<Listner> listener, unsigned id, const std::string& name);
    void answerListenersLater();

    std::set<uint32_t> m_decode_request_ids;
    double m_resource_scale = 1.0;
    std::map<uint32_t, Texture> m_textures;  // by image index; the whole-file path
    std::map<std::string, Ref<myCCAnimation>> m_animations;
    std::map<uint32_t, Texture> m_textures_by_index;  // the lazy path
    std::set<uint32_t> m_images_in_flight;
    std::set<std::string> m_pending;
    uint32_t m_lazy_stage = kWholeFile;
    std::map<std::string, std::string> m_alias_targets;
    std::map<std::string, uint32_t> m_record_by_name;
    std::multimap<std::string, uint32_t> m_images_by_name;
    std::map<std::string, uint32_t> m_group_by_name;  // the group's position in the file's group list
    std::map<std::string, uint32_t> m_delayed_releases;
    uint32_t m_resource_type = kUnknownType;
    CCPoint m_sort_point;
    /// The held bytes, read; present only while they are.
    std::optional<CspriteFile> m_file;
};

}  // namespace quellix
