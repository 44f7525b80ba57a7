/*
 * Shows a long list with few nodes by keeping cells for the visible range and recycling those that
 * leave it. The table is its own scroll delegate: a changed offset reaches scrollViewDidScroll,
 * which works out the visible indices, moves other cells to m_pCellsFreed and asks the data source
 * for the missing ones, which may reuse them through dequeueCell. m_pCellsUsed, sorted by index,
 * and m_pIndices describe the same cells and must change together. m_vCellsPositions holds the
 * running start of the cells along the scroll axis, and both placing and hit testing depend on it,
 * so it has to be rebuilt when the count or a size changes.
 */
#include "extensions/controls/scroll/table_view.h"

#include <algorithm>

#include "quellix/input/touch.h"

namespace quellix {

void CCTableViewCell::update(float dt) {
    // Walks a copy that holds the children, so a child may remove itself or others during its
    // update without breaking the loop.
    for (const Ref<myCCNode>& child : std::vector<Ref<myCCNode>>(m_children)) child->update(dt);
}

// By default cells share the table's one size; a source with mixed sizes overrides this.
CCSize CCTableViewDataSource::tableCellSizeForIndex(CCTableView* table, unsigned) { return cellSizeForTable(table); }

CCTableView::CCTableView() { m_pTypeName = "CCTableView"; }

CCTableView::~CCTableView() = default;

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, const CCSize& size, myCCNode* container) {
    Ref<CCTableView> table = makeRef<CCTableView>();
    if (!table->initWithViewSize(size, container)) return nullptr;
    // The source has to be set before the positions are worked out, and the positions before the
    // content size, which reads the total length from them.
    table->setDataSource(dataSource);
    table->_updateCellPositions();
    table->_updateContentSize();
    return autoreleased(std::move(table));
}

bool CCTableView::initWithViewSize(const CCSize& size, myCCNode* container) {
    if (!CCScrollView::initWithViewSize(size, container)) return false;
    m_pCellsUsed.clear();
    m_pCellsFreed.clear();
    m_pIndices.clear();
    m_eVordering = kCCTableViewFillBottomUp;
    // These follow the base init because it sets the direction to both and the delegate to null.
    // With another scroll delegate in place of the table, scrolling would no longer bring in
    // cells.
    setDirection(kCCScrollViewDirectionVertical);
    setDelegate(this);
    return true;
}

void CCTableView::setVerticalFillOrder(int order) {
    if (m_eVordering == order) return;
    m_eVordering = order;
    // Cells already placed have positions of the old order, so they are all placed anew; without
    // any in use there is nothing to redo.
    if (!m_pCellsUsed.empty()) reloadData();
}

float CCTableView::axisLength(const CCSize& size) const {
    // Any direction other than horizontal is laid out as a vertical list.
    return m_eDirection == kCCScrollViewDirectionHorizontal ? size.width : size.height;
}

// Positions

void CCTableView::_updateCellPositions() {
    // Builds running sums: cells of 40, 60 and 50 give 0, 40, 100 and 150. Entry n is the total
    // length, so cell i always spans entries i and i + 1. Entries after n carry no meaning.
    const unsigned n = cellCount();
    m_vCellsPositions.resize(n + 10, 0.0f);
    if (n == 0) return;
    float p = 0;
    for (unsigned i = 0; i < n; ++i) {
        m_vCellsPositions[i] = p;
        p += axisLength(m_pDataSource->tableCellSizeForIndex(this, i));
    }
    m_vCellsPositions[n] = p;
}

void CCTableView::ensurePositions() {
    // Looks at the length of the table, not at its contents. A table built for 5 cells has 15
    // entries and passes for up to 14, so code that changes the count or a size has to call
    // _updateCellPositions itself.
    if (m_vCellsPositions.size() < static_cast<size_t>(cellCount()) + 1) _updateCellPositions();
}

// The content is as long as the cells together and as wide across as the view, so there is nothing
// to scroll on the other axis at scale 1. An empty list gets a default size.
void CCTableView::_updateContentSize() {
    const unsigned n = cellCount();
    CCSize size;
    if (n > 0) {
        ensurePositions();
        const float length = m_vCellsPositions[n];
        size = m_eDirection == kCCScrollViewDirectionHorizontal ? CCSize(length, m_tViewSize.height)
                                                                : CCSize(m_tViewSize.width, length);
    }
    setContentSize(size);
    // A new direction, or the reset made by reloadData, returns the list to its start: x = 0, or
    // the lowest y, which puts the top of the content at the top of the view (-300 for content 500
    // high in a view of 200).
    if (m_eOldDirection != m_eDirection) {
        setContentOffset(m_eDirection == kCCScrollViewDirectionHorizontal ? CCPoint(0, 0)
                                                                          : CCPoint(0, minContainerOffset().y));
        m_eOldDirection = m_eDirection;
    }
}

