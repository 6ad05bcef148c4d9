// AccessibleTreeWidget: the tree control's widget, read by assistive tools as its rows alone.
#pragma once

#include <QTreeWidget>

// A tree widget whose accessible children are its shown items, one a row, with no header
// (the tree shows none). The toolkit's own view counts a hidden header's cells among the
// children and its cells select by the item's row under its parent; this one does neither.
class AccessibleTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    explicit AccessibleTreeWidget(QWidget* parent = nullptr);

protected:
    // The toolkit announces the tree alone when the keys come to it: its current row is
    // announced too, as the row a screen reader's user is on.
    void focusInEvent(QFocusEvent* event) override;
};
