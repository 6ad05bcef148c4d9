// CFile: a file read (or written anew) under an exclusive advisory lock, and the status of an entry.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// What the status query tells about an entry of the file system.
struct CFileStatus {
    std::uint64_t m_size = 0; // bytes, the whole 64-bit size
    QDateTime m_mtime;
    bool m_bDirectory = false;
};

class CFile {
public:
    // Open flags. Reading unless modeWrite is given; without a share flag the open is exclusive.
    static constexpr unsigned modeRead = 0x0000;
    // Writing only; with modeCreate the file is made, or emptied when it exists.
    static constexpr unsigned modeWrite = 0x0001;
    static constexpr unsigned modeCreate = 0x1000;
    static constexpr unsigned shareExclusive = 0x0010;
    static constexpr unsigned shareDenyNone = 0x0040;
    // Constants rather than plain enumerators, whose names would hide the begin and end
    // functions Qt declares at namespace scope.
    enum class SeekPosition { Begin, Current, End };
    static constexpr SeekPosition begin = SeekPosition::Begin;
    static constexpr SeekPosition current = SeekPosition::Current;
    static constexpr SeekPosition end = SeekPosition::End;

    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens path for reading. Exclusive (the default) takes a whole-file lock that another
    // exclusive opener cannot get, so the second open fails. A folder cannot be opened.
    // On failure osError gets the system's error number.
    bool Open(const QString& path, unsigned openFlags, int* osError = nullptr);
    // Moves to offset from the start (or from the current place or the end); returns the new
    // position, or -1 when the move fails.
    std::int64_t Seek(std::int64_t offset, SeekPosition from);
    // Reads up to count bytes; returns how many came: fewer at the end of the file or when the
    // read failed (GetLastError then tells why; it is 0 after a read without error).
    // A file that can keep a reader waiting (a named pipe, a terminal) is read as its data comes
    // and, when wakeEvent is a descriptor, only until wakeEvent polls readable: the read then
    // ends with what came so far and GetLastError gives ECANCELED.
    unsigned Read(void* buffer, unsigned count, int wakeEvent = -1);
    // Writes all count bytes of a file opened with modeWrite; false when the write failed
    // (GetLastError tells why: ENOSPC for a full disk, for instance); some may have gone.
    bool Write(const void* buffer, unsigned count);
    // Cuts (or extends) the file to length bytes and moves to its end.
    bool SetLength(std::uint64_t length);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The error number of the last failed Open, Seek, Read, Write or SetLength; 0 after a success.
    int GetLastError() const { return m_lastError; }

    // True when an entry exists at path; status then holds its size and time.
    static bool GetStatus(const QString& path, CFileStatus& status);

private:
    int m_fd = -1;
    int m_lastError = 0;
    bool m_bMayWait = false; // not a regular file or disk: reads poll for data
};
