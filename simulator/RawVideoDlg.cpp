// The Raw Video File dialog: profile, UDP names, file sizes, common resolutions and the checks at OK.
#include "simulator/RawVideoDlg.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <array>
#include <limits>

#include "platform/framework/DataExchange.h"
#include "platform/framework/File.h"
#include "platform/framework/FileDialog.h"
#include "platform/framework/FileNames.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/ProfileStore.h"
#include "simulator/DescribedStream.h"
#include "simulator/RawVideoDlgTemplate.h"
#include "simulator/Y4mHeader.h"

namespace {
// Profile section under which OnInitDialog reads the values and OnOkButton stores them; both must
// use the same key names.
const QString kSection = QStringLiteral("RawVideoDlg");
const QString kUdpPrefix = QStringLiteral("udp:");
// Same texts in the same order as the IDC_FOURCC list in the template. The index is what the
// profile stores, and FillFromY4mHeader relies on 1 being IYUV and 2 being Y800, so an item can't
// be moved in one place only.
const std::array<QString, 4> kFourCCItems = {QStringLiteral("YV12"), QStringLiteral("IYUV(I420)"),
                                             QStringLiteral("Y800(Y8/GREY)"), QStringLiteral("YUY2")};

// Sizes are in pixels and fps is in whole frames per second, ready to be copied into the dialog's
// fields.
struct Preset {
    int width;
    int height;
    int fps;
};
// Entry i belongs to item i of the IDC_RESOLUTION list in the template, so the two orders must
// match: index 3 is "CIF/SIF(PAL)" and gives 352 x 288 at 25.
constexpr std::array<Preset, 9> kPresets = {{{176, 144, 15},
                                             {320, 240, 15},
                                             {352, 240, 30},
                                             {352, 288, 25},
                                             {640, 480, 30},
                                             {704, 480, 30},
                                             {704, 576, 25},
                                             {720, 480, 30},
                                             {720, 576, 25}}};

// Both language and territory must match for 2052; Chinese set for another territory gets 1033
// like any other locale.
int UserLanguage()
{
    const QLocale locale;
    return locale.language() == QLocale::Chinese && locale.territory() == QLocale::China ? 2052 : 1033;
}

// The leading decimal integer of text, as C's atoi reads it; nothing when no digit follows
// or when the number does not fit 32 bits.
bool LeadingInteger(const QString& text, int& value)
{
    int pos = 0;
    // Skips the blank and the control characters from tab to carriage return, the set C's isspace
    // accepts in the default locale.
    while (pos < text.size() &&
           (text[pos] == QLatin1Char(' ') || (text[pos] >= QLatin1Char('\t') && text[pos] <= QLatin1Char('\r'))))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    long long result = 0;
    int digits = 0;
    for (; pos < text.size() && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9'); ++pos, ++digits) {
        result = result * 10 + (text[pos].unicode() - '0');
        // Tested after each digit, so result is at most 2^31 before the next multiplication and
        // the long long can't overflow, however many digits follow. The extra 1 lets -2147483648
        // through; the range test after the loop then refuses +2147483648.
        if (result > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (digits == 0)
        return false;
    result = negative ? -result : result;
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return false;
    // value is written only on success; a caller's variable keeps what it held when false is
    // returned.
    value = static_cast<int>(result);
    return true;
}
} // namespace

// Ties each control's notification to its handler. The handlers share the public fields: each
// calls UpdateData(true) to read the controls first, and those that change a field call
// UpdateData(false) to show it.
CRawVideoDlg::CRawVideoDlg(QWidget* parent) : CDialog(RawVideoDlgTemplate(UserLanguage()), parent)
{
    OnNotify(IDC_BROWSE, BN_CLICKED, [this] { OnBrowse(); });
    OnNotify(IDC_RESOLUTION, CBN_SELCHANGE, [this] { OnResolutionChange(); });
    OnNotify(IDC_FILENAME, EN_CHANGE, [this] { OnFileNameChange(); });
    OnNotify(IDOK, BN_CLICKED, [this] { OnOkButton(); });
}

RawVideoSettings CRawVideoDlg::Settings() const
{
    // Stays Raw until OnOkButton has read a self-describing source. From then on the stream's own
    // settings replace the fields as a whole.
    if (m_describedStream.source != FrameSource::Raw)
        return m_describedStream;
    RawVideoSettings settings;
    settings.fps = m_nFps;
    settings.head = m_nHead;
    settings.height = m_nHeight;
    settings.width = m_nWidth;
    settings.port = m_nPort;
    settings.fileName = m_strFileName;
    settings.fourCC = m_strFourCC;
    return settings;
}

// Runs in both directions: from the controls into the fields when m_bSaveAndValidate is set, from
// the fields into the controls otherwise. Each range check follows the exchange of its own field,
// since it tests the value just moved.
void CRawVideoDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBIndex(pDX, IDC_FOURCC, m_nFourCCIndex);
    DDX_Text(pDX, IDC_FPS, m_nFps);
    DDV_MinMaxInt(pDX, m_nFps, 1, 30);
    DDX_Text(pDX, IDC_HEAD, m_nHead);
    DDV_MinMaxInt(pDX, m_nHead, 0, 10000);
    // A source that describes itself brings its own size, which a browsed file fills in.
    const bool described = IsSelfDescribingName(m_strFileName);
    DDX_Text(pDX, IDC_HEIGHT, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, 1, described ? Y4mHeader::kMaxSize : 1920);
    DDX_CBIndex(pDX, IDC_RESOLUTION, m_nPresetIndex);
    DDX_Text(pDX, IDC_FILESIZE, m_strSizeText);
    DDX_Text(pDX, IDC_WIDTH, m_nWidth);
    DDV_MinMaxInt(pDX, m_nWidth, 1, described ? Y4mHeader::kMaxSize : 1080);
    DDX_Control(pDX, IDC_FOURCC, m_cbFourCC);
    // The box shows the name for reading; while its text is the one shown, the name keeps the
    // bytes that are not UTF-8, which the box cannot show.
    QString shownName = file_names::ForDisplay(m_strFileName);
    DDX_Text(pDX, IDC_FILENAME, shownName);
    if (pDX->m_bSaveAndValidate && shownName != file_names::ForDisplay(m_strFileName))
        m_strFileName = shownName;
}

bool CRawVideoDlg::IsUdpName() const
{
    return m_strFileName.size() >= 4 && m_strFileName.left(4).toLower() == kUdpPrefix;
}

bool CRawVideoDlg::IsRtpName() const { return KindOfSourceName(m_strFileName) == SourceName::Rtp; }

void CRawVideoDlg::UpdatePort()
{
    int port = 0;
    // Both prefixes are four characters long, so mid(4) starts at the number: "udp:5000" gives
    // 5000 and "udp:" alone gives 0. The range is not checked here; OnOkButton refuses anything
    // outside 1-65535.
    if ((IsUdpName() || IsRtpName()) && m_strFileName.size() > 4 && LeadingInteger(m_strFileName.mid(4), port))
        m_nPort = port;
    else
        m_nPort = 0;
}

bool CRawVideoDlg::OnInitDialog()
{
    // The fields must be set before CDialog::OnInitDialog runs, because that call fills the
    // controls from them.
    m_nFourCCIndex = profile_store::GetInt(kSection, QStringLiteral("FourCC"), 0);
    m_nFps = profile_store::GetInt(kSection, QStringLiteral("Fps"), 15);
    m_nHead = profile_store::GetInt(kSection, QStringLiteral("Head"), 0);
    m_nHeight = profile_store::GetInt(kSection, QStringLiteral("Height"), 240);
    m_nWidth = profile_store::GetInt(kSection, QStringLiteral("Width"), 320);
    m_strFileName = profile_store::GetString(kSection, QStringLiteral("Name"), QStringLiteral("(Not Selected yet)"));
    m_strSizeText = profile_store::GetString(kSection, QStringLiteral("Size"), QStringLiteral("(Unknown)"));
    // -1 selects no item. The preset choice isn't kept in the profile, only the size and rate it
    // produced.
    m_nPresetIndex = -1;
    return CDialog::OnInitDialog();
}

// Changes only m_nPort and m_strSizeText; the caller must call UpdateData(false) to show the
// result. Stream names are handled first, so the file system is asked only about file names.
void CRawVideoDlg::ExamineName()
{
    UpdatePort();
    if (IsUdpName()) {
        m_strSizeText = QStringLiteral("Get data from UDP stream, port:%1").arg(m_nPort);
        return;
    }
    if (IsRtpName()) {
        m_strSizeText = QStringLiteral("Get data from RTP stream, port:%1").arg(m_nPort);
        return;
    }
    CFileStatus status;
    m_strSizeText = CFile::GetStatus(m_strFileName, status) ? QStringLiteral("%1 bytes").arg(status.m_size)
                                                            : QStringLiteral("(Unknown)");
}

void CRawVideoDlg::OnFileNameChange()
{
    UpdateData(true); // a failing field has been reported; go on with the fields as read
    ExamineName();
    UpdateData(false);
}

void CRawVideoDlg::OnBrowse()
{
    // Brings a name typed by hand into m_strFileName. The result is ignored, as a number out of
    // range elsewhere shouldn't stop the user from browsing.
    UpdateData(true);
    // The current file, when there is one, is where the dialog starts.
    const QFileInfo current(m_strFileName);
    const bool exists = current.isFile();
    CFileDialog dialog(true, QStringLiteral("*.*"), exists ? current.absoluteFilePath() : QString(),
                       OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                       QStringLiteral("All files (*.*)|*.*|YUV4MPEG2 video (*.y4m)|*.y4m|"
                                      "RTP session descriptions (*.sdp)|*.sdp|"),
                       Window());
    // A missing file still gives a starting folder when its path is absolute and the folder
    // exists. Names such as "udp:5000" are relative and leave the file dialog's default folder.
    if (exists || (current.isAbsolute() && current.dir().exists()))
        dialog.SetInitialFolder(current.absolutePath());
    if (dialog.DoModal() != IDOK)
        return;
    m_strFileName = dialog.GetPathName();
    FillFromY4mHeader();
    // The new name has to reach the edit box now: OnFileNameChange begins by reading the controls
    // back, and would otherwise replace the name just chosen with the old text.
    UpdateData(false);
    OnFileNameChange();
}

void CRawVideoDlg::FillFromY4mHeader()
{
    if (KindOfSourceName(m_strFileName) != SourceName::Y4m)
        return;
    std::string bytes;
    Y4mHeader header;
    // Reads no more than the longest header allowed, not the whole video. Parse returns a problem
    // text, empty on success; on failure the fields stay as they were.
    if (!ReadFileHead(m_strFileName, Y4mHeader::kMaxLength, bytes) || !header.Parse(bytes).empty())
        return; // OK names what is wrong with it
    // Indexes into the FourCC list: 2 is Y800, 1 is IYUV(I420).
    m_nFourCCIndex = header.layout == RawLayout::Y800 ? 2 : 1;
    m_nWidth = header.width;
    m_nHeight = header.height;
    // The bounds match the 1 to 30 check on the rate field in DoDataExchange, so the filled-in
    // rate passes it.
    m_nFps = header.RoundedRate(1, 30);
}

void CRawVideoDlg::OnResolutionChange()
{
    // Fetches the new selection along with whatever was typed in the other fields, so that
    // UpdateData(false) below doesn't undo those edits.
    UpdateData(true);
    // With nothing selected the index is -1 and size and rate stay unchanged.
    if (m_nPresetIndex >= 0 && m_nPresetIndex < static_cast<int>(kPresets.size())) {
        const Preset& preset = kPresets[static_cast<std::size_t>(m_nPresetIndex)];
        m_nHeight = preset.height;
        m_nWidth = preset.width;
        m_nFps = preset.fps;
    }
    UpdateData(false);
}

// Each failed check returns before CDialog::OnOK, which leaves the dialog open with its fields
// intact and the profile untouched.
void CRawVideoDlg::OnOkButton()
{
    if (!UpdateData(true))
        return;
    // Works the port out again from the name just read, so the check below doesn't depend on
    // ExamineName having run for it.
    UpdatePort();
    if (IsUdpName() || IsRtpName()) {
        // A name without a usable number has port 0 and is refused here too, as is "udp:70000".
        if (m_nPort < 1 || m_nPort > 65535) {
            AfxMessageBox(QStringLiteral("Port range need to be within 1-65535"), MB_OK);
            return;
        }
    } else {
        CFileStatus status;
        if (!CFile::GetStatus(m_strFileName, status)) {
            AfxMessageBox(QStringLiteral("Need to select a valid file"), MB_OK);
            return;
        }
    }
    // A stored index outside the list leaves nothing selected: take the first item, as an
    // empty profile would, so the source always gets one of the four layouts.
    if (m_nFourCCIndex < 0 || m_nFourCCIndex >= static_cast<int>(kFourCCItems.size())) {
        m_nFourCCIndex = 0;
        // Selects item 0 in the box as well, because the text below is taken from the box's
        // current selection.
        UpdateData(false);
    }
    if (m_cbFourCC.IsAttached())
        m_cbFourCC.GetLBText(m_cbFourCC.GetCurSel(), m_strFourCC);
    else
        m_strFourCC = kFourCCItems[static_cast<std::size_t>(m_nFourCCIndex)];
    // An RTP name, an SDP file or a YUV4MPEG2 file is checked, and read, before the dialog closes.
    m_describedStream = RawVideoSettings{};
    // With m_describedStream just reset to Raw, Settings() returns the current fields and not the
    // stream of an earlier OK.
    RawVideoSettings described = Settings();
    // Works on the local copy and returns a problem text, empty when all is well. A failure
    // therefore leaves m_describedStream reset.
    const QString problem = DescribeStream(described);
    if (!problem.isEmpty()) {
        AfxMessageBox(problem, MB_OK);
        return;
    }
    // A raw source needs no copy, since Settings() builds it from the fields on demand.
    if (described.source != FrameSource::Raw)
        m_describedStream = described;
    CDialog::OnOK();
    // Values go to the profile only once the dialog has really ended with IDOK.
    if (Result() != IDOK)
        return;
    // The port isn't stored, as it can be derived from the name again.
    profile_store::WriteInt(kSection, QStringLiteral("FourCC"), m_nFourCCIndex);
    profile_store::WriteInt(kSection, QStringLiteral("Fps"), m_nFps);
    profile_store::WriteInt(kSection, QStringLiteral("Head"), m_nHead);
    profile_store::WriteInt(kSection, QStringLiteral("Height"), m_nHeight);
    profile_store::WriteInt(kSection, QStringLiteral("Width"), m_nWidth);
    profile_store::WriteString(kSection, QStringLiteral("Name"), m_strFileName);
    profile_store::WriteString(kSection, QStringLiteral("Size"), m_strSizeText);
}
