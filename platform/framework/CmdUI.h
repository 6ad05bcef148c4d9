// CCmdUI: the state of one command's menu item or button, filled in by update handlers.
#pragma once

#include "platform/base/WinTypes.h"

#include <QString>

class CCmdTarget;

class CCmdUI {
public:
    explicit CCmdUI(UINT nID = 0) : m_nID(nID) {}

    void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    void SetCheck(int nCheck = 1);
    void SetText(const QString& text);

    // Routes the state query through pTarget. When no update handler answers and
    // bDisableIfNoHandler is set, the item is enabled exactly when some target handles the
    // command itself: a command nobody handles shows disabled.
    void DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

    bool IsEnabled() const { return m_bEnabled; }
    int GetCheck() const { return m_nCheck; }
    bool IsEnableChanged() const { return m_bEnableChanged; }
    bool IsCheckChanged() const { return m_bCheckChanged; }
    bool IsTextChanged() const { return m_bTextChanged; }
    const QString& GetText() const { return m_strText; }

    UINT m_nID = 0;

private:
    bool m_bEnabled = true;
    int m_nCheck = 0;
    QString m_strText;
    bool m_bEnableChanged = false;
    bool m_bCheckChanged = false;
    bool m_bTextChanged = false;
};
