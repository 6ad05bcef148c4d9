// AccessibleTreeWidget: the tree control's widget, read by assistive tools as its rows alone.
#pragma once

#include <QAccessible>
#include <QTreeWidget>

// A tree widget whose accessible children are its shown items, one per row, with no header
// (the tree shows none). The toolkit's own view counts a hidden header's cells among the
// children, numbers its announcements so, and its cells select by the item's row under its
// parent; this one does none of these.
class AccessibleTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    explicit AccessibleTreeWidget(QWidget* parent = nullptr);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // The toolkit announces the tree alone when the keys come to it: its current row is
    // announced too, as the row a screen reader's user is on.
    void focusInEvent(QFocusEvent* event) override;

private:
    // Tells assistive tools about the row of index, through the row's own interface.
    void AnnounceRow(const QModelIndex& index, QAccessible::Event type);
};
