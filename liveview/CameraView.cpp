// CCameraView: the camera pane, owner of the one playback session (graph, grabber, renderer).
#include "liveview/CameraView.h"

#include "app/resources/ids/Resource.h"
#include "catalogue/record/CameraItem.h"
#include "liveview/EVR.h"
#include "liveview/WindowlessVmrStrategy.h"
#include "platform/base/DebugOutput.h"
#include "platform/framework/CmdUI.h"
#include "platform/framework/FileDialog.h"
#include "platform/framework/Menu.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/Resources.h"
#include "platform/framework/WinApp.h"
#include "platform/media/com/ClassRegistry.h"
#include "platform/media/filters/SampleGrabberInterfaces.h"

#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace {
// The constructor reads both values under these names and the destructor writes them back, so
// renaming a key or the section drops the user's stored choice.
const QString kSection = QStringLiteral("CameraView");
const QString kRendererKey = QStringLiteral("RendererType");
const QString kStatisticsKey = QStringLiteral("Statistics");

// These numbers are what the profile stores under RendererType, so renumbering them would change
// the meaning of a saved choice. 0 is also the default when nothing is stored, which makes EVR the
// first renderer used.
constexpr int kEvr = 0;
constexpr int kVmr9 = 1;
constexpr int kVmr7 = 2;
// Sample Grabber callback mode: the sample's bytes (BufferCB).
constexpr LONG kBufferCallback = 1;
// The band around the picture where the pane shows that it has the keyboard focus.
constexpr int kFocusBand = 3;
// Must stay below kFocusBand: a line of 2 in a band of 3 leaves one unit free between the focus
// frame and the picture.
constexpr int kFocusLine = 2;

// The two kinds that have a video source. The six roots fail this test, so ViewCamera builds
// nothing for them.
bool IsCamera(const CameraItem& item)
{
    return item.kind == static_cast<std::int32_t>(CameraKind::CaptureDevice) ||
           item.kind == static_cast<std::int32_t>(CameraKind::CameraSimulator);
}
} // namespace

// Restores the renderer choice and the statistics switch, then ties the menu commands to their
// handlers. The renderer number is kept as read; one outside 0 to 2 makes CreateRenderer produce
// no strategy.
CCameraView::CCameraView()
{
    if (CWinApp* app = AfxGetApp()) {
        m_nRendererType = app->GetProfileInt(kSection, kRendererKey, 0);
        m_bShowStatistics = app->GetProfileInt(kSection, kStatisticsKey, 0) != 0;
    }
    MapCommand(ID_VIEW_EVR, [this] { OnViewEvr(); });
    MapCommand(ID_VIEW_VMR9, [this] { OnViewVmr9(); });
    MapCommand(ID_VIEW_VMR7, [this] { OnViewVmr7(); });
    MapUpdateCommandUI(ID_VIEW_EVR, [this](CCmdUI* pCmdUI) { OnUpdateViewEvr(pCmdUI); });
    MapUpdateCommandUI(ID_VIEW_VMR9, [this](CCmdUI* pCmdUI) { OnUpdateViewVmr9(pCmdUI); });
    MapUpdateCommandUI(ID_VIEW_VMR7, [this](CCmdUI* pCmdUI) { OnUpdateViewVmr7(pCmdUI); });
    MapCommand(ID_VIEW_STATISTICS, [this] { OnViewStatistics(); });
    MapCommand(ID_SAVE_PICTURE, [this] { OnSavePicture(); });
    MapCommand(ID_RECORD, [this] { OnRecord(); });
    MapCommand(ID_SEND_VIDEO, [this] { OnSendVideo(); });
    MapUpdateCommandUI(ID_VIEW_STATISTICS, [this](CCmdUI* pCmdUI) { OnUpdateViewStatistics(pCmdUI); });
    MapUpdateCommandUI(ID_SAVE_PICTURE, [this](CCmdUI* pCmdUI) { OnUpdateSavePicture(pCmdUI); });
    MapUpdateCommandUI(ID_RECORD, [this](CCmdUI* pCmdUI) { OnUpdateRecord(pCmdUI); });
    MapUpdateCommandUI(ID_SEND_VIDEO, [this](CCmdUI* pCmdUI) { OnUpdateSendVideo(pCmdUI); });
}

