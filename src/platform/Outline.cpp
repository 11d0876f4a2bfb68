// The outline on a QTreeWidget, indented one row height per level as the outline draws it.
#include "platform/Outline.h"

#include <QHeaderView>
#include <QScrollBar>

namespace platform {

TOutline::TOutline(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setUniformRowHeights(true);
    // Scrolling by item makes the scroll bar count rows instead of pixels, which CellRect() relies
    // on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setItemsExpandable(true);
    applyStyle();
}

int TOutline::RowHeight() const
{
    // This one height serves as the indentation, the items' size hint and the row step in
    // CellRect(), so the three change together.
    return fontMetrics().height() + 2;
}

void TOutline::applyStyle()
{
    setIndentation(RowHeight());
    setRootIsDecorated(true);
}

void TOutline::setOutlineStyle(TOutlineStyle style)
{
    m_style = style;
    applyStyle();
}

void TOutline::setOptions(int options)
{
    m_options = options;
    applyStyle();
}

int TOutline::Add(int level, const QString &text)
{
    level = qMax(1, level);
    QTreeWidgetItem *parent = nullptr;
    // Searching backwards finds the latest possible parent: after levels 1, 2, 2, a new level 3
    // goes under the third item. With no item one level up, the new one becomes a top-level item
    // and is recorded as level 1, whatever was asked.
    for (int i = int(m_items.size()) - 1; i >= 0 && level > 1; --i) {
        if (m_levels[std::size_t(i)] == level - 1) {
            parent = m_items[std::size_t(i)];
            break;
        }
    }
    if (!parent)
        level = 1;
    auto *item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(this, {text});
    item->setSizeHint(0, QSize(0, RowHeight()));
    if (parent)
        parent->setExpanded(true);
    // Both vectors grow together, so position i in each describes item number i + 1.
    m_items.push_back(item);
    m_levels.push_back(level);
    return int(m_items.size());
}

TOutline::Item TOutline::Items(int index) const
{
    // Numbers start at 1; for 0 or a number past the end, at() throws std::out_of_range.
    QTreeWidgetItem *item = m_items.at(std::size_t(index - 1));
    QTreeWidgetItem *parent = item->parent();
    int parentIndex = 0;
    if (parent)
        parentIndex = int(std::find(m_items.begin(), m_items.end(), parent) - m_items.begin()) + 1;
    // A top-level item reports parent 0 and an expanded parent, as the invisible root cannot be
    // collapsed.
    return {item->text(0), m_levels.at(std::size_t(index - 1)), parentIndex, parent ? parent->isExpanded() : true};
}

void TOutline::setExpanded(int index, bool expanded)
{
    m_items.at(std::size_t(index - 1))->setExpanded(expanded);
}

int TOutline::GetItem(int X, int Y) const
{
    QTreeWidgetItem *item = itemAt(X, Y);
    if (!item)
        return 0;
    return int(std::find(m_items.begin(), m_items.end(), item) - m_items.begin()) + 1;
}

QRect TOutline::CellRect(int, int row) const
{
    // Rows count from 0 here, unlike item numbers. With rows 20 high and the view scrolled by 3,
    // row 5 starts at 40; a row scrolled off the top gets a negative top.
    const int top = (row - verticalScrollBar()->value()) * RowHeight();
    return QRect(0, top, viewport()->width(), RowHeight());
}

} // namespace platform
