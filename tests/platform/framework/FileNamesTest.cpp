// File names that are bytes: kept exactly from the system to the profile and back to open().
#include "platform/framework/FileNames.h"
#include "platform/framework/Document.h"
#include "platform/framework/File.h"
#include "platform/framework/ProfileStore.h"
#include "platform/framework/RecentFileList.h"
#include "platform/framework/WinApp.h"

#include <QTemporaryDir>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {
// Takes file names as raw bytes through the framework's string form and back, first in memory over
// a list of names, then on disk. FromBytes has to keep enough for ToBytes to return the same
// bytes, while ForDisplay gives up exactness for valid text. The disk fixture creates its file
// with system calls, so the name on disk does not depend on the conversions under test. Its tests
// then reach that file through CFile, Recover, CDocument and the profile.
class ByteNames : public testing::TestWithParam<const char*> {};

TEST_P(ByteNames, RoundTripExactlyAndShowNoEscapes)
{
    const QByteArray bytes(GetParam());
    const QString name = file_names::FromBytes(bytes);
    EXPECT_EQ(file_names::ToBytes(name), bytes);
    const QString shown = file_names::ForDisplay(name);
    EXPECT_FALSE(file_names::HasRawBytes(shown));
    // What is shown is valid text: it encodes and decodes unchanged.
    EXPECT_EQ(QString::fromUtf8(shown.toUtf8()), shown);
    // Raw bytes are expected exactly where Qt's own round trip changes the name: a lone "\xc3"
    // decodes to U+FFFD and encodes again as three bytes, so it has them, and "plain.cam" does
    // not.
    EXPECT_EQ(file_names::HasRawBytes(name), QString::fromUtf8(bytes).toUtf8() != bytes);
}

// Valid names of one to four bytes a character stand beside broken ones, including sequences cut
// off at the end of the name.
INSTANTIATE_TEST_SUITE_P(Names, ByteNames,
                         testing::Values("plain.cam", "/tmp/视频 ☃.yuv", "bad\xff\xfe.cam", "\xc3", "\xe9t\xe9",
                                         "\xed\xb2\x80 encoded surrogate", "\xc0\xaf overlong",
                                         "\xf4\x90\x80\x80 past U+10FFFF", "\xf0\x9f\x8e\xa5 four bytes",
                                         "trailing \xe2\x82"));

TEST(ByteNames, ShownWithReplacementCharacters)
{
    // Each undecodable byte gets its own replacement character, so two bytes show as two.
    EXPECT_EQ(file_names::ForDisplay(file_names::FromBytes("bad\xff\xfe.cam")), QStringLiteral("bad\uFFFD\uFFFD.cam"));
    EXPECT_EQ(file_names::ForDisplay(file_names::FromBytes("视频")), QStringLiteral("视频"));
}

class ByteNamesOnDisk : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_bytes = m_dir.path().toUtf8() + "/bad\xff\xfe.cam";
        // O_EXCL makes an existing file an error, so the four bytes written below are the whole
        // content.
        const int fd = ::open(m_bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "1234", 4), 4);
        ::close(fd);
    }
    // The toolkit cannot remove what it cannot name: the folder is emptied by its bytes.
    void TearDown() override
    {
        // Entries returns a finished list with the folder already closed, so unlinking does not
        // disturb a running readdir.
        for (const QByteArray& entry : Entries())
            ::unlink((m_dir.path().toUtf8() + '/' + entry).constData());
    }
    std::vector<QByteArray> Entries() const
    {
        std::vector<QByteArray> names;
        // A folder that cannot be opened gives an empty list, not an error.
        if (DIR* dir = ::opendir(m_dir.path().toUtf8().constData())) {
            while (const dirent* entry = ::readdir(dir)) {
                // Without this the count of entries would be two too high.
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            }
            ::closedir(dir);
        }
        return names;
    }
    // Destroyed after TearDown, when the folder is empty and can be removed.
    QTemporaryDir m_dir;
    QByteArray m_bytes;
};