// Calls TearDown and not EndSession, because EndSession writes to the item's active field. The two
// settings are saved here and nowhere else, so a change made in the menu reaches the profile when
// the view is destroyed.
CCameraView::~CCameraView()
{
    // The item may be gone already when the window closes: it is not touched here.
    if (m_pCurrentItem)
        TearDown();
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(kSection, kRendererKey, m_nRendererType);
        app->WriteProfileInt(kSection, kStatisticsKey, m_bShowStatistics ? 1 : 0);
    }
    // Comes after TearDown, since the graph's streaming thread may use this buffer until the graph
    // has been stopped.
    m_grabberCB.FreeFrame();
}

// Works as a toggle. With A showing, a call for A ends the session, and a call for B ends A and
// then builds B. After a failed build no entry is current. The view keeps only the item's address,
// so ForgetItem must be called before the record is freed.
void CCameraView::ViewCamera(CameraItem& item, const QString& caption)
{
    // Runs before the kind test, so asking for a root while a camera is showing still ends that
    // camera's session.
    if (m_pCurrentItem && m_pCurrentItem != &item)
        EndSession();
    if (!IsCamera(item))
        return;
    if (item.active == 1) {
        EndSession();
        return;
    }
    // No graph exists here, so the streaming thread cannot be reading the old buffer.
    m_grabberCB.AllocateFrame(item.width, item.height);
    if (SUCCEEDED(BuildGraph(item))) {
        item.active = 1;
        m_pCurrentItem = &item;
        // The caption and the current item must be set before the next two calls:
        // UpdateAccessibleName clears the caption when no item is current, and BeginOutputs passes
        // the caption on through ReadSessionFacts.
        m_strCaption = caption;
        UpdateAccessibleName();
        BeginOutputs(item);
        return;
    }
    // BuildGraph returns at its first error and leaves in the members whatever it had created by
    // then; TearDown releases that partial graph.
    TearDown();
    if (m_pCurrentItem)
        m_pCurrentItem->active = 0;
    m_pCurrentItem = nullptr;
    UpdateAccessibleName();
}

// Compares addresses only, so an item that is not showing is left alone. The record must still
// exist during the call, because EndSession clears its active field.
void CCameraView::ForgetItem(const CameraItem* item)
{
    if (item && item == m_pCurrentItem)
        EndSession();
}

// Ends the session while the item is still alive: the graph goes first, then the item is marked as
// not showing. The repaint at the end erases the background, as no renderer draws the pane any
// more.
void CCameraView::EndSession()
{
    TearDown();
    if (m_pCurrentItem)
        m_pCurrentItem->active = 0;
    m_pCurrentItem = nullptr;
    UpdateAccessibleName();
    InvalidateRect(nullptr, TRUE);
}

QString CCameraView::AccessibleName() const
{
    if (!m_pCurrentItem)
        return Resources::LoadString(IDS_NAME_CAMERA_VIEW);
    const QString pattern = Resources::LoadString(IDS_NAME_CAMERA_PLAYING);
    // A text without the %1 marker is returned as it stands; calling arg on it would only log a
    // warning.
    return pattern.contains(QLatin1String("%1")) ? pattern.arg(m_strCaption) : pattern;
}

// Callers set or clear m_pCurrentItem first, since both the caption and the name follow from it.
// Without a window only the caption is updated; CreateViewWidget sets the name when the widget is
// made.
void CCameraView::UpdateAccessibleName()
{
    if (!m_pCurrentItem)
        m_strCaption.clear();
    if (QWidget* widget = GetSafeHwnd())
        widget->setAccessibleName(AccessibleName());
}

QWidget* CCameraView::CreateViewWidget(QWidget* pParent)
{
    QWidget* widget = CView::CreateViewWidget(pParent);
    widget->setAccessibleName(AccessibleName());
    return widget;
}

// Halving the client size keeps the rectangle from turning inside out in a tiny pane. A client
// area of 200 by 100 gives a band of 3 and the picture 3, 3, 197, 97; one of 4 by 4 gives a band
// of 2 and an empty rectangle at 2, 2.
RECT CCameraView::PictureArea() const
{
    RECT client{};
    GetClientRect(&client);
    const LONG band = std::min<LONG>({kFocusBand, client.right / 2, client.bottom / 2});
    return RECT{client.left + band, client.top + band, client.right - band, client.bottom - band};
}

