// CArchive: the stream a document serialises its content to or from.
#pragma once

#include "platform/base/WinTypes.h"

class QIODevice;

class CArchive {
public:
    enum Mode { load = 1, store = 0 };
    CArchive(QIODevice* pFile, Mode nMode) : m_pFile(pFile), m_nMode(nMode) {}

    BOOL IsLoading() const { return m_nMode == load; }
    BOOL IsStoring() const { return m_nMode == store; }
    QIODevice* GetFile() const { return m_pFile; }

private:
    QIODevice* m_pFile;
    Mode m_nMode;
};
