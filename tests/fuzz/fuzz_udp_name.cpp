// Fuzzes the Raw Video File dialog's reading of a "udp:" or "rtp:" name into a port, against strtoll.
#include <QString>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "simulator/RawVideoDlg.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
bool HasPrefix(const QString& name, const char* prefix)
{
    return name.size() >= 4 && name.left(4).compare(QLatin1String(prefix), Qt::CaseInsensitive) == 0;
}

// The port a name should give: the number strtoll reads after the prefix, 0 when none fits 32 bits.
int ExpectedPort(const QString& name)
{
    if (!HasPrefix(name, "udp:") && !HasPrefix(name, "rtp:"))
        return 0;
    const std::string rest = name.mid(4).toLatin1().toStdString(); // other characters become '?'
    const char* begin = rest.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CRawVideoDlg dialog;
    dialog.m_strFileName = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    dialog.m_nPort = -12345;
    dialog.UpdatePort();
    if (dialog.m_nPort != ExpectedPort(dialog.m_strFileName))
        std::abort();
    if (dialog.IsUdpName() != HasPrefix(dialog.m_strFileName, "udp:"))
        std::abort();
    if (dialog.IsRtpName() != HasPrefix(dialog.m_strFileName, "rtp:"))
        std::abort();
    return 0;
}
