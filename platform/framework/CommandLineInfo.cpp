// Command-line parsing: the first argument that is not an option names the document to open.
#include "platform/framework/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(const QString& param, bool bFlag, bool)
{
    if (bFlag || !m_strFileName.isEmpty())
        return;
    m_strFileName = param;
    m_nShellCommand = FileOpen;
}
