/*
 * Loads one sprite resource, either a csprite container or a single picture, and hands its
 * animations to waiting listeners. With no name requested, the whole file is decoded as one batch;
 * requested names instead index the file and decode just the images they need. `m_lazy_stage`
 * tells the two routes apart, and both come back through `_DecodeCompleted`. On the named route,
 * `m_pending` holds names still to build and `m_images_in_flight` images already sent out, so
 * overlapping requests don't decode an image twice. A failed batch drops the whole resource
 * through `fail`.
 */
#include "quellix/sprites/csprite/res_csprite.h"

#include <algorithm>
#include <chrono>

#include "foundation/log/log.h"
#include "quellix/base/performance_module.h"
#include "quellix/sprites/csprite/res_csprite_manager.h"
#include "resources/packs/path_tool.h"
#include "resources/service/engine_clock.h"

namespace quellix {
namespace {

constexpr const char* kEmbeddedTextureInfix = "_embed_tex_";
constexpr const char* kImageAnimationName = "main";
constexpr std::string_view kImageExtensions[] = {"webp", "png", "jpg", "jpeg", "tiff", "bmp", "tga"};

void warnIfDegenerate(const CspriteFrameGeometry& geometry) {
    if (!geometry.degenerate) return;
    CCLog(kLogWarning,
          "vandrel: WARNING: originalWidth/Height not found on the CCSpriteFrame. AnchorPoint won't work as "
          "expected. Regenrate the .plist");
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

void CSpriteTexDecodeListner::OnDecodeCompleted(const std::vector<CspriteDecoded>& results, bool allOk) {
    m_resource->_DecodeCompleted(m_id, results, allOk);
}

myCCResCsprite::myCCResCsprite(const std::string& path, myResObjManager* manager) : myResObj(path, manager) {
    SetAsyncPresent(true);
    SetHeldReferences(1);
    EnsureResourceType();
}

myCCResCsprite::~myCCResCsprite() {
    // The base's destructor could no longer reach the overrides that give back textures and batches.
    Unload();
    dropEverything();
}

void myCCResCsprite::EnsureResourceType() {
    const size_t dot = m_name.rfind('.');
    const size_t slash = m_name.rfind('/');
    // A dot counts only after the last slash: `pack.v2/hero` has no extension and becomes
    // `kUnknownType`. The comparison is case-sensitive, so `hero.PNG` is unknown too.
    const std::string extension =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : m_name.substr(dot + 1);
    if (extension == "csprite") {
        m_resource_type = kCspriteType;
    } else if (std::ranges::find(kImageExtensions, extension) != std::end(kImageExtensions)) {
        m_resource_type = kImageType;
    } else {
        m_resource_type = kUnknownType;
    }
}

// On the named route `_DecodeCompleted` never sets `kLoaded`, so there anything short of failure
// counts as ok and the animations built so far can be fetched.
bool myCCResCsprite::IsOk() const {
    return m_lazy_stage == kWholeFile ? m_load_state == kLoaded : m_load_state != kFailed;
}

myCCAnimation* myCCResCsprite::GetAnimationByName(const std::string& name) const {
    if (!IsOk()) return nullptr;
    const auto found = m_animations.find(name);
    return found == m_animations.end() ? nullptr : found->second.get();
}

myCCAnimation* myCCResCsprite::GetFirstAnimation() const {
    return IsOk() && !m_animations.empty() ? m_animations.begin()->second.get() : nullptr;
}

CCTexture2D* myCCResCsprite::GetFirstTexture2D() const {
    if (!IsOk()) return nullptr;
    if (!m_textures.empty()) return m_textures.begin()->second.texture.get();
    if (!m_textures_by_index.empty()) return m_textures_by_index.begin()->second.texture.get();
    return nullptr;
}

void myCCResCsprite::AddAnimatinPresentRequest(const std::string& name) {
    m_pending.insert(name);
    myPerformanceModule::sharePerformance()->printf("AddAnimatinPresentRequest %s  %s", m_name.c_str(), name.c_str());
}

void myCCResCsprite::SubReatin(const std::string& name) {
    if (const auto found = m_animations.find(name); found != m_animations.end()) found->second->retain();
}

void myCCResCsprite::SubRelease(const std::string& name) {
    const auto found = m_animations.find(name);
    if (found == m_animations.end()) return;
    found->second->release();
    RemoveBackAnimatinByName(name);
}

void myCCResCsprite::RemoveBackAnimatinByName(const std::string& name) {
    const auto found = m_animations.find(name);
    // The map holds one reference itself, so a count of 2 or more means another holder, which may
    // be an alias sharing the animation.
    if (found == m_animations.end() || found->second->retainCount() >= 2) return;
    // At time 5000 with a delay of 3000 the animation falls due at 8000; a later release of the
    // same name overwrites that time.
    const uint32_t due = resourceEngineTime() + GetDelayReleaseTime();
    if (auto* manager = dynamic_cast<myCCResCspriteManager*>(m_manager)) {
        manager->AddAToAnimatonTimedAReleaseQueue(this, due);
    }
    m_delayed_releases[name] = due;
}

// Works in two passes, animations before textures, because a sprite frame keeps its texture
// referenced. An animation retained again in the meantime survives, but its entry goes all the
// same; the next release makes a new one.
void myCCResCsprite::DelayDeleteAnimatinClean(uint32_t now) {
    std::vector<uint32_t> images;
    for (auto entry = m_delayed_releases.begin(); entry != m_delayed_releases.end();) {
        if (entry->second > now) {
            ++entry;
            continue;
        }
        const auto animation = m_animations.find(entry->first);
        if (animation != m_animations.end() && animation->second->retainCount() <= 1) {
            m_animations.erase(animation);
            const auto [first, last] = m_images_by_name.equal_range(entry->first);
            for (auto image = first; image != last; ++image) images.push_back(image->second);
        }
        entry = m_delayed_releases.erase(entry);
    }
    // Animations may share an image, so a texture goes only when the map's reference is the last.
    // An index listed twice is simply not found the second time.
    for (const uint32_t index : images) {
        const auto texture = m_textures_by_index.find(index);
        if (texture != m_textures_by_index.end() && texture->second.texture->retainCount() <= 1) {
            m_textures_by_index.erase(texture);
        }
    }
    if (m_animations.empty() && (!m_textures.empty() || !m_textures_by_index.empty())) {
        myPerformanceModule::sharePerformance()->printf("DelayDeleteAnimatinClean waring %s", m_name.c_str());
    }
}

// True when no later event would reach a parked listener: the load failed, or all names are
// settled with no batch or load running.
bool myCCResCsprite::AnswersAtOnce() const {
    return m_load_state == kFailed ||
           (m_lazy_stage == kAllPresented && m_decode_request_ids.empty() && m_load_state != kLoading);
}

// Takes the listener over and either queues its answer or parks it until a notification. The name
// must enter `m_pending` before presenting starts, because a non-empty set is what selects the
// named route.
void myCCResCsprite::RequestAnimation(const std::string& name, Listner* listener, unsigned id) {
    if (!listener) return;
    FreeingPtr<Listner> owned(listener);
    if (IsAnimatinPresented(name) || m_load_state == kFailed ||
        (m_resource_type != kCspriteType && m_load_state == kLoaded)) {
        answerLater(std::move(owned), id, name);
        return;
    }
    // A whole-file build under way, or a plain image, answers with what it builds.
    const bool wholeBuildRunning = m_lazy_stage == kWholeFile && m_load_state == kPresenting;
    if (IsAnimatinPresenting(name) || wholeBuildRunning || m_resource_type != kCspriteType) {
        AddLoadedListner(id, owned.release());
        if (m_load_state == kNotLoaded) myPrepareResAsync();
        return;
    }
    AddAnimatinPresentRequest(name);
    switch (m_load_state) {
    case kNotLoaded:
        AddLoadedListner(id, owned.release());
        myPrepareResAsync();
        return;
    case kLoading: AddLoadedListner(id, owned.release()); return;
    case kBytesHeld: Present(); break;
    default: myPresentImplAsync(); break;
    }
    // Presenting may already have served the name from existing textures, or failed. The listener
    // stays in `owned` until that is known, so it is either queued or parked, not both.
    if (AnswersAtOnce()) {
        answerLater(std::move(owned), id, name);
    } else {
        AddLoadedListner(id, owned.release());
    }
}

// The extra reference keeps the animation from a delayed release while the answer waits in the
// queue. Without a manager there is no queue, so the listener is freed unanswered and the
// reference given back.
void myCCResCsprite::answerLater(FreeingPtr<Listner> listener, unsigned id, const std::string& name) {
    SubReatin(name);
    if (m_manager) {
        m_manager->AddDelayCall(listener.release(), this, id, name);
    } else {
        listener.reset();
        SubRelease(name);
    }
}

void myCCResCsprite::answerListenersLater() {
    std::map<unsigned, FreeingPtr<Listner>> listeners;
    listeners.swap(m_listeners);
    for (auto& [id, listener] : listeners) answerLater(std::move(listener), id, "");
}

// A successful parse is kept and reused; a failed one leaves `m_file` empty. The file's ranges are
// only offsets, so `m_org_res_stream` must stay as long as images may still be decoded.
bool myCCResCsprite::parse() {
    if (!m_file && m_org_res_stream) m_file = parseCsprite(*m_org_res_stream);
    return m_file.has_value();
}

// A result of 0 means nothing was started or built. Empty bytes and an unknown type end there as
// well, and so in `fail`.
void myCCResCsprite::myPresentImplAsync() {
    int started = 0;
    if (m_org_res_stream && !m_org_res_stream->empty()) {
        if (m_resource_type == kCspriteType) {
            started = PresentAsyncAsCsprite();
        } else if (m_resource_type == kImageType) {
            started = PresentAsyncAsSImage();
        }
    }
    if (started == 0) fail();
}

int myCCResCsprite::PresentAsyncAsCsprite() {
    if (!m_pending.empty()) return AnimationPresentAsyn();
    if (!parse()) return 0;
    m_resource_scale = m_file->scale;
    std::vector<uint32_t> indices(m_file->images.size());
    for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i;
    return startDecode(indices) ? 1 : 0;
}

int myCCResCsprite::PresentAsyncAsSImage() {
    CspriteMedia* media = cspriteMedia();
    if (!media) return 0;
    auto* listener = new CSpriteTexDecodeListner(this);
    // A picture is a batch of one: the whole file as colour, index 0, no alpha. The priority is
    // cut to its low byte, so 0x105 goes out as 5.
    const uint32_t id = media->Decode({{m_name, 0, *m_org_res_stream, {}}}, listener, GetPriority() & 0xFF);
    listener->SetRequestId(id);
    m_decode_request_ids.insert(id);
    return 1;
}

bool myCCResCsprite::startDecode(const std::vector<uint32_t>& indices) {
    CspriteMedia* media = cspriteMedia();
    if (!media) {
        CCLog(kLogError, "Csprite decode is not all suc! name is [%s]", m_name.c_str());
        return false;
    }
    const ByteView file = *m_org_res_stream;
    std::vector<CspriteDecodeItem> items;
    for (const uint32_t index : indices) {
        const CspriteFile::FileEmbedImageInfo& image = m_file->images[index];
        items.push_back({m_name + kEmbeddedTextureInfix + std::to_string(index), index, image.colour.in(file),
                         image.alpha ? image.alpha->in(file) : ByteView{}});
    }
    auto* listener = new CSpriteTexDecodeListner(this);
    const uint32_t id = media->Decode(items, listener, GetPriority() & 0xFF);
    // The id exists only once `Decode` returns. The listener is never called during that call, so
    // the id is in place before an answer needs it.
    listener->SetRequestId(id);
    m_decode_request_ids.insert(id);
    return true;
}

// Maps plain, twin and alias names to their records and images without building anything. It runs
// on leaving the whole-file stage; `dropEverything` clears the maps and resets the stage, so a
// reload indexes afresh.
void myCCResCsprite::buildIndexes() {
    const CspriteFile& file = *m_file;
    for (uint32_t i = 0; i < file.animations.size(); ++i) {
        const CspriteFile::FileEmbedSpriteInfo& record = file.animations[i];
        // The first record of a name wins, as in the whole-file build.
        const bool plain = m_record_by_name.emplace(record.name, i).second;
        const bool twin = record.twin && m_record_by_name.emplace(*record.twin, i).second;
        for (const uint32_t image : cspriteImageIndices(record)) {
            // This map keeps several entries per name. Without the two flags, a repeated name
            // would also pull in the images of a record it does not use.
            if (plain) m_images_by_name.emplace(record.name, image);
            if (twin) m_images_by_name.emplace(*record.twin, image);
        }
    }
    for (const CspriteFile::FileEmbedAliasInfo& alias : file.aliases) {
        m_alias_targets.emplace(alias.name, alias.target);
        // Targets resolve in file order: with b for a listed before c for b, c is entered with a's
        // record; listed the other way round, c is not entered.
        const auto target = m_record_by_name.find(alias.target);
        if (target == m_record_by_name.end() || !m_record_by_name.emplace(alias.name, target->second).second) continue;
        for (const uint32_t image : cspriteImageIndices(file.animations[target->second])) {
            m_images_by_name.emplace(alias.name, image);
        }
    }
    for (uint32_t i = 0; i < file.groups.size(); ++i) m_group_by_name.emplace(file.groups[i].animation, i);
}

int myCCResCsprite::AnimationPresentAsyn() {
    if (!parse()) return 0;
    m_resource_scale = m_file->scale;
    if (m_lazy_stage == kWholeFile) {
        buildIndexes();
        m_lazy_stage = kIndexBuilt;
    }
    // If the names need images 0, 1 and 2, with 1 already a texture and 2 in another batch, only 0
    // is collected. The names stay pending until they are built.
    std::set<uint32_t> collected;
    for (auto name = m_pending.begin(); name != m_pending.end();) {
        if (!m_record_by_name.contains(*name)) {
            name = m_pending.erase(name);
            continue;
        }
        const auto [first, last] = m_images_by_name.equal_range(*name);
        for (auto image = first; image != last; ++image) {
            if (m_textures_by_index.contains(image->second) || m_images_in_flight.contains(image->second)) continue;
            collected.insert(image->second);
            m_images_in_flight.insert(image->second);
        }
        ++name;
    }
    // Nothing new to decode: either a running batch will build the names when it completes, or all
    // textures are here and the names are built now.
    if (collected.empty()) {
        if (!m_images_in_flight.empty()) return 1;
        if (!OnCspriteAnimationDecodeComplete({})) return 0;
        // Nothing is in flight that could answer the waiting listeners.
        answerListenersLater();
        return 1;
    }
    if (!startDecode({collected.begin(), collected.end()})) return 0;
    // Reopens a stage that may have been `kAllPresented`, so new requests wait for this batch
    // instead of being answered at once.
    m_lazy_stage = kDecoding;
    return 1;
}

std::optional<myCCResCsprite::Texture> myCCResCsprite::makeTexture(const CspriteDecoded& decoded) const {
    Ref<CCTexture2D> texture = cspriteMedia()->MakeTexture(m_name + std::to_string(decoded.imageIndex), decoded);
    if (!texture) return std::nullopt;
    return Texture{std::move(texture), decoded.width, decoded.height};
}

// Returns null when a frame's texture is absent; on the named route that can mean its batch is
// still running. The sort point is kept per resource, so the animation built last decides it.
Ref<myCCAnimation> myCCResCsprite::buildAnimation(const CspriteFile::FileEmbedSpriteInfo& record, bool mirrored,
                                                  const std::map<uint32_t, Texture>& textures) {
    CspriteAnimationPlan plan;
    plan.loopType = record.loopType;
    plan.delayPerUnit = static_cast<float>(record.delayMs) / 1000.0f;
    for (const CspriteFile::FileEmbedFrameInfo& frame : record.frames) {
        const auto texture = textures.find(frame.image);
        if (texture == textures.end()) return nullptr;
        const CspriteFrameGeometry geometry =
            cspriteFrameGeometry(frame, texture->second.width, texture->second.height);
        warnIfDegenerate(geometry);
        plan.frames.push_back({texture->second.texture, geometry, m_resource_scale, mirrored});
    }
    m_sort_point = CCPoint(record.sortX, record.sortY);
    return cspriteMedia()->MakeAnimation(plan);
}

// Stores the new textures, then builds each pending name whose images are all present; `results`
// may be empty when the textures already exist. False means a texture could not be made, and the
// caller then fails the resource.
bool myCCResCsprite::OnCspriteAnimationDecodeComplete(const std::vector<CspriteDecoded>& results) {
    for (const CspriteDecoded& decoded : results) {
        std::optional<Texture> texture = makeTexture(decoded);
        if (!texture) return false;
        m_textures_by_index[decoded.imageIndex] = std::move(*texture);
        m_images_in_flight.erase(decoded.imageIndex);
    }
    for (auto name = m_pending.begin(); name != m_pending.end();) {
        const auto record = m_record_by_name.find(*name);
        if (record == m_record_by_name.end()) {
            name = m_pending.erase(name);
            continue;
        }
        // Plain or mirrored goes by which of the two names the requested one contains; stored art relies on it.
        const CspriteFile::FileEmbedSpriteInfo& animation = m_file->animations[record->second];
        // For the name `walk_r` with twin `walk_l`, requesting `walk_l` gives true. The plain name
        // is tested first: for `walk` with twin `walk_left`, the request `walk_left` contains both
        // and gives false.
        auto mirroredIn = [&](const std::string& requested) -> std::optional<bool> {
            if (contains(requested, animation.name)) return false;
            if (animation.twin && contains(requested, *animation.twin)) return true;
            return std::nullopt;
        };
        std::optional<bool> mirrored = mirroredIn(*name);
        // An alias that contains neither name is judged by its target's text instead.
        if (const auto alias = m_alias_targets.find(*name); !mirrored && alias != m_alias_targets.end()) {
            mirrored = mirroredIn(alias->second);
        }
        Ref<myCCAnimation> built = mirrored ? buildAnimation(animation, *mirrored, m_textures_by_index) : nullptr;
        if (!built) {
            // The name stays pending, as a batch still in flight may bring the image it lacks.
            ++name;
            continue;
        }
        if (const auto group = m_group_by_name.find(*name);
            group != m_group_by_name.end() && animation.frames.size() == 1) {
            cspriteMedia()->ApplyRectGroup(built.get(), m_file->groups[group->second]);
        }
        m_animations.emplace(*name, std::move(built));
        name = m_pending.erase(name);
    }
    // With nothing in flight, a request still waiting could never be built: it is answered without its animation.
    if (m_images_in_flight.empty()) m_pending.clear();
    if (m_pending.empty()) m_lazy_stage = kAllPresented;
    return true;
}

// The order matters: records need the textures, aliases need the built animations, and groups need
// both names and frame counts. Here mirroring follows from the field a name came from, not from
// its text.
bool myCCResCsprite::buildWholeFile(const std::vector<CspriteDecoded>& results) {
    for (const CspriteDecoded& decoded : results) {
        const auto started = std::chrono::steady_clock::now();
        std::optional<Texture> texture = makeTexture(decoded);
        if (!texture) return false;
        m_textures[decoded.imageIndex] = std::move(*texture);
        const auto taken =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        myPerformanceModule::sharePerformance()->printf("CCResCsprite::_DecodeCompleted2  %s  %lu ", m_name.c_str(),
                                                        static_cast<unsigned long>(taken.count()));
    }
    const CspriteFile& file = *m_file;
    std::map<std::string, size_t> frameCounts;
    auto store = [&](const std::string& name, const CspriteFile::FileEmbedSpriteInfo& record, bool mirrored) {
        if (m_animations.contains(name)) return;
        if (Ref<myCCAnimation> built = buildAnimation(record, mirrored, m_textures)) {
            m_animations.emplace(name, std::move(built));
            frameCounts[name] = record.frames.size();
        }
    };
    for (const CspriteFile::FileEmbedSpriteInfo& record : file.animations) {
        store(record.name, record, false);
        if (record.twin) store(*record.twin, record, true);
    }
    for (const CspriteFile::FileEmbedAliasInfo& alias : file.aliases) {
        const auto target = m_animations.find(alias.target);
        if (target == m_animations.end() || m_animations.contains(alias.name)) continue;
        // The alias shares the target's animation object, so a rectangle group applied under one
        // name shows under both.
        Ref<myCCAnimation> same = target->second;
        frameCounts[alias.name] = frameCounts[alias.target];
        m_animations.emplace(alias.name, std::move(same));
    }
    for (const CspriteFile::FileEmbedRectGroup& group : file.groups) {
        const auto animation = m_animations.find(group.animation);
        if (animation == m_animations.end() || frameCounts[group.animation] != 1) continue;
        cspriteMedia()->ApplyRectGroup(animation->second.get(), group);
    }
    return true;
}

// Wraps the picture in a one-frame animation covering the whole texture: 64 by 32 pixels give the
// rectangle 0, 0, 64, 32 and the same original size.
bool myCCResCsprite::buildImage(const std::vector<CspriteDecoded>& results) {
    if (results.empty()) return false;
    std::optional<Texture> texture = makeTexture(results.front());
    if (!texture) return false;
    CspriteFrameGeometry geometry;
    geometry.width = geometry.originalWidth = static_cast<float>(texture->width);
    geometry.height = geometry.originalHeight = static_cast<float>(texture->height);
    geometry.degenerate = texture->width == 0 || texture->height == 0;
    warnIfDegenerate(geometry);
    CspriteAnimationPlan plan;
    plan.delayPerUnit = 1.0f;
    plan.frames.push_back({texture->texture, geometry, m_resource_scale, false});
    // Moved only after the plan has copied the texture reference and the sizes have been read.
    m_textures[0] = std::move(*texture);
    m_animations.emplace(kImageAnimationName, cspriteMedia()->MakeAnimation(plan));
    return true;
}

void myCCResCsprite::_DecodeCompleted(uint32_t id, const std::vector<CspriteDecoded>& results, bool allOk) {
    const Ref<myResObj> alive(this);
    // The answered id leaves the set first, so a failure below does not abort the batch that is
    // just reporting.
    m_decode_request_ids.erase(id);
    bool built = allOk;
    if (!allOk) {
        CCLog(kLogError, "Csprite decode is not all suc! name is [%s]", m_name.c_str());
    } else if (m_resource_type == kCspriteType) {
        built = m_lazy_stage != kWholeFile ? OnCspriteAnimationDecodeComplete(results) : buildWholeFile(results);
    } else {
        built = buildImage(results);
    }
    if (!built) {
        fail();
        return;
    }
    // In the remaining stages some names still wait for another batch, so no one is notified yet.
    if (m_lazy_stage == kWholeFile) {
        m_load_state = kLoaded;
        NotifyLoadFinish();
    } else if (m_lazy_stage == kAllPresented) {
        NotifyLoadFinish();
    }
}

void myCCResCsprite::abortDecodes() {
    std::set<uint32_t> ids;
    ids.swap(m_decode_request_ids);
    if (CspriteMedia* media = cspriteMedia()) {
        for (const uint32_t id : ids) media->AbortDecode(id);
    }
}

// Batches are aborted before the maps are cleared, so no late answer fills them again. The raw
// bytes and the parked listeners stay; the next present parses the file anew.
void myCCResCsprite::dropEverything() {
    abortDecodes();
    m_animations.clear();
    m_textures.clear();
    m_textures_by_index.clear();
    m_images_in_flight.clear();
    m_pending.clear();
    m_alias_targets.clear();
    m_record_by_name.clear();
    m_images_by_name.clear();
    m_group_by_name.clear();
    m_delayed_releases.clear();
    m_lazy_stage = kWholeFile;
    m_file.reset();
}

void myCCResCsprite::DepresentImpl() { dropEverything(); }

void myCCResCsprite::AbortPresentImpl() { dropEverything(); }

void myCCResCsprite::fail() {
    const Ref<myResObj> alive(this);
    dropEverything();
    m_org_res_stream.reset();
    // The state is set before notifying, so a listener that asks finds `IsOk` false. The `alive`
    // reference keeps the object through the notification, even if a listener lets go of the last
    // other one.
    m_load_state = kFailed;
    NotifyLoadFinish();
}

}  // namespace quellix
