// CFileDialog: the open-file dialog, behind a seam through which tests pick the file.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "platform/base/ScopedOverride.h"

class QWidget;

inline constexpr unsigned OFN_HIDEREADONLY = 0x00000004;
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog {
public:
    // filter is written as pairs "Text|pattern|", for instance "All files (*.*)|*.*|".
    CFileDialog(bool openFileDialog, const QString& defaultExtension = QString(), const QString& fileName = QString(),
                unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const QString& filter = QString(),
                QWidget* parent = nullptr);

    // IDOK when the user picked a file, IDCANCEL otherwise. Runs on the user-interface thread.
    int DoModal();
    // The full path of the picked file.
    QString GetPathName() const { return m_pathName; }

    // The folder the dialog starts in; without one (or when it is gone), the last folder a file
    // dialog was answered in, kept in the profile.
    void SetInitialFolder(const QString& folder) { m_initialFolder = folder; }
    // The folder the dialog starts in, once DoModal runs (empty: the toolkit's own choice).
    QString StartFolder() const { return m_startFolder; }

    bool IsOpenDialog() const { return m_bOpenFileDialog; }
    unsigned Flags() const { return m_flags; }
    QString Filter() const { return m_filter; }
    QString DefaultExtension() const { return m_defaultExtension; }
    QString InitialFileName() const { return m_fileName; }
    // The filter in the form the toolkit's dialog takes: "Text (patterns);;...".
    QString NameFilters() const;

private:
    bool m_bOpenFileDialog;
    QString m_defaultExtension;
    QString m_fileName;
    unsigned m_flags;
    QString m_filter;
    QWidget* m_pParent;
    QString m_initialFolder;
    QString m_startFolder;
    QString m_pathName;
};

namespace file_dialog {
// The profile's section and key of the last folder a file dialog was answered in.
inline constexpr const char* kSection = "FileDialog";
inline constexpr const char* kLastFolderKey = "LastFolder";

// Answers a file dialog: the path picked, or nothing for Cancel.
using Chooser = std::function<std::optional<QString>(const CFileDialog& dialog)>;

// Puts a value in the seam and returns the one it replaced.
Chooser SwapChooser(Chooser value);
// While the object lives, every file dialog asks chooser instead of showing a window.
using ScopedChooser = ScopedOverride<Chooser, &SwapChooser>;
} // namespace file_dialog
