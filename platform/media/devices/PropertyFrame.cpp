// The property frame dialog.
#include "platform/media/devices/PropertyFrame.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "platform/base/ModalRun.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/devices/PropertyPageInterfaces.h"

namespace {
// Builds a modal dialog out of property pages and runs it to its end. Each page is made by class
// id and given the objects before any window exists, then adds its tabs, is told to apply on OK or
// Apply, and finally lets go of widgets and objects. The hook kept here, when set, takes the place
// of the dialog's own loop.
property_frame::Hook g_hook;
} // namespace

namespace property_frame {
Hook SwapHook(Hook value) { return std::exchange(g_hook, std::move(value)); }
} // namespace property_frame

HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objects, IUnknown** objectList,
                               ULONG pages, const CLSID* pageClasses, DWORD, DWORD, void*)
{
    if ((objects > 0 && !objectList) || (pages > 0 && !pageClasses))
        return E_POINTER;
    std::vector<ComPtr<IPropertyPage>> made;
    for (ULONG i = 0; i < pages; ++i) {
        ComPtr<IPropertyPage> page;
        HRESULT hr = CoCreateInstance(pageClasses[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                      page.put_void());
        if (SUCCEEDED(hr))
            hr = page->SetObjects(objects, objectList);
        if (FAILED(hr)) {
            // The pages made so far hold references to the objects and must drop them before the
            // call gives up.
            for (auto& p : made)
                p->SetObjects(0, nullptr);
            return hr;
        }
        made.push_back(std::move(page));
    }

    QDialog dialog(owner);
    dialog.setWindowTitle(caption ? QString::fromWCharArray(caption) : QString());
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* tabs = new QTabWidget(&dialog);
    layout->addWidget(tabs);
    for (auto& page : made)
        page->Activate(tabs);
    // A page may add no tab at all, for instance when it finds nothing to show; the label keeps
    // the frame from coming up empty.
    if (tabs->count() == 0)
        tabs->addTab(new QLabel(QDialog::tr("This device has no settings to change."), tabs), QDialog::tr("General"));
    // Controls act at once; what a page keeps (a format choice) it keeps at OK or Apply.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                         &dialog);
    // Holds the page list by reference, which works because the list is declared before the dialog
    // and so outlives it and its connections.
    const auto applyAll = [&made] {
        for (auto& page : made)
            page->Apply();
    };
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, applyAll] {
        // Pages apply first, while the dialog is still open and their widgets hold what the user
        // set.
        applyAll();
        dialog.accept();
    });
    QObject::connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, &dialog, applyAll);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // x and y count from the owner's top left corner, while a dialog is placed in screen
    // coordinates.
    if (owner)
        dialog.move(owner->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y))));

    {
        // Whoever must close the owner ends this run first, as Close would.
        const ModalRun run([&dialog] { dialog.reject(); });
        if (g_hook)
            g_hook(dialog);
        else
            dialog.exec();
    }

    // Runs while the dialog still stands, so pages let go of their widgets before these are
    // destroyed. It is the same after OK and Cancel, and the caller gets S_OK for both.
    for (auto& page : made) {
        page->Deactivate();
        page->SetObjects(0, nullptr);
    }
    return S_OK;
}
