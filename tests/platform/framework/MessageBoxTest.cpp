// Message boxes on screen: a text built from outside names shows as typed, never as markup, and
// showing it neither stalls the window nor takes memory, whatever the markup would load.
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include "platform/framework/Document.h"
#include "platform/framework/MessageBox.h"

namespace {
long ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// A FIFO whose writer stays idle for a second and then goes: a reader waits that second and then
// meets the end. After it, whoever opens the FIFO again is let through to the end at once.
class IdleFifo {
public:
    explicit IdleFifo(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        // Read and write, so that opening never blocks and readers see a writer.
        m_fd = mkfifo(name.constData(), 0600) == 0 ? open(name.constData(), O_RDWR | O_CLOEXEC) : -1;
        m_writer = std::thread([this, name] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            close(m_fd);
            while (!m_stop) {
                // Succeeds only while a reader waits in its open, which then reads the end.
                const int fd = open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~IdleFifo()
    {
        m_stop = true;
        m_writer.join();
    }
    bool Ready() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

// What the user met while one box was up: the box's text as a screen reader reads it, the
// longest the window went without answering a 20 ms timer, and the memory it took.
struct Shown {
    QString readText;
    qint64 longestStallMs = 0;
    long residentGrowth = 0;
};

// Opens the document path, which does not exist, so that "Cannot open the document" shows in a
// real box; the box is read and closed once it is up.
Shown OpenMissingDocument(const QString& path)
{
    Shown shown;
    const long residentBefore = ResidentBytes();
    long residentPeak = residentBefore;
    QElapsedTimer sinceTick;
    sinceTick.start();
    QTimer probe;
    probe.setInterval(20);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        shown.longestStallMs = std::max(shown.longestStallMs, sinceTick.restart());
        residentPeak = std::max(residentPeak, ResidentBytes());
    });
    probe.start();
    QTimer closer;
    closer.setInterval(300);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            const QString name = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            if (name.startsWith(QStringLiteral("Cannot open")))
                shown.readText = name;
        }
        box->done(QMessageBox::Ok);
    });
    closer.start();

    CDocument document;
    EXPECT_FALSE(document.OnOpenDocument(path));
    // The stall that ends with the box is measured too.
    QCoreApplication::processEvents();
    shown.longestStallMs = std::max(shown.longestStallMs, sinceTick.elapsed());
    shown.residentGrowth = std::max(residentPeak, ResidentBytes()) - residentBefore;
    return shown;
}

TEST(MessageBoxTest, NamesThatLookLikeMarkupShowAsTypedWithoutStallingOrGrowing)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("idle-fifo"));
    IdleFifo writer(fifo);
    ASSERT_TRUE(writer.Ready());
    const QString names[] = {
        QStringLiteral("<img src=\"%1\">").arg(fifo), // a picture that is a FIFO nobody writes to
        QStringLiteral("<img src=\"/dev/zero\">"),    // a picture without end
        QStringLiteral("<b>clip</b><br>.cam"),        // markup that would only look different
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const Shown shown = OpenMissingDocument(name);
        EXPECT_EQ(
            shown.readText.toStdString(),
            QStringLiteral("Cannot open the document \"%1\": No such file or directory.").arg(name).toStdString());
        EXPECT_LT(shown.longestStallMs, 200) << "the window stopped answering while the box showed";
        EXPECT_LT(shown.residentGrowth, 64L << 20) << "the box took " << (shown.residentGrowth >> 20) << " MB";
    }
}
} // namespace
