// Finding a dialog's or window's widgets as a screen reader names them.
#pragma once

#include <QString>
#include <QWidget>

namespace widget_test {
// The first child of parent of the given kind whose accessible name is name, or null.
template <class Widget>
Widget* Named(QWidget& parent, const QString& name)
{
    for (Widget* w : parent.findChildren<Widget*>())
        if (w->accessibleName() == name)
            return w;
    return nullptr;
}
} // namespace widget_test
