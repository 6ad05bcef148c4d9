// The options Vidmo answers on the terminal, before any window or message box.
#pragma once

#include <QStringList>
#include <optional>

namespace startup_options {
// --help and --version: prints the answer on stdout and gives the exit status; nothing when
// neither was asked for. Needs no application object, so it comes before the display is sought.
std::optional<int> AnswerInformationRequest(int& argc, char** argv);

// Once the toolkit has taken its own options (-platform, -style, ...) from the arguments: an
// option Vidmo does not know is printed on stderr with a pointer to --help, and gives the exit
// status 2; nothing when every option is known.
std::optional<int> RejectUnknownOptions(const QStringList& arguments);
} // namespace startup_options
