// The open-file dialog on QFileDialog, or the chooser a test installed.
#include "platform/framework/FileDialog.h"

#include "platform/framework/FileNames.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <utility>

#include "platform/base/ModalRun.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/ProfileStore.h"

namespace {
file_dialog::Chooser g_chooser;

bool IsFolder(const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }

QString LastFolder()
{
    return profile_store::GetString(QLatin1String(file_dialog::kSection), QLatin1String(file_dialog::kLastFolderKey),
                                    QString());
}
} // namespace

CFileDialog::CFileDialog(bool openFileDialog, const QString& defaultExtension, const QString& fileName, unsigned flags,
                         const QString& filter, QWidget* parent)
    : m_bOpenFileDialog(openFileDialog), m_defaultExtension(defaultExtension), m_fileName(fileName), m_flags(flags),
      m_filter(filter), m_pParent(parent)
{
}

QString CFileDialog::NameFilters() const
{
    const QStringList parts = m_filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    // Takes the parts in pairs; a last text without a pattern is dropped. "Text|*.txt;*.log|"
    // becomes "Text (*.txt *.log)", as Qt separates patterns by blanks.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // The text usually shows the patterns already; the toolkit reads them from the brackets.
        if (!text.contains(QLatin1Char('(')))
            text += QStringLiteral(" (") + patterns + QLatin1Char(')');
        filters << text;
    }
    return filters.join(QStringLiteral(";;"));
}

int CFileDialog::DoModal()
{
    m_startFolder.clear();
    if (IsFolder(m_initialFolder))
        m_startFolder = QFileInfo(m_initialFolder).absoluteFilePath();
    else if (const QString last = LastFolder(); IsFolder(last))
        m_startFolder = last;
    std::optional<QString> picked;
    if (g_chooser) {
        picked = g_chooser(*this);
    } else {
        QFileDialog dialog(m_pParent ? m_pParent : QApplication::activeWindow());
        dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(m_bOpenFileDialog && (m_flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                              : QFileDialog::AnyFile);
        if (!m_filter.isEmpty())
            dialog.setNameFilter(NameFilters());
        const QString suffix = QString(m_defaultExtension).remove(QLatin1Char('*')).remove(QLatin1Char('.'));
        if (!suffix.isEmpty())
            dialog.setDefaultSuffix(suffix);
        if (!m_startFolder.isEmpty())
            dialog.setDirectory(m_startFolder);
        // A name with a folder of its own opens there; a bare name is proposed in the start folder.
        if (!m_fileName.isEmpty())
            dialog.selectFile(m_fileName);
        // Whoever must close the main window ends this run first, as Cancel would.
        const ModalRun run([&dialog] { dialog.reject(); });
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            picked = dialog.selectedFiles().constFirst();
    }
    if (!picked || picked->isEmpty())
        return IDCANCEL;
    // The toolkit decodes the names it lists, losing the bytes that are not UTF-8: the file's
    // own name is found again on disk.
    m_pathName = file_names::Recover(QFileInfo(*picked).absoluteFilePath());
    profile_store::WriteString(QLatin1String(file_dialog::kSection), QLatin1String(file_dialog::kLastFolderKey),
                               QFileInfo(m_pathName).absolutePath());
    return IDOK;
}

namespace file_dialog {
// Returning the old chooser lets ScopedChooser put it back; an empty value brings the real window
// back.
Chooser SwapChooser(Chooser value) { return std::exchange(g_chooser, std::move(value)); }
} // namespace file_dialog
