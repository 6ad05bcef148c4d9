// TreeAccessible: the accessible tree whose children are the rows the tree shows.
#pragma once

#include <QAccessibleWidget>
#include <QPersistentModelIndex>
#include <utility>
#include <vector>

class QTreeWidget;

class TreeAccessible : public QAccessibleWidget {
public:
    explicit TreeAccessible(QTreeWidget* tree);
    ~TreeAccessible() override;

    int childCount() const override;
    // The row at index, top to bottom among the shown items; null past the last.
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The one interface of a row, made when first asked for; the toolkit's cache owns it.
    QAccessibleInterface* RowInterface(const QModelIndex& index) const;

private:
    QTreeWidget* Tree() const;
    // The shown items, top to bottom.
    std::vector<QModelIndex> Rows() const;

    mutable std::vector<std::pair<QPersistentModelIndex, QAccessible::Id>> m_rows;
};
