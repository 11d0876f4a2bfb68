// TOutline: a tree shown as a list of indented rows, its items numbered from 1 in the
// order they were added (each under the last item one level up).
#pragma once

#include <QRect>
#include <QString>
#include <QTreeWidget>

#include <vector>

namespace platform {

enum TOutlineStyle { osText, osPlusMinusText, osPictureText, osPlusMinusPictureText, osTreeText, osTreePictureText };
enum TOutlineOption { ooDrawTreeRoot = 1, ooDrawFocusRect = 2, ooStretchBitmaps = 4 };

class TOutline : public QTreeWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOutline)

public:
    explicit TOutline(QWidget *parent = nullptr);

    // Appends an item at the given level (1 is the top) and returns its number.
    int Add(int level, const QString &text);
    int ItemCount() const { return int(m_items.size()); }

    struct Item
    {
        QString Text;
        int Level;
        int Parent; // 0: the invisible root
        bool ParentExpanded;
    };
    Item Items(int index) const;
    void setExpanded(int index, bool expanded);

    // The number of the item shown on the row under (X, Y), or 0 for none.
    int GetItem(int X, int Y) const;
    // The rectangle of shown row r, counted from the first item, in client coordinates.
    QRect CellRect(int column, int row) const;
    int RowHeight() const;

    TOutlineStyle OutlineStyle() const { return m_style; }
    void setOutlineStyle(TOutlineStyle style);
    int Options() const { return m_options; }
    void setOptions(int options);

private:
    void applyStyle();

    std::vector<QTreeWidgetItem *> m_items;
    std::vector<int> m_levels;
    TOutlineStyle m_style = osTreePictureText;
    int m_options = ooDrawFocusRect;
};

} // namespace platform
