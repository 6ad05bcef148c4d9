// Fuzzes the exchange of the Raw Video File dialog's numeric fields: texts typed into the four
// edits, read back with their range checks, against a reference decimal reading.
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <array>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "platform/framework/MessageBox.h"
#include "simulator/RawVideoDlg.h"
#include "simulator/RawVideoDlgTemplate.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// Blanks around an optional sign and decimal digits; nothing when it is not that or does not fit.
std::optional<int> Decimal(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('+')) && t.size() > 1 && t[1] != QLatin1Char('-') && t[1] != QLatin1Char('+'))
        t.remove(0, 1);
    for (const QChar c : t)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    const std::string s = t.toStdString();
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

struct Field {
    int id;
    int CRawVideoDlg::*member;
    int low;
    int high;
};
// In the order the dialog exchanges them.
constexpr std::array<Field, 4> kFields{{{IDC_FPS, &CRawVideoDlg::m_nFps, 1, 30},
                                        {IDC_HEAD, &CRawVideoDlg::m_nHead, 0, 10000},
                                        {IDC_HEIGHT, &CRawVideoDlg::m_nHeight, 1, 1920},
                                        {IDC_WIDTH, &CRawVideoDlg::m_nWidth, 1, 1080}}};

class FieldsDialog : public CRawVideoDlg {
public:
    std::array<QString, 4> texts;

protected:
    bool OnInitDialog() override
    {
        const bool result = CRawVideoDlg::OnInitDialog();
        QTimer::singleShot(0, Window(), [this] { Exchange(); });
        return result;
    }

private:
    void Exchange()
    {
        for (std::size_t i = 0; i < kFields.size(); ++i)
            qobject_cast<QLineEdit*>(GetDlgItem(kFields[i].id))->setText(texts[i]);
        std::array<int, 4> before{};
        for (std::size_t i = 0; i < kFields.size(); ++i)
            before[i] = this->*kFields[i].member;
        const bool read = UpdateData(true);
        // Fields up to the first bad one take their numbers; that one and the rest keep theirs.
        bool failed = false;
        for (std::size_t i = 0; i < kFields.size(); ++i) {
            const int now = this->*kFields[i].member;
            const std::optional<int> typed = Decimal(texts[i]);
            if (failed) {
                if (now != before[i])
                    std::abort();
                continue;
            }
            if (!typed) {
                if (now != before[i])
                    std::abort();
                failed = true;
            } else {
                if (now != *typed)
                    std::abort();
                failed = *typed < kFields[i].low || *typed > kFields[i].high;
            }
        }
        if (read == failed)
            std::abort();
        EndDialog(IDCANCEL);
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FieldsDialog dialog;
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList parts = all.split(QLatin1Char('\n'));
    for (std::size_t i = 0; i < dialog.texts.size(); ++i)
        dialog.texts[i] = static_cast<qsizetype>(i) < parts.size() ? parts[static_cast<qsizetype>(i)] : QString();
    dialog.DoModal();
    return 0;
}
