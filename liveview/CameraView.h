// CCameraView: the camera pane, owner of the one playback session (graph, grabber, renderer).
#pragma once

#include <QString>
#include <memory>

#include "liveview/BaseVideoRenderer.h"
#include "liveview/GrabberCB.h"
#include "liveview/SessionOutputs.h"
#include "platform/framework/File.h"
#include "platform/framework/View.h"
#include "platform/media/com/ComPtr.h"
#include "platform/media/graph/GraphInterfaces.h"

struct CameraItem;
class CCmdUI;

class CCameraView : public CView {
public:
    // Reads the renderer choice from the profile.
    CCameraView();
    // Ends a running session (the item's active flag stays) and writes the renderer choice.
    ~CCameraView() override;

    // Starts item's session, stops it when it is the one shown, or switches to it. An item of
    // a kind that is no camera only stops what is shown. caption names the entry to assistive
    // tools while it is shown.
    void ViewCamera(CameraItem& item, const QString& caption = QString());
    // Ends the session when item is the one shown, as a second ViewCamera would. Whoever is
    // about to free a CameraItem calls this first: the view keeps a pointer to the item shown.
    void ForgetItem(const CameraItem* item);

    // The pane shows what the renderer draws, and a frame round it while it has the focus.
    void OnDraw(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    // The renderer menu at pos; asked for from the keyboard, at the pane's centre.
    void OnContextMenu(CWnd* pWnd, CPoint pos) override;

    void OnViewEvr();
    void OnViewVmr9();
    void OnViewVmr7();
    void OnUpdateViewEvr(CCmdUI* pCmdUI);
    void OnUpdateViewVmr9(CCmdUI* pCmdUI);
    void OnUpdateViewVmr7(CCmdUI* pCmdUI);
    // The statistics band, the snapshot, recording and sending, offered while a session plays.
    void OnViewStatistics();
    void OnSavePicture();
    void OnRecord();
    void OnSendVideo();
    void OnUpdateViewStatistics(CCmdUI* pCmdUI);
    void OnUpdateSavePicture(CCmdUI* pCmdUI);
    void OnUpdateRecord(CCmdUI* pCmdUI);
    void OnUpdateSendVideo(CCmdUI* pCmdUI);

    // The four characters of a FourCC code, lowest byte first, ending early at a zero byte.
    static QString FourCCText(DWORD code);

    const CameraItem* CurrentItem() const { return m_pCurrentItem; }
    int RendererType() const { return m_nRendererType; }
    bool HasRenderer() const { return static_cast<bool>(m_pRenderer); }
    bool HasGraph() const { return static_cast<bool>(m_pGraph); }
    // What assistive tools call the pane: idle, or the entry shown and that it plays.
    QString AccessibleName() const;
    // Where the picture goes: the client area less the band of the focus frame.
    RECT PictureArea() const;
    const CGrabberCB& Grabber() const { return m_grabberCB; }
    CGrabberCB& Grabber() { return m_grabberCB; }
    bool ShowsStatistics() const { return m_bShowStatistics; }
    SessionOutputs& Outputs() { return m_outputs; }

protected:
    QWidget* CreateViewWidget(QWidget* pParent) override;

private:
    void UpdateAccessibleName();
    HRESULT BuildGraph(CameraItem& item);
    HRESULT ProbeFormats(IPin* pin, const CameraItem& item);
    // The grabber's frame takes the size the stream was agreed at, when it differs from the
    // entry's: a device without a format of the entry's size streams at another, and the frame
    // is to hold that picture, not rows of it cut at the entry's width.
    void FitGrabberFrame();
    HRESULT CreateRenderer();
    void TearDown();
    // Ends the session shown: teardown, the item inactive, the pane repainted.
    void EndSession();
    void UpdateRendererItem(CCmdUI* pCmdUI, int type);
    // What the running session is, as the grabber agreed it with the source.
    SessionFacts ReadSessionFacts(const CameraItem& item) const;
    // Hands the running session to the outputs: its facts, the renderer's overlay, the source's totals.
    void BeginOutputs(const CameraItem& item);

    ComPtr<IMediaControl> m_pMediaControl;
    ComPtr<IMediaEventEx> m_pMediaEvent;
    ComPtr<IGraphBuilder> m_pGraph;
    ComPtr<IPin> m_pCapturePin;
    std::unique_ptr<BaseVideoRenderer> m_pRenderer;
    ComPtr<IBaseFilter> m_pGrabberFilter;
    ComPtr<ISampleGrabber> m_pGrabber;
    CGrabberCB m_grabberCB;
    CFile m_file;
    CameraItem* m_pCurrentItem = nullptr;
    QString m_strCaption;
    int m_nRendererType = 0;
    bool m_bShowStatistics = false;
    SessionOutputs m_outputs{m_grabberCB, m_file};
};
