// Dialog bars: the controls of a dialog template laid out in a bar.
#include "platform/framework/DialogBar.h"

#include "platform/framework/Resources.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

// Builds the bar's window from a template: CreateControls fills a plain widget, PixelSize fixes
// its extent, and AttachToFrame receives the finished bar.
CDialogBar::CDialogBar() = default;
CDialogBar::~CDialogBar() = default;

// Fails before any widget is made when the bar already has a window or the template number is
// unknown.
BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    const DialogTemplate* dialog = Resources::FindDialog(nIDTemplate);
    if (GetSafeHwnd() || !dialog)
        return FALSE;
    auto* bar = new QWidget(pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr);
    bar->setObjectName(QStringLiteral("dialogbar"));
    QStringList texts;
    for (QWidget* control : dialog->CreateControls(bar)) {
        if (auto* label = qobject_cast<QLabel*>(control))
            texts << label->text();
    }
    bar->setFixedSize(dialog->PixelSize());
    // The label texts, joined in template order, give the otherwise textless bar a name for
    // assistive tools.
    bar->setAccessibleName(texts.join(QLatin1Char(' ')));
    return AttachToFrame(pParentWnd, bar, nStyle | WS_VISIBLE, nID);
}
