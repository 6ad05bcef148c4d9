// The termination signals a session end sends (SIGTERM, SIGINT, SIGHUP), turned into a call on
// the UI thread.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// While it lives, the three signals only write a byte into a pipe; the UI thread reads it and
// runs the callback once. A second signal after the first ends the process at once, as the
// signal's default would.
class TerminationSignals {
public:
    explicit TerminationSignals(std::function<void()> requested);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or the handlers could not be set up (the defaults stay then).
    bool IsInstalled() const { return m_notifier != nullptr; }

private:
    void OnReadable();

    std::function<void()> m_requested;
    int m_read = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
