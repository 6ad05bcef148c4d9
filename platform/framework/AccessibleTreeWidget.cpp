// The tree widget with its own accessible interfaces, and the hook that gives them to the toolkit.
#include "platform/framework/AccessibleTreeWidget.h"

#include <QAccessible>

#include "platform/framework/TreeAccessible.h"

namespace {
QAccessible::UpdateHandler g_nextHandler = nullptr;

QAccessibleInterface* MakeInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String(AccessibleTreeWidget::staticMetaObject.className()))
        return new TreeAccessible(static_cast<AccessibleTreeWidget*>(object));
    return nullptr;
}

// The view numbers an item's events as if its header's cells came first, hidden or not; the
// tree's interface numbers its rows alone.
void RenumberTreeEvents(QAccessibleEvent* event)
{
    if (auto* tree = qobject_cast<AccessibleTreeWidget*>(event->object()); tree && event->child() >= 0)
        event->setChild(event->child() - tree->columnCount());
    if (g_nextHandler) {
        g_nextHandler(event);
        return;
    }
    // Without a handler before this one, the event goes to the platform's bridge.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&RenumberTreeEvents);
}

void InstallOnce()
{
    static const bool installed = [] {
        QAccessible::installFactory(&MakeInterface);
        g_nextHandler = QAccessible::installUpdateHandler(&RenumberTreeEvents);
        return true;
    }();
    (void)installed;
}
} // namespace

AccessibleTreeWidget::AccessibleTreeWidget(QWidget* parent) : QTreeWidget(parent) { InstallOnce(); }

void AccessibleTreeWidget::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    if (!QAccessible::isActive() || !currentIndex().isValid())
        return;
    auto* tree = dynamic_cast<TreeAccessible*>(QAccessible::queryAccessibleInterface(this));
    if (QAccessibleInterface* row = tree ? tree->RowInterface(currentIndex()) : nullptr) {
        // Made from the row's interface, the event carries no view numbering to renumber.
        QAccessibleEvent focus(row, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}
