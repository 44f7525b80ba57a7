/*
 * Replaces the media side of the csprite resource in tests, with no threads, pixels or real
 * decoding. `Decode` only queues a batch; `deliver` later answers it through its listener, unless
 * `AbortDecode` has dropped it first. The textures and animations made here just record what they
 * were asked for, and `describeAnimation` turns an animation into one line of text to compare. The
 * counters show what was requested and aborted.
 */
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/memory/freeing_ptr.h"
#include "quellix/sprites/csprite/csprite_media.h"

namespace quellix {

/// What the csprite resource builds, kept as it was asked for.
/// A texture without pixels: only its name and size as they were asked for.
class TestTexture : public CCTexture2D {
public:
    TestTexture(std::string name, uint32_t width, uint32_t height)
        : name(std::move(name)), width(width), height(height) {}
    std::string name;
    uint32_t width;
    uint32_t height;
};

class TestAnimation : public myCCAnimation {
public:
    explicit TestAnimation(CspriteAnimationPlan plan) : plan(std::move(plan)) {}
    CspriteAnimationPlan plan;
    // Filled by `ApplyRectGroup`; each entry begins with a space, so it can be appended to the
    // description as it is.
    std::string group;
};

// Null, or a texture not made by `TestMedia`, gives an empty name.
inline std::string textureName(CCObject* texture) {
    auto* known = dynamic_cast<TestTexture*>(texture);
    return known ? known->name : "";
}

/// Every value a sprite would see, in one line.
inline std::string describeAnimation(CCObject* object) {
    // One frame gives, for example, "loop 0 delay 0.1 frames: a (0 0 10 20) (0 0) (10 20) x1":
    // texture name, rectangle, offset, original size and scale.
    auto* animation = dynamic_cast<TestAnimation*>(object);
    if (!animation) return "none";
    // `%g` drops trailing zeros, so 2.0 reads "2" and 0.5 reads "0.5".
    auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return std::string(text);
    };
    std::string text = "loop " + std::to_string(animation->plan.loopType) + " delay " +
                       number(animation->plan.delayPerUnit) + " frames:";
    for (const CspriteFramePlan& frame : animation->plan.frames) {
        const CspriteFrameGeometry& g = frame.geometry;
        text += " " + textureName(frame.texture.get()) + " (" + number(g.x) + " " + number(g.y) + " " +
                number(g.width) + " " + number(g.height) + ") (" + number(g.offsetX) + " " + number(g.offsetY) + ") (" +
                number(g.originalWidth) + " " + number(g.originalHeight) + ") x" + number(frame.scale) +
                (frame.mirrored ? " mirrored" : "");
    }
    return text + animation->group;
}

/// Stands in for the texture decoder and textures: a batch is answered when the test delivers it, on the calling
/// thread, with each JPEG's size read from its frame header; a stream without one does not decode.
class TestMedia : public CspriteMedia {
public:
    // Takes ownership of the listener, which the batch frees when it is answered, aborted or
    // destroyed. The first id is 1.
    uint32_t Decode(const std::vector<CspriteDecodeItem>& items, CspriteDecodeListner* listener, uint8_t) override {
        Batch batch{++m_lastId, FreeingPtr<CspriteDecodeListner>(listener), {}};
        for (const CspriteDecodeItem& item : items) {
            batch.items.push_back({item.name, item.imageIndex, toBytes(item.colour)});
            // Counted when asked for, so an image whose batch is aborted later counts as well.
            ++m_decoded[item.name];
        }
        m_queue.push_back(std::move(batch));
        return m_lastId;
    }
    // An id that is unknown or already answered changes nothing and is not counted as aborted.
    void AbortDecode(uint32_t id) override {
        for (auto batch = m_queue.begin(); batch != m_queue.end(); ++batch) {
            if (batch->id != id) continue;
            // Moved out first, so the listener is freed on return, when the batch has left the
            // queue and the count is up to date. The return also matters because `erase`
            // invalidates the iterator.
            const FreeingPtr<CspriteDecodeListner> listener = std::move(batch->listener);
            m_queue.erase(batch);
            ++m_aborted;
            return;
        }
    }
    Ref<CCTexture2D> MakeTexture(const std::string& name, const CspriteDecoded& decoded) override {
        if (refuseTextures) return nullptr;
        return makeRef<TestTexture>(name, decoded.width, decoded.height);
    }
    Ref<myCCAnimation> MakeAnimation(const CspriteAnimationPlan& plan) override { return makeRef<TestAnimation>(plan); }
    void ApplyRectGroup(myCCAnimation* animation, const CspriteFile::FileEmbedRectGroup& group) override {
        std::string& text = static_cast<TestAnimation*>(animation)->group;
        // The cast holds only for animations that came from `MakeAnimation`. A group with value 3,
        // its flag set and one rectangle adds " group 3 1 [0 0 10 20]".
        text += " group " + std::to_string(group.value) + " " + (group.flag ? "1" : "0");
        for (const CspriteFile::Rect& rect : group.rects) {
            text += " [" + std::to_string(rect.x) + " " + std::to_string(rect.y) + " " + std::to_string(rect.width) +
                    " " + std::to_string(rect.height) + "]";
        }
    }