// Turns an index into the cell's lower left corner in the container. y grows upwards, so filling
// from the top measures from the content's upper edge: with content 150 high, a cell that starts
// at 40 and is 60 high lies at 150 - 40 - 60 = 50. The container's content size must therefore be
// up to date.
CCPoint CCTableView::_offsetFromIndex(unsigned idx) {
    ensurePositions();
    const float at = idx < m_vCellsPositions.size() ? m_vCellsPositions[idx] : 0;
    CCPoint offset = m_eDirection == kCCScrollViewDirectionHorizontal ? CCPoint(at, 0) : CCPoint(0, at);
    if (m_eVordering == kCCTableViewFillTopDown) {
        const float height = m_pDataSource ? m_pDataSource->tableCellSizeForIndex(this, idx).height : 0;
        offset.y = m_pContainer->getContentSize().height - offset.y - height;
    }
    return offset;
}

// Finds the cell under a container point by binary search over the running sums. With sums 0, 40,
// 100 and 150, a distance of 70 gives cell 1. On a shared border, the cell examined first wins.
unsigned CCTableView::_indexFromOffset(CCPoint offset) {
    const unsigned n = cellCount();
    if (m_eVordering == kCCTableViewFillTopDown) offset.y = m_pContainer->getContentSize().height - offset.y;
    if (n == 0) return 0;
    ensurePositions();
    const float v = m_eDirection == kCCScrollViewDirectionHorizontal ? offset.x : offset.y;
    long low = 0;
    long high = static_cast<long>(n) - 1;
    unsigned index = CCTableViewCell::kNoIndex;
    bool found = false;
    while (high >= low) {
        const long mid = low + (high - low) / 2;
        if (static_cast<size_t>(mid) + 1 >= m_vCellsPositions.size()) {
            index = 0;
            found = true;
            break;
        }
        const float start = m_vCellsPositions[static_cast<size_t>(mid)];
        const float end = m_vCellsPositions[static_cast<size_t>(mid) + 1];
        if (v >= start && v <= end) {
            index = static_cast<unsigned>(mid);
            found = true;
            break;
        }
        if (v < start) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    // If low never moved, the point lies before the first cell and counts as cell 0; otherwise it
    // lies past the last one and there is no index.
    if (!found) index = low == 0 ? 0 : CCTableViewCell::kNoIndex;
    if (index != CCTableViewCell::kNoIndex && index > n - 1) index = CCTableViewCell::kNoIndex;
    return index;
}

// Cells

CCTableViewCell* CCTableView::cellAtIndex(unsigned idx) {
    // The set answers quickly for indices without a cell and spares the walk through the list.
    if (!m_pIndices.count(idx)) return nullptr;
    for (const Ref<CCTableViewCell>& cell : m_pCellsUsed) {
        if (cell->getIdx() == idx) return cell;
    }
    return nullptr;
}

// Hands out the cell that has waited longest, or null if none waits, in which case the source has
// to make a new one. The cell leaves the pool here, so it is not handed out twice.
CCTableViewCell* CCTableView::dequeueCell() {
    if (m_pCellsFreed.empty()) return nullptr;
    Ref<CCTableViewCell> cell = m_pCellsFreed.front();
    m_pCellsFreed.erase(m_pCellsFreed.begin());
    return autoreleased(std::move(cell));
}

// Changes the cell alone; the caller has to keep m_pIndices and the order of m_pCellsUsed in step.
void CCTableView::_setIndexForCell(unsigned idx, CCTableViewCell* cell) {
    cell->setAnchorPoint(CCPoint(0, 0));
    cell->setPosition(_offsetFromIndex(idx));
    cell->setIdx(idx);
}

// The cell's index must be set already, since it decides the place in the list.
// scrollViewDidScroll relies on that order when it takes cells off the two ends.
void CCTableView::_addCellIfNecessary(CCTableViewCell* cell) {
    if (cell->getParent() != m_pContainer.get()) m_pContainer->addChild(cell);
    const auto at =
        std::upper_bound(m_pCellsUsed.begin(), m_pCellsUsed.end(), cell->getIdx(),
                         [](unsigned idx, const Ref<CCTableViewCell>& used) { return idx < used->getIdx(); });
    m_pCellsUsed.insert(at, Ref<CCTableViewCell>(cell));
    m_pIndices.insert(cell->getIdx());
}

void CCTableView::_moveCellOutOfSight(CCTableViewCell* given) {
    // Holds the cell through its removal from the list and the container.
    const Ref<CCTableViewCell> cell = given;
    if (m_pTableViewDelegate) m_pTableViewDelegate->tableCellWillRecycle(this, cell);
    m_pCellsFreed.push_back(cell);
    std::erase_if(m_pCellsUsed, [&](const Ref<CCTableViewCell>& used) { return used == cell; });
    // The index is read before reset(), so the set loses the right entry whatever reset() does to
    // the cell.
    m_pIndices.erase(cell->getIdx());
    cell->reset();
    // Removed without cleanup, because the cell is kept for reuse.
    if (cell->getParent() == m_pContainer.get()) m_pContainer->removeChild(cell, false);
}

// With rebuild set, the index gets a fresh cell from the source; without it, a cell in use is
// merely put in its place. An index outside the list is ignored.
void CCTableView::updateCellAtIndex(unsigned idx, bool rebuild) {
    if (idx == CCTableViewCell::kNoIndex || idx >= cellCount()) return;
    const Ref<CCTableView> held = this;
    if (CCTableViewCell* existing = cellAtIndex(idx)) {
        if (!rebuild) {
            _setIndexForCell(idx, existing);
            return;
        }
        // Recycled before the source is asked, so dequeueCell can already offer this cell for its
        // own replacement.
        _moveCellOutOfSight(existing);
    }
    const Ref<CCTableViewCell> cell = m_pDataSource->tableCellAtIndex(this, idx);
    // A source that gives no cell leaves the index out of m_pIndices, so the next scroll asks for
    // it again.
    if (!cell) return;
    _setIndexForCell(idx, cell);
    if (rebuild) _addCellIfNecessary(cell);
}

// Opens a gap at the index and fills it. The source must already count the new cell, as positions,
// content size and the cell itself are taken from it.
void CCTableView::insertCellAtIndex(unsigned idx) {
    const Ref<CCTableView> held = this;
    _updateCellPositions();
    _updateContentSize();
    const unsigned n = cellCount();
    if (idx == CCTableViewCell::kNoIndex || idx > n || n == 0) return;
    // Every cell at or after the index moves down one, whether or not one is in use at the index itself.
    for (const Ref<CCTableViewCell>& cell : std::vector(m_pCellsUsed)) {
        // With cells 2, 3 and 4 in use and an insertion at 3, the last two become 4 and 5. The
        // list stays sorted, because the cells behind the gap move by the same step.
        if (cell->getIdx() >= idx) _setIndexForCell(cell->getIdx() + 1, cell);
    }
    std::set<unsigned> renumbered;
    // The keys of a set cannot be changed in place, so a new one is built by the same rule as for
    // the cells: {2, 3, 4} becomes {2, 4, 5}.
    for (unsigned used : m_pIndices) renumbered.insert(used >= idx ? used + 1 : used);
    m_pIndices = std::move(renumbered);

    const Ref<CCTableViewCell> cell = m_pDataSource->tableCellAtIndex(this, idx);
    if (cell) {
        _setIndexForCell(idx, cell);
        _addCellIfNecessary(cell);
    }
    _updateCellPositions();
    _updateContentSize();
    updateCellPositions(this);

    // Filling from the top, a longer content raises the cells before the new one, so the offset
    // has to make up for it.
    if (m_eVordering == kCCTableViewFillTopDown) {
        const float y = m_pContainer->getPosition().y;
        const float h = m_pDataSource->cellSizeForTable(this).height;
        if (y > 10) {
            setContentOffset(CCPoint(0, minContainerOffset().y));
        } else if (y >= -h) {
            // The offset stays; setting it again reports a scroll, which brings the visible cells
            // up to date.
            setContentOffset(m_pContainer->getPosition());
        } else {
            // Lowers the offset by one cell height, so that the cells above the new one keep their
            // place on the screen. With a view of 200, content now 550 and a height of 50, an
            // offset of -100 becomes -150; the lowest offset, -350, is the bound.
            setContentOffset(CCPoint(m_pContainer->getPosition().x, std::max(minContainerOffset().y, y - h)));
        }
        _updateCellPositions();
        _updateContentSize();
        updateCellPositions(this);
    }
}

void CCTableView::removeCellAtIndex(unsigned idx) {
    const Ref<CCTableView> held = this;
    const unsigned n = cellCount();
    // The index may equal the count, because the source has dropped the cell already: removing the
    // last of five is index 4 with a count of 4.
    if (idx == CCTableViewCell::kNoIndex || idx > n) return;
    // Recycled before the renumbering, or the next cell would take the same index while this one
    // was still listed.
    if (CCTableViewCell* cell = cellAtIndex(idx)) _moveCellOutOfSight(cell);
    _updateCellPositions();
    for (const Ref<CCTableViewCell>& cell : std::vector(m_pCellsUsed)) {
        // With cells 2, 3 and 4 in use and 3 removed, cell 4 becomes 3; the set below follows the
        // same rule.
        if (cell->getIdx() > idx) _setIndexForCell(cell->getIdx() - 1, cell);
    }
    std::set<unsigned> renumbered;
    for (unsigned used : m_pIndices) renumbered.insert(used > idx ? used - 1 : used);
    m_pIndices = std::move(renumbered);
    updateCellPositions(this);
    if (m_eVordering == kCCTableViewFillTopDown) {
        const float minY = minContainerOffset().y;
        setContentOffset(minY > 0 ? CCPoint(0, minY) : m_pContainer->getPosition());
    }
    // Brings in a cell for the place that the shift left free at the end of the visible range.
    scrollViewDidScroll(this);
}

void CCTableView::resizeCellAtIndex(const CCSize& size, unsigned idx) {
    const unsigned n = cellCount();
    // The empty list is tested first because n - 1 would wrap around for an unsigned 0.
    if (idx == CCTableViewCell::kNoIndex || n == 0 || idx > n - 1) return;
    // Positions are read from the source, so it must already report the new size; the size passed
    // in goes to the cell in use, if there is one.
    _updateCellPositions();
    _updateContentSize();
    if (CCTableViewCell* cell = cellAtIndex(idx)) cell->setContentSize(size);
    // One changed length moves the cells around it, so the cells in use are placed again.
    for (const Ref<CCTableViewCell>& cell : std::vector(m_pCellsUsed)) _setIndexForCell(cell->getIdx(), cell);
}

// Recycles the cells in use, measures the list again and fills it from its start. The old scroll
// position is not kept.
void CCTableView::reloadData() {
    const Ref<CCTableView> held = this;
    // No real direction equals this value, so _updateContentSize will reset the offset.
    m_eOldDirection = kCCScrollViewDirectionNone;
    for (const Ref<CCTableViewCell>& cell : std::vector(m_pCellsUsed)) {
        if (m_pTableViewDelegate) m_pTableViewDelegate->tableCellWillRecycle(this, cell);
        m_pCellsFreed.push_back(cell);
        cell->reset();
        if (cell->getParent() == m_pContainer.get()) m_pContainer->removeChild(cell, false);
    }
    // Cleared before _updateContentSize, whose change of offset may already call
    // scrollViewDidScroll; indices left here would pass for cells still in place.
    m_pIndices.clear();
    m_pCellsUsed.clear();
    _updateCellPositions();
    _updateContentSize();
    if (cellCount() > 0) scrollViewDidScroll(this);
}

// Gives the first and last visible index, both included, or false for an empty list. The table's
// delegate is told of the scroll first, and the offset is read after that, so a change it makes to
// the offset counts.
bool CCTableView::visibleRange(unsigned& start, unsigned& end) {
    const unsigned n = cellCount();
    if (n == 0) return false;
    if (m_pTableViewDelegate) m_pTableViewDelegate->tableViewDidScroll(this);
    const CCPoint offset = getContentOffset();
    CCPoint o(-offset.x, -offset.y);
    const float viewHeight = m_tViewSize.height / m_pContainer->getScaleY();
    // Filling from the top, the range begins at the view's upper edge. With content 500, a view of
    // 200, cells of 50 and offset -300, the points are 505 and 305, or -5 and 195 from the top,
    // which gives cells 0 to 3; without the 5 points, the lower edge would fall on the border with
    // cell 4.
    if (m_eVordering == kCCTableViewFillTopDown) o.y += 5.0f + viewHeight;
    start = _indexFromOffset(o);
    if (start == CCTableViewCell::kNoIndex) start = n - 1;
    o.y += m_eVordering == kCCTableViewFillTopDown ? -viewHeight : viewHeight;
    o.x += m_tViewSize.width / m_pContainer->getScaleX();
    end = _indexFromOffset(o);
    if (end == CCTableViewCell::kNoIndex || end >= n) end = n - 1;
    return true;
}

// Brings the cells in line with the visible range. Going from cells 2 to 6 to a range of 4 to 8,
// it recycles 2 and 3 and asks for 7 and 8, while 4 to 6 stay untouched. Recycling comes first so
// that the freed cells can serve the new indices.
void CCTableView::scrollViewDidScroll(CCScrollView*) {
    const Ref<CCTableView> held = this;
    unsigned start = 0;
    unsigned end = 0;
    if (!visibleRange(start, end)) return;
    const unsigned n = cellCount();
    while (!m_pCellsUsed.empty() && m_pCellsUsed.front()->getIdx() < start) _moveCellOutOfSight(m_pCellsUsed.front());
    while (!m_pCellsUsed.empty()) {
        const unsigned last = m_pCellsUsed.back()->getIdx();
        if (last <= end || last > n - 1) break;
        _moveCellOutOfSight(m_pCellsUsed.back());
    }
    for (unsigned i = start; i <= end && i < n; ++i) {
        if (!m_pIndices.count(i)) updateCellAtIndex(i, true);
    }
}

void CCTableView::updateCellPositions(CCScrollView*) {
    unsigned start = 0;
    unsigned end = 0;
    if (!visibleRange(start, end)) return;
    // Passes no rebuild, so cells already in use are moved and not asked for again.
    for (unsigned i = start; i <= end; ++i) updateCellAtIndex(i, false);
}

// Touches

void CCTableView::unhighlightTouched() {
    if (m_touchedIndex == CCTableViewCell::kNoIndex) return;
    CCTableViewCell* cell = cellAtIndex(m_touchedIndex);
    // Cleared before the delegate is called, so a touch event raised from there finds nothing left
    // to unhighlight.
    m_touchedIndex = CCTableViewCell::kNoIndex;
    if (cell && m_pTableViewDelegate) m_pTableViewDelegate->tableCellUnhighlight(this, cell);
}

bool CCTableView::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!isVisible()) return false;
    const Ref<CCTableView> held = this;
    const bool taken = CCScrollView::ccTouchBegan(touch, event);
    if (!taken) return false;
    if (m_pTouches.size() == 1) {
        // Container coordinates take the current offset and zoom into account.
        const unsigned idx = _indexFromOffset(m_pContainer->convertToNodeSpace(touch->getLocationUI()));
        m_touchedIndex = idx;
        CCTableViewCell* cell = idx != CCTableViewCell::kNoIndex ? cellAtIndex(idx) : nullptr;
        // An index without a cell is forgotten, so that the end of the touch cannot become a tap
        // on it.
        if (!cell) m_touchedIndex = CCTableViewCell::kNoIndex;
        if (cell && m_pTableViewDelegate) m_pTableViewDelegate->tableCellHighlight(this, cell);
    } else {
        // A second finger means a pinch, so the pressed cell is let go and no tap will follow.
        unhighlightTouched();
    }
    return true;
}

