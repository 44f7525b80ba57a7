#pragma once

#include <algorithm>
#include <set>
#include <vector>

#include "extensions/controls/scroll/scroll_view.h"

namespace quellix {

class CCTableView;

// Where index 0 lies; the scripts see them as constants.
enum CCTableViewVerticalFillOrder {
    kCCTableViewFillTopDown = 0,
    kCCTableViewFillBottomUp = 1,
};

/// One row or column of a table view; it knows its index.
class CCTableViewCell : public myCCNode {
    QX_POOLED(CCTableViewCell)
public:
    /// The index of a cell that shows none.
    static constexpr unsigned kNoIndex = 0xFFFFFFFFu;

    static CCTableViewCell* create() { return createObject<CCTableViewCell>(); }
    CCTableViewCell() { m_pTypeName = "CCTableViewCell"; }

    unsigned getIdx() const { return m_uIdx; }
    void setIdx(unsigned idx) { m_uIdx = idx; }
    unsigned getObjectID() const { return m_uIdx; }
    void setObjectID(unsigned idx) { m_uIdx = idx; }
    void reset() { m_uIdx = kNoIndex; }
    void update(float dt) override;

private:
    unsigned m_uIdx = kNoIndex;
};

/// What a table view shows: how many cells, their sizes and the cell of an index.
class CCTableViewDataSource {
public:
    virtual ~CCTableViewDataSource() = default;
    virtual CCSize tableCellSizeForIndex(CCTableView* table, unsigned idx);
    virtual CCSize cellSizeForTable(CCTableView*) { return CCSize(0, 0); }
    /// Usually one from `dequeueCell` first.
    virtual CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned idx) = 0;
    virtual unsigned numberOfCellsInTableView(CCTableView* table) = 0;
};

/// Told about a table view's highlights, touches and recycled cells.
class CCTableViewDelegate {
public:
    virtual ~CCTableViewDelegate() = default;
    virtual void tableCellTouched(CCTableView* table, CCTableViewCell* cell) = 0;
    virtual void tableCellHighlight(CCTableView*, CCTableViewCell*) {}
    virtual void tableCellUnhighlight(CCTableView*, CCTableViewCell*) {}
    virtual void tableCellWillRecycle(CCTableView*, CCTableViewCell*) {}
    virtual void tableViewDidScroll(CCScrollView*) {}
    virtual void tablleViewDidZoom(CCScrollView*) {}
};

/// A scroll view over a long list of cells that keeps only the visible ones alive: cells that leave the view wait
/// in a reuse queue. Cells may differ in size; single cells can be resized, inserted and removed in place.
class CCTableView : public CCScrollView, public CCScrollViewDelegate {
    QX_POOLED(CCTableView)
public:
    static CCTableView* create(CCTableViewDataSource* dataSource, const CCSize& size, myCCNode* container = nullptr);

    CCTableView();
    ~CCTableView() override;
    bool initWithViewSize(const CCSize& size, myCCNode* container) override;

    void setVerticalFillOrder(int order);
    int getVerticalFillOrder() const { return m_eVordering; }
    CCTableViewDataSource* getDataSource() { return m_pDataSource; }
    void setDataSource(CCTableViewDataSource* source) { m_pDataSource = source; }
    CCTableViewDelegate* getTableDelegate() { return m_pTableViewDelegate; }
    void setTableDelegate(CCTableViewDelegate* delegate) { m_pTableViewDelegate = delegate; }

    /// The cell in use at the index, or null.
    CCTableViewCell* cellAtIndex(unsigned idx);
    /// A cell out of the reuse queue, autoreleased; null when it is empty.
    CCTableViewCell* dequeueCell();
    virtual void dumpChildren() {}
    void dumpPositions(char*) {}
    virtual void updateCellAtIndex(unsigned idx, bool rebuild);
    virtual void insertCellAtIndex(unsigned idx);
    virtual void removeCellAtIndex(unsigned idx);
    virtual void resizeCellAtIndex(const CCSize& size, unsigned idx);
    virtual void reloadData();
    /// Places the visible cells again without rebuilding them.
    void updateCellPositions(CCScrollView* view);

    void scrollViewDidScroll(CCScrollView* view) override;
    void scrollViewDidZoom(CCScrollView*) override {}

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    unsigned _indexFromOffset(CCPoint offset);
    CCPoint _offsetFromIndex(unsigned idx);
    /// The most cells a table lays out: a position each, and a count past this would not fit a phone's memory.
    static constexpr unsigned kMaxCells = 1u << 20;

    unsigned cellCount() {
        return m_pDataSource ? std::min(m_pDataSource->numberOfCellsInTableView(this), kMaxCells) : 0;
    }

protected:
    /// The visible range; false without cells.
    bool visibleRange(unsigned& start, unsigned& end);
    void _updateCellPositions();
    void _updateContentSize();
    /// The positions anew when they hold too few entries for the cells counted now.
    void ensurePositions();
    void _setIndexForCell(unsigned idx, CCTableViewCell* cell);
    void _addCellIfNecessary(CCTableViewCell* cell);
    void _moveCellOutOfSight(CCTableViewCell* cell);
    void unhighlightTouched();
    float axisLength(const CCSize& size) const;

    int m_eVordering = kCCTableViewFillBottomUp;
    std::set<unsigned> m_pIndices;
    std::vector<float> m_vCellsPositions;
    std::vector<Ref<CCTableViewCell>> m_pCellsUsed;  // sorted by index
    std::vector<Ref<CCTableViewCell>> m_pCellsFreed;
    CCTableViewDataSource* m_pDataSource = nullptr;       // not owned
    CCTableViewDelegate* m_pTableViewDelegate = nullptr;  // not owned
    int m_eOldDirection = kCCScrollViewDirectionNone;
    /// The index that the single touch pressed; the release asks for the cell then there.
    unsigned m_touchedIndex = CCTableViewCell::kNoIndex;
};

}  // namespace quellix
