// Records the debug lines written while it lives, from any thread, in the order they came.
#include "tests/support/DebugLines.h"

namespace test_env {
std::vector<std::string> DebugLines::Lines() const
{
    const std::lock_guard hold(m_lock);
    return m_lines;
}

std::string DebugLines::All() const
{
    const std::lock_guard hold(m_lock);
    std::string text;
    for (const std::string& line : m_lines)
        text += line;
    return text;
}

std::string DebugLines::Take()
{
    const std::lock_guard hold(m_lock);
    std::string text;
    for (; m_taken < m_lines.size(); ++m_taken)
        text += m_lines[m_taken];
    return text;
}

bool DebugLines::WaitForCount(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock hold(m_lock);
    // The count is tested before sleeping and after each wake, so lines already recorded satisfy
    // it at once.
    return m_lineCame.wait_for(hold, timeout, [&] { return m_lines.size() >= count; });
}

void DebugLines::Add(const std::string& line)
{
    {
        const std::lock_guard hold(m_lock);
        m_lines.push_back(line);
    }
    m_lineCame.notify_all();
}
} // namespace test_env
