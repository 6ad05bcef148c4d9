// TreeItemAccessible: one shown row of a tree as assistive tools read it, and its Toggle action.
#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPersistentModelIndex>
#include <QPointer>

class QTreeWidget;

class TreeItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TreeItemAccessible(QTreeWidget* tree, const QModelIndex& index);

    QModelIndex Index() const { return m_index; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    // Focused only while the tree holds the application's keyboard focus, so that a dialog's
    // control is the one focused object while the dialog is up.
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    // Toggle selects this row's own item and makes it the current one.
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTreeWidget> m_tree;
    QPersistentModelIndex m_index;
};
