/*
 * Acts as data source and delegate of its own table: a cell count, a default size and a map of
 * sizes by index answer the table, and a script handler fills the cells. Scrolling to a cell turns
 * its index into an offset within the container's limits, keeps the index in m_pendingStopIndex
 * and reports it once the move stops. With m_stopAtBound set, a horizontal list pages: the start
 * of a touch records the page, and its end picks the page to move to.
 */
#include "extensions/controls/scroll/control_scroll_view.h"

#include <algorithm>
#include <limits>

#include "foundation/log/log.h"
#include "foundation/math/saturate.h"
#include "quellix/actions/call_func.h"
#include "quellix/actions/move_to.h"
#include "quellix/actions/sequence.h"
#include "quellix/input/touch.h"
#include "quellix/script/script_engine.h"

namespace quellix {

namespace {

// When low is above high, low wins: clamp(5, 10, 0) gives 10, a case that std::clamp leaves
// undefined.
float clamp(float value, float low, float high) { return std::max(low, std::min(value, high)); }

/// A count within what the table lays out; a larger one, which a layout's negative "CellNum" gives, is held to it.
unsigned heldCount(uint32_t count) {
    if (count <= CCTableView::kMaxCells) return count;
    CCLog(kLogWarning, "CCControlScrollView: a count of %u cells is held to %u", count, CCTableView::kMaxCells);
    return CCTableView::kMaxCells;
}

}  // namespace

CCControlScrollView::CCControlScrollView() {
    m_pTypeName = "CCControlScrollView";
    setTouchPriority(0);
}

CCControlScrollView::~CCControlScrollView() = default;

CCControlScrollView* CCControlScrollView::create() { return createObject<CCControlScrollView>(); }

CCControlScrollView* CCControlScrollView::create(const CCSize& viewSize, const CCSize& cellSize, unsigned count) {
    Ref<CCControlScrollView> list = makeRef<CCControlScrollView>();
    if (!list->initWithViewSize(viewSize, nullptr) || !list->initControlScrollView(viewSize, cellSize, count)) {
        return nullptr;
    }
    list->setVerticalFillOrder(kCCTableViewFillTopDown);
    return autoreleased(std::move(list));
}

bool CCControlScrollView::init() {
    return initWithViewSize(CCSize(100, 100), nullptr) && initControlScrollView(CCSize(), CCSize(), 0);
}

bool CCControlScrollView::initControlScrollView(const CCSize&, const CCSize& cellSize, unsigned count) {
    setDataSource(this);
    setTableDelegate(this);
    m_cellSize = cellSize;
    m_cellNum = heldCount(count);
    return true;
}

// Changes the count alone; nothing here lays the table out again.
void CCControlScrollView::setCellNum(unsigned count) { m_cellNum = heldCount(count); }

// Zero, a negative count and NaN all fail the comparison and give 0. A count too large for
// uint32_t is saturated first and then held to kMaxCells.
void CCControlScrollView::setCellNumber(double count) { setCellNum(count > 0 ? saturate<uint32_t>(count) : 0); }

void CCControlScrollView::setCellSizeAtIndex(const CCSize& size, int idx) {
    // Stored before the resize, so that tableCellSizeForIndex() already answers with the new size.
    // From the first entry on, offsetOfCell() sums sizes cell by cell instead of multiplying.
    m_sizeMap[idx] = size;
    resizeCellAtIndex(size, static_cast<unsigned>(idx));
}

CCSize CCControlScrollView::tableCellSizeForIndex(CCTableView*, unsigned idx) {
    const auto found = m_sizeMap.find(static_cast<int>(idx));
    return found != m_sizeMap.end() ? found->second : m_cellSize;
}

CCTableViewCell* CCControlScrollView::tableCellAtIndex(CCTableView*, unsigned idx) {
    Ref<CCTableViewCell> cell = dequeueCell();
    if (!cell) {
        cell = CCTableViewCell::create();
        cell->setAnchorPoint(CCPoint(0, 0));
    }
    // A reused cell may come from another index, so its size is set again and the handler runs for
    // it just as for a new one.
    cell->setContentSize(tableCellSizeForIndex(this, idx));
    if (m_cellAtIndexHandler) {
        // The script may let the list go; this reference keeps it alive until the handler returns.
        const Ref<CCControlScrollView> held = this;
        m_cellAtIndexHandler.invoke("CCControlScrollView::tableCellAtIndex", idx, static_cast<myCCNode*>(cell.get()));
    }
    return autoreleased(std::move(cell));
}

void CCControlScrollView::tableCellTouched(CCTableView*, CCTableViewCell* cell) {
    const Ref<CCControlScrollView> held = this;
    m_cellTouchedHandler.send(&CCScriptEngineProtocol::executeControlEvent, static_cast<int>(cell->getIdx()),
                              static_cast<myCCNode*>(cell), CCPoint(0, 0));
    sendActionsForControlEvents(CCControlEventTouchDown, nullptr);
}

void CCControlScrollView::insertCellAtIndex(unsigned idx) {
    if (m_cellNum >= kMaxCells) {
        CCLog(kLogWarning, "CCControlScrollView: a list of %u cells takes no more", m_cellNum);
        return;
    }
    // Raised first, so that the table finds the new total when it asks its data source. An index
    // past the end appends: with 5 cells, 9 becomes 5.
    const unsigned old = m_cellNum++;
    CCTableView::insertCellAtIndex(std::min(idx, old));
}

void CCControlScrollView::removeCellAtIndex(unsigned idx) {
    if (m_cellNum == 0) return;
    --m_cellNum;
    CCTableView::removeCellAtIndex(idx);
}

unsigned CCControlScrollView::getCurrentCellIndex() {
    CCPoint p = m_pContainer->getPosition();
    // Moves the looked-up point just inside a cell: with cells 100 wide and the container at -200,
    // it is 200.1, not the border at 200.
    p.x -= 0.1f;
    if (m_eDirection == kCCScrollViewDirectionVertical && m_eVordering == kCCTableViewFillTopDown) {
        p.y -= m_cellSize.height;
    }
    const unsigned idx = _indexFromOffset(CCPoint(-p.x, -p.y));
    // Tested for zero first, because m_cellNum - 1 would wrap around in an empty list.
    return m_cellNum == 0 ? 0 : std::min(idx, m_cellNum - 1);
}

// Holds idx to the last cell in the caller's own variable, so that the scroll methods remember the
// cell they really go to.
CCPoint CCControlScrollView::offsetOfCell(unsigned& idx) {
    // Without cells there is nothing to sum: the start.
    idx = m_cellNum == 0 ? 0 : std::min(idx, m_cellNum - 1);
    const CCPoint min = minContainerOffset();
    const CCPoint max = maxContainerOffset();
    if (m_eDirection == kCCScrollViewDirectionHorizontal) {
        float x = 0;
        if (m_sizeMap.empty()) {
            x = -(m_cellSize.width * static_cast<float>(idx));
        } else {
            // Sums the widths before idx: cells of 100 and 150 put cell 2 at -250.
            for (unsigned i = 0; i < idx; ++i) x -= tableCellSizeForIndex(this, i).width;
        }
        return CCPoint(clamp(x, min.x, max.x), 0);
    }
    if (m_eDirection == kCCScrollViewDirectionVertical) {
        // Takes the cells from idx to the end off the view's height. With a view of 300 and ten
        // cells of 50, cell 2 gives 300 - 8 * 50 = -100, which in top-down order puts its top edge
        // at the top of the view.
        float y = m_tViewSize.height;
        if (m_sizeMap.empty()) {
            y -= static_cast<float>(m_cellNum - idx) * m_cellSize.height;
        } else {
            for (unsigned i = idx; i < m_cellNum; ++i) y -= tableCellSizeForIndex(this, i).height;
        }
        return CCPoint(0, clamp(y, min.y, max.y));
    }
    return CCPoint(0, 0);
}

void CCControlScrollView::scrollToCell(unsigned idx) {
    const CCPoint target = offsetOfCell(idx);
    // Set before the move starts, because stoppedAnimatedScroll() reads it when the move ends.
    m_pendingStopIndex = static_cast<int>(idx);
    setContentOffset(target, true);
}

void CCControlScrollView::scrollToCellInDuaration(unsigned idx, float duration) {
    const CCPoint target = offsetOfCell(idx);
    m_pendingStopIndex = static_cast<int>(idx);
    // Stored layouts rely on the duration being ignored once cells have sizes of their own.
    if (m_sizeMap.empty()) {
        setContentOffsetInDuration(target, duration);
    } else {
        setContentOffset(target, true);
    }
}

void CCControlScrollView::setContentOffsetInDuration(const CCPoint& offset, float duration) {
    // Two moves must not drive the container at once. Stopping the earlier sequence also drops its
    // closing call, which would otherwise report the new index too soon.
    m_pContainer->stopActionByTag(kScrollToCellTag);
    CCSequence* move =
        CCSequence::createWithTwoActions(CCMoveTo::create(duration, offset),
                                         CCCallFuncN::create([this](myCCNode* node) { stoppedAnimatedScroll(node); }));
    move->setTag(kScrollToCellTag);
    m_pContainer->runAction(move);
    schedule(static_cast<SEL_SCHEDULE>(&CCScrollView::performedAnimatedScroll));
}

void CCControlScrollView::stoppedAnimatedScroll(myCCNode* node) {
    const Ref<CCControlScrollView> held = this;
    CCTableView::stoppedAnimatedScroll(node);
    // -1 means that no cell was asked for, so the end of any other scroll is not reported.
    if (m_pendingStopIndex == -1) return;
    const unsigned idx = static_cast<unsigned>(m_pendingStopIndex);
    // Cleared before the handler runs: the handler may scroll to another cell, and clearing
    // afterwards would lose that new index.
    m_pendingStopIndex = -1;
    m_stopAtBoundHandler.invoke("CCControlScrollView::stoppedAnimatedScroll", idx,
                                static_cast<myCCNode*>(cellAtIndex(idx)));
}

bool CCControlScrollView::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (m_stopAtBound && m_eDirection == kCCScrollViewDirectionHorizontal) {
        m_touchBeginLocation = touch->getLocation();
        const float w = m_cellSize.width;
        const float x = getContentOffset().x;
        // The added third of a width keeps a small error in the offset from giving the page
        // before: at x = -200 and w = 100 the quotient is 2.33, page 2.
        m_pageAtTouchBegin = w != 0 ? saturate<int>(-(x - w / 3) / w) : 0;
    }
    return CCTableView::ccTouchBegan(touch, event);
}

