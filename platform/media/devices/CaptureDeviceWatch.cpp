// The device watch: node changes in, searches off the UI thread, results back on it.
#include "platform/media/devices/CaptureDeviceWatch.h"

#include "platform/media/com/ClassRegistry.h"

namespace {
// Node changes come in bursts (the node, then its owner and mode); one search serves them all.
constexpr int kSettleMs = 50;
} // namespace

CaptureDeviceWatch::CaptureDeviceWatch(Found found) : m_found(std::move(found)), m_context(std::make_unique<QObject>())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    QObject::connect(&m_settle, &QTimer::timeout, m_context.get(), [this] { StartSearch(); });
    QObject* context = m_context.get();
    m_watch = v4l2_system::Current().WatchNodes([this, context] {
        QMetaObject::invokeMethod(
            context, [this] { OnNodesChanged(); }, Qt::QueuedConnection);
    });
}

CaptureDeviceWatch::~CaptureDeviceWatch()
{
    m_watch.reset();
    if (m_search.joinable())
        m_search.join();
    m_settle.stop();
    // Drops queued calls, with the enumerator a finished search handed over.
    m_context.reset();
}

void CaptureDeviceWatch::OnNodesChanged()
{
    if (m_searching)
        m_searchAgain = true;
    else if (!m_settle.isActive()) // a steady stream of changes must not put the search off
        m_settle.start();
}

void CaptureDeviceWatch::StartSearch()
{
    if (m_search.joinable())
        m_search.join(); // it has handed its result over already
    m_searching = true;
    m_searchAgain = false;
    QObject* context = m_context.get();
    m_search = std::thread([this, context] {
        ComPtr<ICreateDevEnum> devices;
        ComPtr<IEnumMoniker> monikers;
        HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                      devices.put_void());
        if (SUCCEEDED(hr) && devices)
            hr = devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.put(), 0);
        else if (SUCCEEDED(hr))
            hr = E_NOINTERFACE;
        QMetaObject::invokeMethod(
            context, [this, hr, monikers = std::move(monikers)]() mutable { OnSearchDone(hr, std::move(monikers)); },
            Qt::QueuedConnection);
    });
}

void CaptureDeviceWatch::OnSearchDone(HRESULT status, ComPtr<IEnumMoniker> monikers)
{
    m_searching = false;
    if (m_searchAgain && !m_settle.isActive())
        m_settle.start();
    m_found(status, std::move(monikers));
}