// Builds the graph in the members and starts it. The source, the renderer and the grabber are all
// added before Render, because Render tries filters already in the graph when it completes the
// chain. Errors return at once without cleaning up; ViewCamera does that through TearDown.
HRESULT CCameraView::BuildGraph(CameraItem& item)
{
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  m_pGraph.put_void());
    if (SUCCEEDED(hr))
        hr = m_pGraph.As(m_pMediaControl);
    if (SUCCEEDED(hr))
        hr = m_pGraph.As(m_pMediaEvent);
    if (FAILED(hr)) {
        OutputDebugString("Failed to get video interfaces!\n");
        return hr;
    }

    hr = m_pGraph->AddFilter(item.filter.get(), L"Video Capture");
    if (FAILED(hr)) {
        OutputDebugString("Couldn't add the capture filter to the graph!\n");
        return hr;
    }

    // The first pin, whatever its direction; a filter that yields none cannot be shown.
    ComPtr<IEnumPins> pins;
    if (item.filter)
        item.filter->EnumPins(pins.put());
    if (pins) {
        pins->Reset();
        pins->Next(1, m_pCapturePin.put(), nullptr);
    }
    if (!m_pCapturePin) {
        OutputDebugString("Couldn't find a pin on the capture filter!\n");
        return VFW_E_NOT_FOUND;
    }

    // The format has to be chosen before Render connects the pin. Both results are ignored on
    // purpose of going on: a pin whose formats cannot be listed keeps its own format, and without
    // a strategy m_pRenderer stays null, which later code tests for.
    ProbeFormats(m_pCapturePin.get(), item);
    CreateRenderer();

    const RECT picture = PictureArea();
    if (m_pRenderer)
        m_pRenderer->SetVideoRect(GetSafeHwnd(), &picture);

    hr = CoCreateInstance(CLSID_SampleGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                          m_pGrabberFilter.put_void());
    if (FAILED(hr)) {
        OutputDebugString("Couldn't create the SampleGrabber filter!\n");
        return hr;
    }
    hr = m_pGraph->AddFilter(m_pGrabberFilter.get(), L"Sample Grabber");
    if (FAILED(hr)) {
        OutputDebugString("Couldn't add the SampleGrabber filter to the graph!\n");
        return hr;
    }
    hr = m_pGrabberFilter.As(m_pGrabber);
    if (FAILED(hr)) {
        OutputDebugString("Couldn't Query ISampleGrabber interface!\n");
        return hr;
    }
    hr = m_pGrabber->SetCallback(&m_grabberCB, kBufferCallback);
    if (FAILED(hr)) {
        OutputDebugString("SetCallback call failed!\n");
        return hr;
    }
    hr = m_pGraph->Render(m_pCapturePin.get());
    if (FAILED(hr)) {
        OutputDebugString("Couldn't render the video capture stream.\n");
        return hr;
    }
    // Render must come first, as the agreed format exists only once the grabber is connected.
    // Prepare must come after, as it takes the buffer's final size, and Run last, so that no
    // sample arrives before both are ready.
    FitGrabberFrame();
    m_outputs.Prepare(m_grabberCB.Width(), m_grabberCB.Height());
    hr = m_pMediaControl->Run();
    if (FAILED(hr))
        OutputDebugString("Couldn't run the graph!\n");
    return hr;
}

// The buffer was allocated with the size the entry asks for, but the connection may have agreed on
// another. With 176 by 144 asked and 640 by -480 agreed, the buffer becomes 640 by 480; a negative
// height only means that rows run from the top down. If no format can be read, the first size
// stays.
void CCameraView::FitGrabberFrame()
{
    MediaType agreed;
    if (FAILED(m_pGrabber->GetConnectedMediaType(&agreed.get())))
        return;
    if (const VIDEOINFOHEADER* vih = VideoInfoOf(agreed.get()); vih && HasRowCount(vih->bmiHeader.biHeight)) {
        const LONG width = vih->bmiHeader.biWidth;
        const LONG height = std::abs(vih->bmiHeader.biHeight);
        // Nothing streams before Run, so the buffer can be replaced here.
        if (width > 0 && (width != m_grabberCB.Width() || height != m_grabberCB.Height()))
            m_grabberCB.AllocateFrame(width, height);
    }
}

