// Modal runs in progress (dialogs, message boxes, property frames), so that whoever must tear the
// windows down can end them first, as their Cancel would.
#pragma once

#include <functional>

// Marks one modal run for its lifetime. User-interface thread only, like the runs themselves.
class ModalRun {
public:
    // cancel ends the run as its Cancel button would; it may be called more than once.
    explicit ModalRun(std::function<void()> cancel);
    ~ModalRun();
    ModalRun(const ModalRun&) = delete;
    ModalRun& operator=(const ModalRun&) = delete;

    // True while any modal run is in progress.
    static bool Active();
    // Ends every run in progress, the innermost first. Each returns once its own loop ends.
    static void CancelAll();
    // Called each time the last run in progress has ended. It runs inside the code that started
    // the run, which still goes on afterwards: the listener must only schedule work, never tear
    // down there. An empty function removes the listener.
    static void SetEndedListener(std::function<void()> listener);

private:
    std::function<void()> m_cancel;
};