void CCTableView::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    const Ref<CCTableView> held = this;
    CCScrollView::ccTouchMoved(touch, event);
    // Once the touch counts as a drag, the press is over; below the threshold the cell stays
    // highlighted and can still be tapped.
    if (m_touchedIndex != CCTableViewCell::kNoIndex && m_bTouchMoved) unhighlightTouched();
}

void CCTableView::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    const Ref<CCTableView> held = this;
    // The tap is settled before the base handler runs, because that one takes the touch out of
    // m_pTouches and hasTouch would then fail.
    if (m_touchedIndex != CCTableViewCell::kNoIndex) {
        // The cell now at the pressed index; hidden or out of the scene, there is no tap.
        CCTableViewCell* cell = isVisible() && m_pParent ? cellAtIndex(m_touchedIndex) : nullptr;
        m_touchedIndex = CCTableViewCell::kNoIndex;
        if (cell && m_pTableViewDelegate && hasTouch(touch)) {
            CCRect box = boundingBox();
            // The bounding box is in the parent's coordinates, so its origin is converted before
            // the touch is compared; a finger lifted outside the table makes no tap.
            box.origin = m_pParent->convertToWorldSpace(box.origin);
            if (box.containsPoint(touch->getLocation())) {
                // Either delegate call may reload the table or remove the cell; the reference
                // keeps it alive for the second call.
                const Ref<CCTableViewCell> heldCell = cell;
                m_pTableViewDelegate->tableCellUnhighlight(this, cell);
                m_pTableViewDelegate->tableCellTouched(this, cell);
            }
        }
    }
    CCScrollView::ccTouchEnded(touch, event);
}

void CCTableView::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    const Ref<CCTableView> held = this;
    CCScrollView::ccTouchCancelled(touch, event);
    // A cancelled press loses its highlight and is not reported as a tap.
    unhighlightTouched();
}

}  // namespace quellix