// Lists the pin's formats in the debug output and, for a capture device, sets each one that
// matches the item's width and height. When several match, the last one the pin accepts stays in
// force. The simulator's formats are only listed. The result tells whether listing worked, not
// whether a format was set.
HRESULT CCameraView::ProbeFormats(IPin* pin, const CameraItem& item)
{
    ComPtr<IEnumMediaTypes> types;
    const HRESULT hr = pin->EnumMediaTypes(types.put());
    // A call that succeeds but yields no enumerator is reported as E_POINTER.
    if (FAILED(hr) || !types)
        return FAILED(hr) ? hr : E_POINTER;
    AM_MEDIA_TYPE* type = nullptr;
    while (types->Next(1, &type, nullptr) == S_OK && type) {
        QString line;
        if (!(type->formattype == FORMAT_VideoInfo) || !VideoInfoOf(*type)) {
            line = QStringLiteral("Not video format\n");
        } else {
            const BITMAPINFOHEADER& header = VideoInfoOf(*type)->bmiHeader;
            QString label;
            if (header.biCompression == BI_RGB)
                label = QStringLiteral("RGB555");
            else if (header.biCompression == BI_BITFIELDS)
                label = QStringLiteral("RGB555 or RGB565");
            else
                label = FourCCText(header.biCompression);
            line = QStringLiteral("Size %1 %2 %3\n").arg(header.biWidth).arg(header.biHeight).arg(label);
            if (item.kind == static_cast<std::int32_t>(CameraKind::CaptureDevice) && header.biWidth == item.width &&
                header.biHeight == item.height) {
                ComPtr<IAMStreamConfig> config;
                if (SUCCEEDED(QueryInterfaceAs(pin, config.put())))
                    config->SetFormat(type);
            }
        }
        OutputDebugString(line.toStdString());
        // Next hands over ownership of each media type, so it is freed on every pass. The header
        // read above lies inside it, which is why the line of text is finished first.
        DeleteMediaType(type);
        type = nullptr;
    }
    return hr;
}

// Reads the code from its lowest byte up: 0x32595559 gives 59, 55, 59, 32 in hexadecimal, the text
// YUY2. A zero byte ends the text, so the code 0 (BI_RGB) gives an empty one.
QString CCameraView::FourCCText(DWORD code)
{
    QString text;
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>((code >> (8 * i)) & 0xFF);
        if (byte == 0)
            break;
        text += QChar(byte);
    }
    return text;
}

// Needs m_pGraph. The strategy moves to m_pRenderer only after it has attached, so a non-null
// m_pRenderer is always one that joined the graph; a strategy that failed is destroyed on return.
HRESULT CCameraView::CreateRenderer()
{
    std::unique_ptr<BaseVideoRenderer> strategy;
    switch (m_nRendererType) {
    case kEvr:
        strategy = std::make_unique<EVR>();
        break;
    case kVmr9:
        strategy = std::make_unique<VMR9>();
        break;
    case kVmr7:
        strategy = std::make_unique<VMR7>();
        break;
    default:
        break;
    }
    if (!strategy)
        return E_OUTOFMEMORY;
    const HRESULT hr = strategy->AttachToGraph(m_pGraph.get(), GetSafeHwnd());
    if (SUCCEEDED(hr))
        m_pRenderer = std::move(strategy);
    return hr;
}

// Copes with a graph built only in part, as each interface is tested before use. It leaves
// m_pCurrentItem alone, which lets the destructor call it when the item may be gone; other callers
// reset the item themselves.
void CCameraView::TearDown()
{
    if (m_pMediaControl)
        m_pMediaControl->StopWhenReady();
    m_outputs.FinishWriting();
    if (m_pRenderer) {
        // Needs the graph, so the renderer must be let go before m_pGraph is cleared below.
        m_pRenderer->DropIfUnconnected(m_pGraph.get());
        m_pRenderer.reset();
    }
    if (m_pCapturePin)
        m_pCapturePin->Disconnect();
    // Drops the session's own references. The source filter survives through the reference its
    // record holds, so the entry can be shown again.
    m_pGrabber = nullptr;
    m_pGrabberFilter = nullptr;
    m_pCapturePin = nullptr;
    m_pMediaControl = nullptr;
    m_pMediaEvent = nullptr;
    m_pGraph = nullptr;
    if (m_grabberCB.FileSink()) {
        m_file.Close();
        m_grabberCB.SetFileSink(nullptr);
    }
    if (m_grabberCB.StreamSink())
        m_grabberCB.ClearStreamSink();
    m_outputs.End();
}

