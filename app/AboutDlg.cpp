// The About box, from dialog template 100 of the current language.
#include "app/AboutDlg.h"

#include "app/resources/ids/Resource.h"
#include "platform/framework/Resources.h"

namespace {
DialogTemplate AboutTemplate()
{
    const DialogTemplate* found = Resources::FindDialog(IDD_ABOUTBOX);
    return found ? *found : DialogTemplate();
}
} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(AboutTemplate(), parent) {}
