#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quellix {

/// The data of one draw, queued during the visit and executed by the renderer in the same frame. The node that
/// queues a command owns it and keeps it alive until the renderer has run; most keep one as a member and refill it.
class RenderCommand {
public:
    enum class Type : int32_t { UNKNOWN_COMMAND = 0, TRIANGLES_COMMAND = 1, QUAD_COMMAND = 2, CUSTOM_COMMAND = 3 };

    RenderCommand(const RenderCommand&) = delete;
    RenderCommand& operator=(const RenderCommand&) = delete;
    virtual ~RenderCommand() = default;

    Type getType() const { return m_type; }
    /// Below 0 drawn before the visit order, above 0 after it (see `myRenderQueue`).
    float getGlobalOrder() const { return m_fGlobalOrder; }
    void setGlobalOrder(float order) { m_fGlobalOrder = order; }
    /// Consecutive commands of equal material are drawn together.
    uint32_t getMaterialID() const { return m_uMaterialID; }
    /// Drawn in a batch of its own.
    bool isFlush() const { return m_bFlush; }
    void setFlush(bool flush) { m_bFlush = flush; }
    const std::string& getDebugName() const {
        static const std::string kNoName;
        return m_debugName ? *m_debugName : kNoName;
    }
    void setDebugName(const std::string& name) {
        if (name.empty()) {
            m_debugName.reset();
        } else if (m_debugName) {
            *m_debugName = name;
        } else {
            m_debugName = std::make_unique<std::string>(name);
        }
    }
    bool isWeightSort() const { return m_bWeightSort; }
    void setWeightSort(bool sort) { m_bWeightSort = sort; }
    int32_t getWeight() const { return m_nWeight; }
    void setWeight(int32_t weight) { m_nWeight = weight; }

protected:
    explicit RenderCommand(Type type, bool weightSort = false) : m_type(type), m_bWeightSort(weightSort) {}

    Type m_type;
    float m_fGlobalOrder = 0;
    uint32_t m_uMaterialID = 0;
    int32_t m_nWeight = 0;
    // Apart, and only where it has one: queuing a command never reads it, and the fields of a derived command that
    // queuing does read follow these.
    std::unique_ptr<std::string> m_debugName;
    // Last, so that a derived command's first field takes the room that would pad them.
    bool m_bFlush = false;
    bool m_bWeightSort;
};

}  // namespace quellix
