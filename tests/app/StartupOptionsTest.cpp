// The program's terminal options: --help and --version answer without a display and before any
// window; an unknown option is refused while the toolkit's own are let through.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
// Starts the built vidmo program as a child process and checks what it prints and returns for its
// terminal options. The tests hand arguments to RunVidmo, which strips the display variables,
// waits for the exit and packs the exit code and both output streams into an Outcome. An exitCode
// of -1 stands for a run that timed out or did not end normally, so it cannot pass for the 0 or 2
// expected here. VIDMO_BINARY_DIR must name the build directory, or the program is not found.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs this build's vidmo with no display in its environment (and the platform given, if any).
Outcome RunVidmo(const QStringList& arguments, const QString& platform = {})
{
    const QString program = QDir(qEnvironmentVariable("VIDMO_BINARY_DIR")).filePath(QStringLiteral("app/vidmo"));
    EXPECT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a value inherited from the test run, such as offscreen, would let
    // the toolkit start and hide an early need for a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!platform.isEmpty())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Outcome outcome;
    // A program that could not be started also ends up here. After the kill, the second wait lets
    // the child end before the QProcess is destroyed.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "vidmo " << arguments.join(' ').toStdString() << " did not exit";
        return outcome;
    }
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

TEST(StartupOptions, HelpNamesTheOptionsAndTheDocumentWithoutADisplay)
{
    // The last case pairs an unknown option with -h: help wins, giving 0 instead of the 2 for a
    // refusal.
    const QStringList cases[] = {{"--help"}, {"-h"}, {"camera.cam", "--help"}, {"--bogus", "-h"}};
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome outcome = RunVidmo(arguments);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.out.startsWith(QStringLiteral("Usage: "))) << outcome.out.toStdString();
        EXPECT_TRUE(outcome.out.contains(QStringLiteral("vidmo [options] [document]"))) << outcome.out.toStdString();
        for (const char* word : {"--help", "--version", "document", ".cam"})
            EXPECT_TRUE(outcome.out.contains(QString::fromLatin1(word))) << word;
        EXPECT_EQ(outcome.err, QString()) << "no display error, no window";
    }
}

TEST(StartupOptions, VersionPrintsTheProjectVersion)
{
    for (const char* option : {"--version", "-v"}) {
        const Outcome outcome = RunVidmo({QString::fromLatin1(option)});
        EXPECT_EQ(outcome.exitCode, 0) << option;
        // The literals are joined at compile time, so the whole output is compared, newline
        // included.
        EXPECT_EQ(outcome.out, QStringLiteral("Vidmo " VIDMO_VERSION "\n")) << option;
        EXPECT_EQ(outcome.err, QString()) << option;
    }
}

TEST(StartupOptions, AnUnknownOptionIsRefusedButTheToolkitsOwnAreTaken)
{
    // With offscreen the toolkit can start and take "-style fusion" for itself, leaving --bogus as
    // the option to refuse.
    const Outcome outcome = RunVidmo({"-style", "fusion", "--bogus", "camera.cam"}, QStringLiteral("offscreen"));
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("Unknown option 'bogus'"))) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("--help"))) << outcome.err.toStdString();
    EXPECT_FALSE(outcome.err.contains(QStringLiteral("style"))) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, QString());
}
} // namespace
