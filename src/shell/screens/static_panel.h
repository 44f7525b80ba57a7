#pragma once

#include "extensions/controls/invocation.h"
#include "foundation/object/object.h"
#include "foundation/object/ref.h"
#include "foundation/system/clock.h"

namespace quellix {

class CCDrawNode;
class CCGameScene;
class CCScale9SpriteUI;

/// A developer overlay that plots, once a second, the samples of one of the performance module's time marks: a
/// button for each mark to choose it, and the two durations of each sample as a blue and a cyan line over a grid
/// of 10 units per millisecond. GL thread only.
class myCCStaticPanel : public CCObject {
public:
    static constexpr int kRenderGroup = 120;
    /// Marks with a key in this range get a button whether they are shown or not.
    static constexpr int kFirstListedKey = 11'500'000;
    static constexpr int kLastListedKey = 115'999'999;
    /// The plot is drawn again once more than this has passed since the last time, in microseconds.
    static constexpr uint32_t kRedrawMicroseconds = 999'999;

    explicit myCCStaticPanel(CCGameScene* scene);
    /// Takes the background out of the scene.
    ~myCCStaticPanel() override;

    void update();
    void touchUpInsideAction(CCObject* sender, unsigned event);

    int GetSelectedMark() const { return m_selectedMark; }
    CCDrawNode* GetDrawNode() const { return m_drawNode.get(); }
    CCScale9SpriteUI* GetBackground() const { return m_background.get(); }

private:
    int m_selectedMark = 0;
    Ref<CCDrawNode> m_drawNode;
    /// Held by the panel, which may outlive the scene that shows it.
    Ref<CCScale9SpriteUI> m_background;
    myTimer m_stopwatch;
};

}  // namespace quellix
