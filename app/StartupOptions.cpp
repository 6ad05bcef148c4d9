// The command line's own options, parsed with the toolkit's parser.
#include "app/StartupOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace startup_options {
namespace {
struct VidmoOptions {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Shows these options and exits.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Shows Vidmo's version and exits.")};

    VidmoOptions()
    {
        parser.setApplicationDescription(
            QStringLiteral("Vidmo, a camera manager: views the machine's V4L2 capture devices and the camera "
                           "simulator.\nThe toolkit's own options (-platform, -style, ...) are taken too."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addPositionalArgument(QStringLiteral("document"),
                                     QStringLiteral("A Vidmo document (.cam) to open; without it, a new one."),
                                     QStringLiteral("[document]"));
    }
};

QStringList ArgumentList(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
} // namespace

std::optional<int> AnswerInformationRequest(int& argc, char** argv)
{
    VidmoOptions options;
    // Unknown options are left for later: the toolkit's own are not known before it starts.
    options.parser.parse(ArgumentList(argc, argv));
    if (options.parser.isSet(options.help)) {
        // The usage line names the program as it was called, which the parser takes from the
        // application object; a core one needs no display.
        const QCoreApplication named(argc, argv);
        std::fputs(qPrintable(options.parser.helpText()), stdout);
        return 0;
    }
    if (options.parser.isSet(options.version)) {
        std::printf("Vidmo %s\n", VIDMO_VERSION);
        return 0;
    }
    return std::nullopt;
}

std::optional<int> RejectUnknownOptions(const QStringList& arguments)
{
    VidmoOptions options;
    if (options.parser.parse(arguments))
        return std::nullopt;
    const QString program = arguments.isEmpty() ? QStringLiteral("vidmo") : arguments.constFirst();
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", qPrintable(program),
                 qPrintable(options.parser.errorText()), qPrintable(program));
    return 2;
}
} // namespace startup_options
