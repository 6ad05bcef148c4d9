// CFile on POSIX descriptors, with flock for the exclusive open.
#include "platform/framework/File.h"

#include "platform/framework/FileNames.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Reads through a POSIX descriptor that the object owns, where -1 means closed. Open decides once
// whether reads may have to wait, and Read relies on that to choose between polling and plain
// blocking reads. Open, Seek and Read each leave their outcome in m_lastError.
CFile::~CFile() { Close(); }

bool CFile::Open(const QString& path, unsigned openFlags, int* osError)
{
    Close();
    const QByteArray name = file_names::ToBytes(path);
    // Non-blocking so that a named pipe with no writer cannot hang the caller in open().
    const bool writing = (openFlags & modeWrite) != 0;
    const int access = writing ? O_WRONLY | ((openFlags & modeCreate) ? O_CREAT | O_TRUNC : 0) : O_RDONLY;
    int fd = ::open(name.constData(), access | O_CLOEXEC | O_NONBLOCK, 0666);
    int error = fd < 0 ? errno : 0;
    bool mayWait = false;
    if (fd >= 0) {
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            error = errno;
        else if (S_ISDIR(info.st_mode))
            error = EISDIR;
        else if ((openFlags & shareDenyNone) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            error = errno;
        else {
            // A file that can keep a reader waiting (a pipe, a terminal) stays non-blocking:
            // Read polls it.
            mayWait = !S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode);
            if (!mayWait && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
                error = errno;
        }
        if (error != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    m_lastError = error;
    if (osError)
        *osError = error;
    m_fd = fd;
    m_bMayWait = fd >= 0 && mayWait;
    return fd >= 0;
}

std::int64_t CFile::Seek(std::int64_t offset, SeekPosition from)
{
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    const off_t position = m_fd >= 0 ? ::lseek(m_fd, static_cast<off_t>(offset), whence) : -1;
    // A closed file reports EBADF; a pipe, which cannot be positioned, reports the error of lseek.
    m_lastError = position < 0 ? (m_fd >= 0 ? errno : EBADF) : 0;
    return position;
}

unsigned CFile::Read(void* buffer, unsigned count, int wakeEvent)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return 0;
    }
    auto* bytes = static_cast<char*>(buffer);
    unsigned done = 0;
    m_lastError = 0;
    // Short reads are continued: if a pipe delivers 40 of 100 bytes, the next pass asks for the
    // other 60 behind them.
    while (done < count) {
        const ssize_t n = ::read(m_fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<unsigned>(n);
        } else if (n == 0) {
            break;
        } else if (errno == EAGAIN && m_bMayWait) {
            // Reached only when no data is ready. poll ignores a negative descriptor, so the
            // default wakeEvent of -1 waits for data alone, without a time limit.
            pollfd waits[2] = {{m_fd, POLLIN, 0}, {wakeEvent, POLLIN, 0}};
            if (::poll(waits, 2, -1) < 0 && errno != EINTR) {
                m_lastError = errno;
                break;
            }
            // Tested before reading again, so the wake event wins when data arrived at the same
            // moment.
            if (waits[1].revents != 0) {
                m_lastError = ECANCELED;
                break;
            }
        } else if (errno != EINTR) {
            m_lastError = errno;
            break;
        }
    }
    return done;
}

bool CFile::Write(const void* buffer, unsigned count)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    unsigned done = 0;
    m_lastError = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<unsigned>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            m_lastError = n < 0 ? errno : EIO;
            return false;
        }
    }
    return true;
}

bool CFile::SetLength(std::uint64_t length)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0 || ::lseek(m_fd, 0, SEEK_END) < 0) {
        m_lastError = errno;
        return false;
    }
    m_lastError = 0;
    return true;
}

// May be called repeatedly; m_lastError keeps its value.
void CFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd); // closing drops the lock
        m_fd = -1;
    }
}

bool CFile::GetStatus(const QString& path, CFileStatus& status)
{
    const QByteArray name = file_names::ToBytes(path);
    struct stat info {};
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0)
        return false;
    status.m_size = static_cast<std::uint64_t>(info.st_size);
    status.m_mtime = QDateTime::fromSecsSinceEpoch(info.st_mtime);
    status.m_bDirectory = S_ISDIR(info.st_mode);
    return true;
}
