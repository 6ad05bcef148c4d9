// The tree's accessible children are its shown rows, one interface each, kept while the row lives.
#include "platform/framework/TreeAccessible.h"

#include <QTreeWidget>
#include <algorithm>

#include "platform/framework/TreeItemAccessible.h"

// Presents the shown rows of a QTreeWidget as one flat list of accessible children, whatever their
// depth. Rows() walks the view afresh for each query, while RowInterface keeps one interface per
// row in m_rows. The keys are persistent indexes, so an entry follows its row when others are
// inserted or removed.
TreeAccessible::TreeAccessible(QTreeWidget* tree) : QAccessibleWidget(tree, QAccessible::Tree) {}

TreeAccessible::~TreeAccessible()
{
    for (const auto& [index, id] : m_rows)
        QAccessible::deleteAccessibleInterface(id);
}

QTreeWidget* TreeAccessible::Tree() const { return static_cast<QTreeWidget*>(widget()); }

std::vector<QModelIndex> TreeAccessible::Rows() const
{
    std::vector<QModelIndex> rows;
    const QAbstractItemModel* model = Tree()->model();
    // With A open over A1 and followed by B this yields A, A1, B; with A collapsed, A, B. The
    // first index comes from the model, which knows nothing of hiding, hence the test below.
    for (QModelIndex index = model ? model->index(0, 0) : QModelIndex(); index.isValid();
         index = Tree()->indexBelow(index)) {
        if (!Tree()->isRowHidden(index.row(), index.parent()))
            rows.push_back(index);
    }
    return rows;
}

int TreeAccessible::childCount() const { return static_cast<int>(Rows().size()); }

QAccessibleInterface* TreeAccessible::child(int index) const
{
    const std::vector<QModelIndex> rows = Rows();
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return nullptr;
    return RowInterface(rows[static_cast<std::size_t>(index)]);
}

int TreeAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* row = dynamic_cast<const TreeItemAccessible*>(child);
    if (!row)
        return -1;
    const std::vector<QModelIndex> rows = Rows();
    const auto found = std::find(rows.begin(), rows.end(), row->Index());
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

QAccessibleInterface* TreeAccessible::childAt(int x, int y) const
{
    // Accessibility passes screen coordinates, but indexAt expects viewport ones.
    const QPoint at = Tree()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = Tree()->indexAt(at);
    return index.isValid() ? RowInterface(index) : nullptr;
}

QAccessibleInterface* TreeAccessible::RowInterface(const QModelIndex& index) const
{
    // Rows whose items went give their interfaces up first.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        // A persistent index turns invalid once its row is removed.
        if (it->first.isValid()) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it->second);
        it = m_rows.erase(it);
    }
    for (const auto& [row, id] : m_rows) {
        if (row == index)
            return QAccessible::accessibleInterface(id);
    }
    auto* made = new TreeItemAccessible(Tree(), index);
    // Registering hands the interface to the toolkit's cache, so only its id is kept here.
    m_rows.emplace_back(index, QAccessible::registerAccessibleInterface(made));
    return made;
}
