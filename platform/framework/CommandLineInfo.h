// CCommandLineInfo: what the command line asks the application to do at start-up.
#pragma once

#include <QString>
#include <QStringList>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };

    // Takes one argument (argv[1..]); the first that is not an option is the file to open.
    virtual void ParseParam(const QString& param, bool bFlag, bool bLast);
    virtual ~CCommandLineInfo() = default;

    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
};