// Collects what the outputs need to know about the session. The size is that of the grabber's
// buffer, which FitGrabberFrame has already matched to the connection. Layout and rate keep their
// defaults when no agreed video format can be read.
SessionFacts CCameraView::ReadSessionFacts(const CameraItem& item) const
{
    SessionFacts facts;
    if (!m_strCaption.isEmpty())
        facts.entry = m_strCaption;
    else
        facts.entry = item.kind == static_cast<std::int32_t>(CameraKind::CameraSimulator)
                          ? QStringLiteral("Camera Simulator")
                          : QString::fromStdWString(item.devicePath);
    facts.width = static_cast<int>(m_grabberCB.Width());
    facts.height = static_cast<int>(m_grabberCB.Height());
    MediaType agreed;
    if (m_pGrabber && SUCCEEDED(m_pGrabber->GetConnectedMediaType(&agreed.get()))) {
        if (const VIDEOINFOHEADER* vih = VideoInfoOf(agreed.get())) {
            facts.layout = FourCCText(vih->bmiHeader.biCompression);
            // AvgTimePerFrame counts units of 100 nanoseconds: 400000 is 40 milliseconds, or 25
            // frames a second.
            facts.rate = FrameRate::FromInterval(vih->AvgTimePerFrame);
        }
    }
    return facts;
}

// Called once the graph runs. The source's statistics and the renderer's overlay are both optional
// and are passed as null when absent. The user's statistics choice is applied again for each
// session.
void CCameraView::BeginOutputs(const CameraItem& item)
{
    ComPtr<ISourceStatistics> source;
    if (item.filter)
        item.filter.As(source);
    m_outputs.Begin(GetSafeHwnd(), ReadSessionFacts(item), m_pRenderer ? m_pRenderer->Overlay() : nullptr,
                    std::move(source));
    m_outputs.SetShowStatistics(m_bShowStatistics);
}

void CCameraView::OnViewStatistics()
{
    m_bShowStatistics = !m_bShowStatistics;
    m_outputs.SetShowStatistics(m_bShowStatistics);
}

void CCameraView::OnSavePicture()
{
    if (!m_outputs.IsRunning())
        return;
    CFileDialog dialog(false, QStringLiteral("png"), QStringLiteral("picture.png"),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, Resources::LoadString(IDS_PICTURE_FILTER),
                       GetSafeHwnd());
    if (dialog.DoModal() != IDOK)
        return;
    QString error;
    // Passing both texts to one arg call fills the markers in a single pass, so a path that itself
    // contains %2 is not mistaken for a marker.
    if (!m_outputs.SavePicture(dialog.GetPathName(), &error))
        AfxMessageBox(Resources::LoadString(IDS_PICTURE_FAILED).arg(dialog.GetPathName(), error), MB_ICONERROR);
}

// One command both starts and stops: a running recording is stopped without a dialog.
// OnUpdateRecord picks the menu text from the same IsRecording test, so the text matches what the
// command will do.
void CCameraView::OnRecord()
{
    if (m_outputs.IsRecording()) {
        m_outputs.StopRecording();
        return;
    }
    if (!m_outputs.IsRunning())
        return;
    CFileDialog dialog(false, QStringLiteral("y4m"), QStringLiteral("recording.y4m"),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, Resources::LoadString(IDS_RECORD_FILTER), GetSafeHwnd());
    // The session may have ended while the dialog was open.
    if (dialog.DoModal() != IDOK || !m_outputs.IsRunning())
        return;
    QString error;
    if (!m_outputs.StartRecording(dialog.GetPathName(), &error))
        AfxMessageBox(Resources::LoadString(IDS_RECORD_OPEN_FAILED).arg(dialog.GetPathName(), error), MB_ICONERROR);
}

