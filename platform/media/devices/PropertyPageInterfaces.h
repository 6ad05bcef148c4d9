// The interface of a property page that the property frame shows as one or more tabs.
#pragma once

#include "platform/media/com/Unknown.h"
#include "platform/media/graph/GraphInterfaces.h"

class QTabWidget;

struct IPropertyPage : IUnknown {
    static constexpr IID kIid = MakeGuid("B196B28D-BAB4-101A-B69C-00AA00341D07");
    using BaseInterface = IUnknown;
    // The objects the page edits; the page keeps references until SetObjects(0, nullptr).
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    // Adds the page's tabs to the frame; the tab widget owns them and outlives the page's use.
    virtual HRESULT Activate(QTabWidget* tabs) = 0;
    // OK or Apply was pressed: the page keeps what its widgets were set to.
    virtual HRESULT Apply() = 0;
    // The frame is closing: the page lets go of its widgets.
    virtual HRESULT Deactivate() = 0;
};

inline constexpr IID IID_IPropertyPage = IPropertyPage::kIid;
