// The command map of a target: handlers and update handlers by command number.
#include "platform/framework/CmdTarget.h"

#include "platform/framework/CmdUI.h"

#include <utility>

// Looks handlers up in the tables that the Map functions fill and runs at most one per message. A
// number mapped singly wins over a range that covers it, and among ranges the one registered first
// wins; mapping a single number again replaces its handler. Commands and state queries share the
// list of ranges, while notifications have their own table, keyed by code. FALSE means that
// nothing here matched, so an override that routes further can try another target.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == CN_UPDATE_COMMAND_UI) {
        if (!pCmdUI)
            return FALSE;
        if (auto it = m_updates.find(nID); it != m_updates.end()) {
            it->second(pCmdUI);
            return TRUE;
        }
        for (const RangeEntry& range : m_ranges) {
            // An entry carries one kind of handler and leaves the other empty, so a command range
            // from 100 to 199 does not answer a state query for 150.
            if (range.update && nID >= range.first && nID <= range.last) {
                range.update(pCmdUI);
                return TRUE;
            }
        }
        return FALSE;
    }
    if (nCode != CN_COMMAND)
        return FALSE;
    if (auto it = m_commands.find(nID); it != m_commands.end()) {
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        // Copied: the handler may change this target's map.
        const CommandHandler handler = it->second;
        handler();
        return TRUE;
    }
    for (const RangeEntry& range : m_ranges) {
        if (range.command && nID >= range.first && nID <= range.last) {
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            // Copied as above: a handler that maps another range can make the vector move its
            // entries.
            const CommandRangeHandler handler = range.command;
            handler(nID);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CCmdTarget::OnNotifyMsg(int nCode, NMHDR* pNMHDR, LRESULT* pResult)
{
    auto it = m_notifies.find(nCode);
    if (it == m_notifies.end())
        return FALSE;
    it->second(pNMHDR, pResult);
    return TRUE;
}

void CCmdTarget::MapCommand(UINT nID, CommandHandler handler) { m_commands[nID] = std::move(handler); }

void CCmdTarget::MapCommandRange(UINT nFirst, UINT nLast, CommandRangeHandler handler)
{
    m_ranges.push_back({nFirst, nLast, std::move(handler), {}});
}

void CCmdTarget::MapUpdateCommandUI(UINT nID, UpdateHandler handler) { m_updates[nID] = std::move(handler); }

void CCmdTarget::MapUpdateCommandUIRange(UINT nFirst, UINT nLast, UpdateHandler handler)
{
    m_ranges.push_back({nFirst, nLast, {}, std::move(handler)});
}

void CCmdTarget::MapNotify(int nCode, NotifyHandler handler) { m_notifies[nCode] = std::move(handler); }
