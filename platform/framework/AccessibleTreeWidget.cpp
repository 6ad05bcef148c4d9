// The tree widget with its own accessible interfaces and the announcements that go with them.
#include "platform/framework/AccessibleTreeWidget.h"

#include <QAccessible>

#include "platform/framework/TreeAccessible.h"

namespace {
QAccessibleInterface* MakeInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String(AccessibleTreeWidget::staticMetaObject.className()))
        return new TreeAccessible(static_cast<AccessibleTreeWidget*>(object));
    return nullptr;
}
} // namespace

AccessibleTreeWidget::AccessibleTreeWidget(QWidget* parent) : QTreeWidget(parent)
{
    static const bool installed = (QAccessible::installFactory(&MakeInterface), true);
    (void)installed;
}

void AccessibleTreeWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The tree view's own step adds nothing but an announcement of the row numbered as if the
    // hidden header's cell came first; the row is announced here by its own interface.
    QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call): on purpose
    if (hasFocus())
        AnnounceRow(current, QAccessible::Focus);
}

void AccessibleTreeWidget::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Past the tree view's step too, for the same reason: its announcements number the rows so.
    QAbstractItemView::selectionChanged(selected, deselected); // NOLINT(bugprone-parent-virtual-call)
    AnnounceRow(selected.indexes().value(0), QAccessible::SelectionAdd);
    AnnounceRow(deselected.indexes().value(0), QAccessible::SelectionRemove);
}

void AccessibleTreeWidget::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    AnnounceRow(currentIndex(), QAccessible::Focus);
}

void AccessibleTreeWidget::AnnounceRow(const QModelIndex& index, QAccessible::Event type)
{
    if (!QAccessible::isActive() || !index.isValid())
        return;
    auto* tree = dynamic_cast<TreeAccessible*>(QAccessible::queryAccessibleInterface(this));
    if (QAccessibleInterface* row = tree ? tree->RowInterface(index) : nullptr) {
        QAccessibleEvent event(row, type);
        QAccessible::updateAccessibility(&event);
    }
}