void CCameraView::OnSendVideo()
{
    if (m_outputs.IsSending()) {
        m_outputs.StopSending();
        return;
    }
    if (!m_outputs.IsRunning())
        return;
    // On the heap: should the window close while the dialog runs, the dialog goes with it.
    QPointer<SendVideoDialog> dialog = new SendVideoDialog(
        GetSafeHwnd(), [this](const DatagramAddress& destination) { return m_outputs.StartSending(destination); });
    dialog->exec();
    // The QPointer turns null if the pane's window has already deleted the dialog, and deleting
    // null does nothing. The view itself may be gone by now too, so no member may be used after
    // exec.
    delete dialog.data();
}

void CCameraView::OnUpdateViewStatistics(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_outputs.IsRunning());
    pCmdUI->SetCheck(m_bShowStatistics ? 1 : 0);
}

void CCameraView::OnUpdateSavePicture(CCmdUI* pCmdUI) { pCmdUI->Enable(m_outputs.IsRunning()); }

void CCameraView::OnUpdateRecord(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_outputs.IsRunning());
    pCmdUI->SetText(Resources::LoadString(m_outputs.IsRecording() ? IDS_MENU_STOP_RECORDING : IDS_MENU_RECORD));
}

void CCameraView::OnUpdateSendVideo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_outputs.IsRunning());
    pCmdUI->SetText(Resources::LoadString(m_outputs.IsSending() ? IDS_MENU_STOP_SENDING : IDS_MENU_SEND_VIDEO));
}

void CCameraView::OnDraw(CDC* pDC)
{
    // The picture leaves a band free all round; while the pane has the keyboard focus a frame
    // drawn in it says so, as item views mark the focused item, whichever renderer draws.
    QWidget* widget = GetSafeHwnd();
    if (!pDC || !widget || !widget->hasFocus())
        return;
    QPen pen(widget->palette().color(QPalette::Active, QPalette::Highlight), kFocusLine);
    pen.setJoinStyle(Qt::MiterJoin);
    pDC->setPen(pen);
    pDC->setBrush(Qt::NoBrush);
    // The pen is centred on the rectangle's edge, so moving the edge in by half the pen's width
    // keeps the whole line visible. With a width of 2 the edge lies at 1 and the line covers 0 to
    // 2, inside the band of 3.
    const qreal inset = kFocusLine / 2.0;
    pDC->drawRect(QRectF(widget->rect()).adjusted(inset, inset, -inset, -inset));
}

// The client size is read after the base class has handled the change. BuildGraph sets the same
// rectangle for a new renderer, so resizing without a session needs no record.
void CCameraView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    const RECT picture = PictureArea();
    if (m_pRenderer)
        m_pRenderer->SetVideoRect(GetSafeHwnd(), &picture);
}

void CCameraView::OnContextMenu(CWnd*, CPoint pos)
{
    // A request from the keyboard has no point: the menu opens at the pane's centre.
    if (pos.x == -1 && pos.y == -1) {
        RECT client{};
        GetClientRect(&client);
        pos = CPoint((client.left + client.right) / 2, (client.top + client.bottom) / 2);
        // The centre was computed in client coordinates, while TrackPopupMenu expects screen
        // coordinates.
        ClientToScreen(&pos);
    }
    CMenu menu;
    if (!menu.LoadMenu(IDR_VIEW_MENU))
        return;
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, pos.x, pos.y, GetTopLevelParent());
    menu.DestroyMenu();
}

// Like the two handlers below, only notes the choice; CreateRenderer reads it when the next graph
// is built.
void CCameraView::OnViewEvr() { m_nRendererType = kEvr; }

void CCameraView::OnViewVmr9() { m_nRendererType = kVmr9; }

void CCameraView::OnViewVmr7() { m_nRendererType = kVmr7; }

// The choice is locked while a session holds a renderer, since it could not affect that session.
// The check mark compares numbers: with 1 stored, only the VMR9 entry is checked.
void CCameraView::UpdateRendererItem(CCmdUI* pCmdUI, int type)
{
    pCmdUI->Enable(m_pRenderer == nullptr);
    pCmdUI->SetCheck(m_nRendererType == type ? 1 : 0);
}

void CCameraView::OnUpdateViewEvr(CCmdUI* pCmdUI) { UpdateRendererItem(pCmdUI, kEvr); }

void CCameraView::OnUpdateViewVmr9(CCmdUI* pCmdUI) { UpdateRendererItem(pCmdUI, kVmr9); }

void CCameraView::OnUpdateViewVmr7(CCmdUI* pCmdUI) { UpdateRendererItem(pCmdUI, kVmr7); }
