#pragma once

#include <map>

#include "extensions/controls/scroll/table_view.h"

namespace quellix {

/// The list control of layouts and scripts: a table view that is its own data source and delegate, with a cell
/// count and a cell size (sizes of single cells besides), whose cells a script fills. Horizontal lists can page;
/// vertical ones report a pull beyond their ends.
class CCControlScrollView : public CCTableView, public CCTableViewDataSource, public CCTableViewDelegate {
    QX_POOLED(CCControlScrollView)
public:
    /// The tag of a running scroll to a cell.
    static constexpr int kScrollToCellTag = 12864;
    static constexpr float kPageSeconds = 0.2f;
    /// A swipe longer than this pages, whatever the cell width.
    static constexpr float kPageSwipe = 150;

    static CCControlScrollView* create();
    static CCControlScrollView* create(const CCSize& viewSize, const CCSize& cellSize, unsigned count);

    CCControlScrollView();
    ~CCControlScrollView() override;
    bool init() override;
    bool initControlScrollView(const CCSize& viewSize, const CCSize& cellSize, unsigned count);

    void setCellSizeAtIndex(const CCSize& size, int idx);
    void updateCellAtIndex(unsigned idx) { CCTableView::updateCellAtIndex(idx, true); }
    using CCTableView::updateCellAtIndex;
    /// The cell under the view's start, from 0 to count - 1.
    unsigned getCurrentCellIndex();
    void scrollToCell(unsigned idx);
    void scrollToCellInDuaration(unsigned idx, float duration);
    CCSize getCellSize() const { return m_cellSize; }
    void setCellSize(const CCSize& size) { m_cellSize = size; }
    unsigned getCellNum() const { return m_cellNum; }
    /// Held to `CCTableView::kMaxCells`.
    void setCellNum(unsigned count);
    /// The scripts' and the layouts' form: a negative count is 0.
    void setCellNumber(double count);
    bool getStopAtBound() const { return m_stopAtBound; }
    void setStopAtBound(bool stop) { m_stopAtBound = stop; }

    void registerCellAtIndexScriptCallback(int handler) { m_cellAtIndexHandler.reset(handler); }
    void unregisterCellAtIndexScriptCallback() { m_cellAtIndexHandler.reset(); }
    void registerCellTouchedScriptCallback(int handler) { m_cellTouchedHandler.reset(handler); }
    void unregisterCellTouchedScriptCallback() { m_cellTouchedHandler.reset(); }
    void registerCellStopAtBoundScriptCallback(int handler) { m_stopAtBoundHandler.reset(handler); }
    void unregisterCellStopAtBoundScriptCallback() { m_stopAtBoundHandler.reset(); }
    void registerPullToRefreshCallback(int handler) { m_pullToRefreshHandler.reset(handler); }
    void unregisterPullToRefreshCallback() { m_pullToRefreshHandler.reset(); }

    void insertCellAtIndex(unsigned idx) override;
    void removeCellAtIndex(unsigned idx) override;
    void setContentOffsetInDuration(const CCPoint& offset, float duration) override;
    void stoppedAnimatedScroll(myCCNode* node) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

    void tableCellTouched(CCTableView* table, CCTableViewCell* cell) override;
    CCSize tableCellSizeForIndex(CCTableView* table, unsigned idx) override;
    CCSize cellSizeForTable(CCTableView*) override { return m_cellSize; }
    CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(CCTableView*) override { return m_cellNum; }
    void tableViewDidScroll(CCScrollView*) override {}
    void tableViewDidZoom(CCScrollView*) {}

private:
    unsigned getNextStopAtIdx(const CCPoint& begin, const CCPoint& end);
    /// The target offset of a scroll to the cell; the index is held to the cells there are.
    CCPoint offsetOfCell(unsigned& idx);

    CCSize m_cellSize;
    unsigned m_cellNum = 0;
    std::map<int, CCSize> m_sizeMap;
    bool m_stopAtBound = false;
    ScriptHandler m_cellAtIndexHandler;
    ScriptHandler m_cellTouchedHandler;
    ScriptHandler m_stopAtBoundHandler;
    ScriptHandler m_pullToRefreshHandler;
    int m_pendingStopIndex = -1;
    int m_pageAtTouchBegin = 0;
    CCPoint m_touchBeginLocation;
};

}  // namespace quellix
