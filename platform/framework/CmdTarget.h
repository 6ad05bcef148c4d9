// CCmdTarget: an object that handles commands by number, and their update handlers.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CCmdUI;
class CWnd;

// Codes of OnCmdMsg: carry the command out, or fill in its menu/button state.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;

// Given to OnCmdMsg with CN_COMMAND to ask only whether a handler exists (it is not run).
struct AFX_CMDHANDLERINFO {
    class CCmdTarget* pTarget = nullptr;
};

// The header of a control's notification to its parent.
struct NMHDR {
    CWnd* hwndFrom = nullptr;
    UINT idFrom = 0;
    int code = 0;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Carries out command nID (CN_COMMAND) or asks for its state (CN_UPDATE_COMMAND_UI, with
    // pCmdUI). Returns TRUE when this target, or one it routes to, took the command. Targets
    // that route further (views to their document, the frame to its active view and the
    // application) override this and call the base for their own handlers.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, AFX_CMDHANDLERINFO* pHandlerInfo = nullptr);

    // Delivers a notification (a control reflecting to its owner, such as a tree deleting an
    // item) to this target's notification handlers. Returns TRUE when one handled it.
    virtual BOOL OnNotifyMsg(int nCode, NMHDR* pNMHDR, LRESULT* pResult);

protected:
    using CommandHandler = std::function<void()>;
    using CommandRangeHandler = std::function<void(UINT nID)>;
    using UpdateHandler = std::function<void(CCmdUI* pCmdUI)>;
    using NotifyHandler = std::function<void(NMHDR* pNMHDR, LRESULT* pResult)>;

    // The command map: derived classes register their handlers in their constructor.
    void MapCommand(UINT nID, CommandHandler handler);
    void MapCommandRange(UINT nFirst, UINT nLast, CommandRangeHandler handler);
    void MapUpdateCommandUI(UINT nID, UpdateHandler handler);
    void MapUpdateCommandUIRange(UINT nFirst, UINT nLast, UpdateHandler handler);
    void MapNotify(int nCode, NotifyHandler handler);

private:
    struct RangeEntry {
        UINT first;
        UINT last;
        CommandRangeHandler command;
        UpdateHandler update;
    };
    std::map<UINT, CommandHandler> m_commands;
    std::map<UINT, UpdateHandler> m_updates;
    std::vector<RangeEntry> m_ranges;
    std::map<int, NotifyHandler> m_notifies;
};
