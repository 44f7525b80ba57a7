#pragma once

#include <functional>
#include <string>

#include "quellix/renderer/render_command.h"

namespace quellix {

/// Runs a callback between the batches, for nodes that issue their own GL calls and for the render groups' markers.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() : RenderCommand(Type::CUSTOM_COMMAND) {}

    std::function<void()> func;

    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    /// Executed as it comes even while the weight sort collects commands; the weight sort's end marker needs it.
    bool isRunAtOnce() const { return m_bRunAtOnce; }
    void setRunAtOnce(bool runAtOnce) { m_bRunAtOnce = runAtOnce; }

private:
    std::string m_name;
    bool m_bRunAtOnce = false;
};

}  // namespace quellix