TEST_F(ByteNamesOnDisk, OpenAndStatReachTheFile)
{
    const QString name = file_names::FromBytes(m_bytes);
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus(name, status));
    EXPECT_EQ(status.m_size, 4u);
    CFile file;
    EXPECT_TRUE(file.Open(name, CFile::modeRead | CFile::shareDenyNone));
    // The name as the toolkit decodes it names no file.
    EXPECT_FALSE(CFile::GetStatus(QString::fromUtf8(m_bytes), status));
}

TEST_F(ByteNamesOnDisk, ADialogsDecodedNameIsFoundAgainOnDisk)
{
    // Both bad bytes have become U+FFFD here, so the string alone no longer tells which bytes they
    // were; Recover needs the folder's entries for that.
    const QString decoded = QString::fromUtf8(m_bytes);
    EXPECT_EQ(file_names::ToBytes(file_names::Recover(decoded)), m_bytes);
    // Names that exist as they are, or match nothing, stay as they are.
    const QString plain = m_dir.filePath(QStringLiteral("none\uFFFD.cam"));
    // The replacement character alone is no reason to change a name: no entry matches, so the
    // input comes back.
    EXPECT_EQ(file_names::Recover(plain), plain);
    EXPECT_EQ(file_names::Recover(m_dir.path()), m_dir.path());
}

TEST_F(ByteNamesOnDisk, SavingWritesTheFileOfThatNameAndLeavesNothingBeside)
{
    // The first name in the loop already exists with four bytes and this one does not, so both
    // replacing and creating are covered.
    const QByteArray other = m_dir.path().toUtf8() + "/new\xe9.cam";
    CDocument document;
    for (const QByteArray& bytes : {m_bytes, other}) {
        ASSERT_TRUE(document.OnSaveDocument(file_names::FromBytes(bytes)));
        CFileStatus status;
        ASSERT_TRUE(CFile::GetStatus(file_names::FromBytes(bytes), status));
        // For the existing file, 0 instead of 4 also shows that the old content is gone.
        EXPECT_EQ(status.m_size, 0u); // the document has no content of its own
    }
    // One entry for each name saved: no temporary file and no second file under a decoded name.
    EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(ByteNamesOnDisk, ProfileAndRecentFilesKeepTheBytes)
{
    const QString name = file_names::FromBytes(m_bytes);
    {
        // This application object is gone before the next one is made, so what the later one finds
        // has to come from the stored profile.
        CWinApp app(QStringLiteral("ByteNamesTest"));
        app.SetRegistryKey(QStringLiteral("Quarnel"));
        app.LoadStdProfileSettings(4);
        app.AddToRecentFileList(name);
        ASSERT_TRUE(app.WriteProfileString(QStringLiteral("RawVideoDlg"), QStringLiteral("Name"), name));
        // The menu text carries the position as a mnemonic and shows replacement characters, while
        // the entry itself keeps the bytes.
        EXPECT_EQ(app.GetRecentFileList()->GetDisplayName(0),
                  QStringLiteral("&1 ") + m_dir.path() + QStringLiteral("/bad\uFFFD\uFFFD.cam"));
    }
    CWinApp later(QStringLiteral("ByteNamesTest"));
    later.SetRegistryKey(QStringLiteral("Quarnel"));
    later.LoadStdProfileSettings(4);
    ASSERT_EQ(later.GetRecentFileList()->GetCount(), 1);
    // Compared as bytes, because two different names can look the same once displayed.
    EXPECT_EQ(file_names::ToBytes((*later.GetRecentFileList())[0]), m_bytes);
    EXPECT_EQ(file_names::ToBytes(later.GetProfileString(QStringLiteral("RawVideoDlg"), QStringLiteral("Name"))),
              m_bytes);
}
} // namespace
