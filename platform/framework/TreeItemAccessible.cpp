// A tree row's name, place, states and Toggle action, read from the tree widget each time.
#include "platform/framework/TreeItemAccessible.h"

#include <QTreeWidget>

TreeItemAccessible::TreeItemAccessible(QTreeWidget* tree, const QModelIndex& index) : m_tree(tree), m_index(index) {}

bool TreeItemAccessible::isValid() const { return m_tree && m_index.isValid(); }

QWindow* TreeItemAccessible::window() const { return m_tree ? m_tree->window()->windowHandle() : nullptr; }

QAccessibleInterface* TreeItemAccessible::parent() const
{
    return m_tree ? QAccessible::queryAccessibleInterface(m_tree.data()) : nullptr;
}

QString TreeItemAccessible::text(QAccessible::Text t) const
{
    if (!isValid() || t != QAccessible::Name)
        return {};
    return m_index.data(Qt::DisplayRole).toString();
}

QRect TreeItemAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect local = m_tree->visualRect(m_index);
    if (local.isEmpty())
        return {};
    return QRect(m_tree->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State TreeItemAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    state.selected = m_tree->selectionModel() && m_tree->selectionModel()->isSelected(m_index);
    state.focused = m_tree->hasFocus() && m_tree->currentIndex() == m_index;
    state.active = state.focused;
    if (m_index.model()->hasChildren(m_index)) {
        state.expandable = true;
        state.expanded = m_tree->isExpanded(m_index);
        state.collapsed = !state.expanded;
    }
    if (!(m_index.flags() & Qt::ItemIsEnabled))
        state.disabled = true;
    if (!m_tree->isVisible() || m_tree->visualRect(m_index).isEmpty())
        state.invisible = true;
    return state;
}

void* TreeItemAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList TreeItemAccessible::actionNames() const { return {toggleAction()}; }

void TreeItemAccessible::doAction(const QString& actionName)
{
    if (actionName != toggleAction() || !isValid())
        return;
    m_tree->setCurrentIndex(m_index);
}