unsigned CCControlScrollView::getNextStopAtIdx(const CCPoint& begin, const CCPoint& end) {
    const float w = m_cellSize.width;
    if (m_eDirection != kCCScrollViewDirectionHorizontal || w == 0) return 0;
    const float x = getContentOffset().x;
    // Held below int's end, so that the page after it is still an int; the caller holds it to the cells.
    const int b = std::min(saturate<int>((w * 0.5f - x) / w), std::numeric_limits<int>::max() - 1);
    int i = std::max(b, 0);
    // A drag that brought another page nearest has already chosen it. Otherwise the travel
    // decides: with w = 300 and page 2 still nearest, 120 to the left passes a third of the width
    // and gives page 3, while 80 does so only if kPageSwipe is lower.
    if (i == m_pageAtTouchBegin) {
        const float travel = end.x - begin.x;
        if (end.x > begin.x && (travel > w / 3 || travel > kPageSwipe)) {
            // On the first page a swipe to the right stays there, so i does not go below 0 before
            // the cast to unsigned.
            if (b > 0) --i;
        } else if (end.x <= begin.x && (-travel > w / 3 || -travel > kPageSwipe)) {
            ++i;
        }
    }
    return static_cast<unsigned>(i);
}

void CCControlScrollView::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    const Ref<CCControlScrollView> held = this;
    // Read once, before any handler runs, so that a handler that hides the list does not change
    // how this touch ends.
    const bool shown = isVisible() && hasVisibleParents();
    if (shown && m_eVordering == kCCTableViewFillTopDown && m_eDirection == kCCScrollViewDirectionVertical) {
        const float y = m_pContainer->getPosition().y;
        const float minY = minContainerOffset().y;
        const float maxY = maxContainerOffset().y;
        // The handler gets the distance past the limit, and its sign tells the end: with limits
        // -200 and 0, y = -250 gives -50 and y = 30 gives 30.
        if (y < minY) {
            m_pullToRefreshHandler.invoke("CCControlScrollView::ccTouchEnded", static_cast<double>(y - minY));
        } else if (y > maxY) {
            m_pullToRefreshHandler.invoke("CCControlScrollView::ccTouchEnded", static_cast<double>(y - maxY));
        }
    }
    if (!m_stopAtBound || m_eDirection != kCCScrollViewDirectionHorizontal) {
        CCTableView::ccTouchEnded(touch, event);
        return;
    }
    if (!hasTouch(touch)) return;
    unhighlightTouched();
    if (!shown) {
        // Hidden: no tap and no paging, but the touch goes.
        removeTouch(touch);
        return;
    }
    // One touch that has not moved is a tap. It is tested before removeTouch(), which would change
    // the number of touches.
    if (m_pTouches.size() == 1 && !m_bTouchMoved) {
        CCPoint location = m_pContainer->convertToNodeSpace(touch->getLocationUI());
        if (m_eVordering == kCCTableViewFillTopDown) location.y -= m_cellSize.height;
        const unsigned idx = _indexFromOffset(location);
        if (CCTableViewCell* cell = idx != CCTableViewCell::kNoIndex ? cellAtIndex(idx) : nullptr) {
            // The handler may remove the cell while tableCellTouched() still uses it.
            const Ref<CCTableViewCell> heldCell = cell;
            tableCellTouched(this, cell);
        }
    }
    removeTouch(touch);
    unsigned next = getNextStopAtIdx(m_touchBeginLocation, touch->getLocation());
    // Held to the count as it is now, since the tap's handler may have changed it. A tap comes
    // here too, so the list also settles on a page after one.
    next = m_cellNum == 0 ? 0 : std::min(next, m_cellNum - 1);
    scrollToCellInDuaration(next, kPageSeconds);
}

}  // namespace quellix
