// The stack of modal runs in progress.
#include "platform/base/ModalRun.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {
std::vector<ModalRun*> g_runs;
std::function<void()> g_endedListener;
} // namespace

ModalRun::ModalRun(std::function<void()> cancel) : m_cancel(std::move(cancel)) { g_runs.push_back(this); }

ModalRun::~ModalRun()
{
    g_runs.erase(std::remove(g_runs.begin(), g_runs.end(), this), g_runs.end());
    if (g_runs.empty() && g_endedListener) {
        // A copy: the listener may replace itself.
        const std::function<void()> listener = g_endedListener;
        listener();
    }
}

bool ModalRun::Active() { return !g_runs.empty(); }

void ModalRun::CancelAll()
{
    // A copy: a cancel may end (and so unregister) its run at once.
    const std::vector<ModalRun*> runs = g_runs;
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (std::find(g_runs.begin(), g_runs.end(), *it) != g_runs.end() && (*it)->m_cancel)
            (*it)->m_cancel();
    }
}

void ModalRun::SetEndedListener(std::function<void()> listener) { g_endedListener = std::move(listener); }
