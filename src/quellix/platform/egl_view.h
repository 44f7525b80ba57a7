#pragma once

#include <array>

#include "foundation/geometry/geometry.h"
#include "foundation/object/ref.h"

namespace quellix {

class CCSet;
class CCTouch;
class EGLTouchDelegate;

/// The device's GL surface as the engine sees it: its size in pixels, the design resolution that the game is laid
/// out in, and the touches that land on it. The surface itself, and its buffer swap, belong to the Java side.
///
/// GL thread only.
class CCEGLView {
public:
    /// At most this many fingers are followed at once; a further one is dropped.
    static constexpr int kMaxTouches = 5;

    static CCEGLView* sharedOpenGLView();

    CCEGLView();
    CCEGLView(const CCEGLView&) = delete;
    CCEGLView& operator=(const CCEGLView&) = delete;
    ~CCEGLView();

    /// Pixels of the surface. The design resolution starts out equal to it.
    const CCSize& getFrameSize() const { return m_obScreenSize; }
    void setFrameSize(float width, float height);
    /// How the design resolution fills a frame of another aspect.
    enum class ResolutionPolicy {
        /// Each axis is stretched to the frame.
        kExactFit = 0,
        /// Both axes are scaled evenly to cover the frame, and what lies beyond it is cut off.
        kNoBorder = 1,
    };
    /// Points that the surface shows.
    const CCSize& getDesignResolutionSize() const { return m_obDesignResolutionSize; }
    /// A size that is infinite, or so far from the frame's that a point would be less than 0.0001 pixels or more than
    /// 10000, is refused with a warning, and the design stays as it was.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy = ResolutionPolicy::kExactFit);
    /// The part of the design resolution inside the frame, and where it begins.
    CCSize getVisibleSize() const;
    CCPoint getVisibleOrigin() const;
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }

    /// How many pixels one design unit takes, as the screen adaptation computed it at launch.
    static inline float screenAdaptRate = 1.0f;

    bool isOpenGLReady() const { return m_obScreenSize.width > 0 && m_obScreenSize.height > 0; }
    void setViewPortInPoints(float x, float y, float width, float height);
    void setScissorInPoints(float x, float y, float width, float height);
    bool isScissorEnabled() const;
    /// The scissor box in points.
    CCRect getScissorRect() const;

    /// The Java renderer swaps when its frame call returns.
    void swapBuffers() {}
    /// Ends the game: the Java helper ends the process. Log lines still buffered reach the log file first.
    void end();
    bool hasEnded() const { return m_bEnded; }
    void setIMEKeyboardState(bool open);

    EGLTouchDelegate* getTouchDelegate() const { return m_pDelegate; }
    void setTouchDelegate(EGLTouchDelegate* delegate) { m_pDelegate = delegate; }

    /// Positions are in pixels from the top left of the surface.
    void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);

private:
    /// The slot that follows the finger, or -1.
    int slotOf(int finger) const;
    /// Moves the slot's touch to the surface position, in the view's points.
    void placeTouch(int slot, float x, float y);
    /// The touches of the listed fingers that are down, each moved to its position; `release` frees their slots.
    Ref<CCSet> moveTouches(int count, const int ids[], const float xs[], const float ys[], bool release);
    void handleTouchesOfEndOrCancel(bool cancel, int count, const int ids[], const float xs[], const float ys[]);

    CCSize m_obScreenSize;
    CCSize m_obDesignResolutionSize;
    CCRect m_obViewPortRect;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    bool m_bEnded = false;
    EGLTouchDelegate* m_pDelegate = nullptr;  // not owned
    struct Slot {
        int finger = -1;  // the Java side's pointer id; -1 while free
        Ref<CCTouch> touch;
    };
    std::array<Slot, kMaxTouches> m_slots;
};

}  // namespace quellix
