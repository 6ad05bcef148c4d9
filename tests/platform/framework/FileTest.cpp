// CFile: reading, seeking, the exclusive open, errors that must not crash, and 64-bit status.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/framework/File.h"
#include "tests/support/TestEnvironment.h"

namespace {
// Drives CFile against real files in a temporary folder that lives as long as one test. Read
// results are checked together with GetLastError, because a count of 0 means the end of the file
// or a failure, and only the error number tells them apart. Opening reports its error through a
// pointer instead.
class FileTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes) { return test_env::WriteFile(m_dir, name, bytes); }
    QTemporaryDir m_dir;
};

TEST_F(FileTest, ReadsSeeksAndReportsShortReadsAtTheEnd)
{
    const QString path = Write("ten", "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // Only six of the ten bytes are left, so asking for eight gives six and is no error.
    EXPECT_EQ(file.Read(buffer, 8), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_EQ(file.GetLastError(), 0);
    EXPECT_EQ(file.Seek(3, CFile::begin), 3);
    EXPECT_EQ(file.Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "34");
}

TEST_F(FileTest, ASecondExclusiveOpenerIsRefusedUntilTheFirstCloses)
{
    const QString path = Write("locked", "x");
    CFile first;
    CFile second;
    // Without shareDenyNone the open is exclusive, even against another CFile in the same process.
    ASSERT_TRUE(first.Open(path, 0));
    int error = 0;
    EXPECT_FALSE(second.Open(path, 0, &error));
    EXPECT_EQ(error, EWOULDBLOCK);
    first.Close();
    EXPECT_TRUE(second.Open(path, 0, &error));
    // The variable still held EWOULDBLOCK, so a successful open has to reset it.
    EXPECT_EQ(error, 0);
}

TEST_F(FileTest, OpenFailuresGiveTheSystemErrorNumber)
{
    CFile file;
    int error = 0;
    EXPECT_FALSE(file.Open(m_dir.filePath("missing"), 0, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(file.Open(m_dir.path(), 0, &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, AReadErrorReturnsWhatCameAndKeepsTheError)
{
    // Reading a process's own memory at address 0 fails with an I/O error.
    CFile file;
    ASSERT_TRUE(file.Open(QStringLiteral("/proc/self/mem"), CFile::shareDenyNone));
    char buffer[16];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.GetLastError(), EIO);
    file.Close();
    // A closed file fails with an error number of its own, replacing the earlier EIO.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.GetLastError(), EBADF);
    EXPECT_EQ(file.Seek(0, CFile::begin), -1);
}

TEST_F(FileTest, StatusTellsWhetherAnEntryExistsAndItsWholeSize)
{
    const QString path = m_dir.filePath("big");
    const int fd = ::open(path.toLocal8Bit().constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 5'000'000'000LL), 0); // sparse: takes no space
    ::close(fd);
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(path, status));
    // The size needs more than 32 bits: cut to 32 it would read 705,032,704.
    EXPECT_EQ(status.m_size, 5'000'000'000ULL);
    EXPECT_FALSE(status.m_bDirectory);
    EXPECT_TRUE(CFile::GetStatus(m_dir.path(), status));
    // The same status object held false from the file before, so the flag has to be written on
    // each call.
    EXPECT_TRUE(status.m_bDirectory);
    EXPECT_FALSE(CFile::GetStatus(m_dir.filePath("missing"), status));
    EXPECT_FALSE(CFile::GetStatus(QString(), status));
}
} // namespace
