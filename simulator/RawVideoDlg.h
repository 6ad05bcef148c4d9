// CRawVideoDlg: the Raw Video File dialog, where the camera simulator's settings are chosen.
#pragma once

#include <QString>

#include "platform/framework/ComboBox.h"
#include "platform/framework/Dialog.h"
#include "simulator/RawVideoSettings.h"

class QWidget;

class CRawVideoDlg : public CDialog {
public:
    // The dialog on template 132 in the user's language; every field 0 or empty until opened.
    explicit CRawVideoDlg(QWidget* parent = nullptr);

    // The settings after DoModal returned IDOK: for an SDP or YUV4MPEG2 file, its stream's.
    RawVideoSettings Settings() const;

    // True when the name starts with "udp:" in any mix of case.
    bool IsUdpName() const;
    // True when the name starts with "rtp:" in any mix of case.
    bool IsRtpName() const;
    // Sets the port from a UDP or RTP name: the decimal number after the prefix (blanks skipped, a
    // sign allowed, up to the first other character); 0 when there is none, when it does not
    // fit 32 bits, or for a file name.
    void UpdatePort();

    // Opening: the profile's values (or their defaults), no preset, then the controls filled.
    bool OnInitDialog() override;
    void OnBrowse();
    void OnResolutionChange();
    void OnFileNameChange();
    // Checks the port or the file, then closes with IDOK and stores the values in the profile.
    void OnOkButton();

    // The fields, in exchange order; the settings are read from them.
    int m_nFourCCIndex = 0;
    int m_nFps = 0;
    int m_nHead = 0;
    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nPresetIndex = 0;
    int m_nPort = 0;
    QString m_strSizeText;
    QString m_strFileName;
    QString m_strFourCC;
    CComboBox m_cbFourCC;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Sets the port and works out the size text from the name.
    void ExamineName();
    // A browsed YUV4MPEG2 file gives the layout, size and rate (rounded into 1..30) its header says.
    void FillFromY4mHeader();

    RawVideoSettings m_describedStream; // what OK read of a self-describing source
};
