// Follows the machine's capture devices: a fresh device search after each change of the nodes.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

#include "platform/media/com/ComPtr.h"
#include "platform/media/devices/DeviceInterfaces.h"
#include "platform/media/devices/V4l2System.h"

// Made on the UI thread. The nodes are watched through the current V4L2 system; after a change
// (a burst of changes counts once) the system device enumerator's search for video-input
// devices runs on a thread of its own, since opening a node may take long or hang, and its
// result comes back to the UI thread. A change during a search brings one more search after it.
class CaptureDeviceWatch {
public:
    // Called on the UI thread with what CreateClassEnumerator gave: its status and the new
    // enumerator reference, which the callee takes (null when no device is present).
    using Found = std::function<void(HRESULT status, ComPtr<IEnumMoniker> monikers)>;

    explicit CaptureDeviceWatch(Found found);
    // Ends the watch; waits for a search under way, whose result is then dropped.
    ~CaptureDeviceWatch();
    CaptureDeviceWatch(const CaptureDeviceWatch&) = delete;
    CaptureDeviceWatch& operator=(const CaptureDeviceWatch&) = delete;

    // False when the nodes cannot be watched here: the tree then changes only on New.
    bool Watching() const { return static_cast<bool>(m_watch); }

private:
    void OnNodesChanged();
    void StartSearch();
    void OnSearchDone(HRESULT status, ComPtr<IEnumMoniker> monikers);

    Found m_found;
    // Queued calls to the UI thread go through this object and die with it.
    std::unique_ptr<QObject> m_context;
    QTimer m_settle;
    std::thread m_search;
    bool m_searching = false;
    bool m_searchAgain = false;
    std::unique_ptr<NodeWatch> m_watch;
};