    /// Answers every queued batch; batches queued meanwhile wait.
    void deliver() {
        std::vector<Batch> batches;
        // Swapped out before any listener runs, since a listener may call `Decode` and so grow
        // `m_queue` during the loop. Batches taken here can no longer be found by `AbortDecode`.
        batches.swap(m_queue);
        for (Batch& batch : batches) {
            std::vector<CspriteDecoded> results;
            bool allOk = true;
            for (const Item& item : batch.items) {
                CspriteDecoded result;
                result.imageIndex = item.index;
                // A failed image still gets its entry, so results match the items in number and
                // order; one failure makes `allOk` false for the batch.
                result.ok = jpegSize(item.bytes, result.width, result.height);
                allOk = allOk && result.ok;
                results.push_back(result);
            }
            batch.listener->OnDecodeCompleted(results, allOk);
            // Frees each listener straight after its answer, before the next batch is answered.
            batch.listener.reset();
        }
    }

    /// Textures refuse every image, as one too large for the device does.
    bool refuseTextures = false;

    size_t queued() const { return m_queue.size(); }
    int aborted() const { return m_aborted; }
    int decodeCount(const std::string& name) const {
        const auto found = m_decoded.find(name);
        return found == m_decoded.end() ? 0 : found->second;
    }
    // Each name once and in sorted order, as the map keeps its keys.
    std::vector<std::string> decodedNames() const {
        std::vector<std::string> names;
        for (const auto& [name, count] : m_decoded) names.push_back(name);
        return names;
    }

private:
    struct Item {
        std::string name;
        uint32_t index = 0;
        Bytes bytes;
    };
    struct Batch {
        uint32_t id = 0;
        FreeingPtr<CspriteDecodeListner> listener;
        std::vector<Item> items;
    };

    /// The size in a baseline or progressive frame header.
    static bool jpegSize(const Bytes& bytes, uint32_t& width, uint32_t& height) {
        auto at = [&](size_t i) { return std::to_integer<uint32_t>(bytes[i]); };
        if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return false;
        // The bound keeps the furthest read, at i + 8, inside the data.
        for (size_t i = 2; i + 9 < bytes.size();) {
            if (at(i) != 0xFF) return false;
            const uint32_t marker = at(i + 1);
            if (marker >= 0xC0 && marker <= 0xC2) {
                // Behind the marker come two length bytes and one precision byte, then height and
                // width, high byte first: FF C0 00 11 08 00 20 00 40 gives height 32 and width 64.
                height = at(i + 5) << 8 | at(i + 6);
                width = at(i + 7) << 8 | at(i + 8);
                return true;
            }
            // The segment length includes its own two bytes but not the marker's: FF E0 00 10
            // moves on by 2 + 16 = 18.
            i += 2 + (at(i + 2) << 8 | at(i + 3));
        }
        return false;
    }

    std::vector<Batch> m_queue;
    std::map<std::string, int> m_decoded;
    uint32_t m_lastId = 0;
    int m_aborted = 0;
};

}  // namespace quellix
