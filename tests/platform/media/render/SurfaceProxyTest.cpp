// The streaming side's frame notifications to a video widget: each one posted reaches the
// widget's slot on the UI thread, however many are in flight, and none outlives the widget.
#include "platform/media/render/SurfaceProxy.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {
class NotifiedWidget : public QWidget {
    Q_OBJECT
public:
    explicit NotifiedWidget(int* calls) : proxy(std::make_shared<SurfaceProxy>(this)), m_calls(calls) {}
    ~NotifiedWidget() override { proxy->Invalidate(); }
    Q_INVOKABLE void OnFrameReady() { ++*m_calls; }

    std::shared_ptr<SurfaceProxy> proxy;

private:
    int* m_calls;
};

// From a streaming thread: count notifications, each let through by the paint that follows it.
void PostFromAnotherThread(SurfaceProxy& proxy, int count)
{
    std::thread([&proxy, count] {
        for (int i = 0; i < count; ++i) {
            proxy.RequestUpdate();
            proxy.UpdateDone();
        }
    }).join();
}

TEST(SurfaceProxy, RequestsCoalesceUntilTheWidgetHasPainted)
{
    int calls = 0;
    NotifiedWidget widget(&calls);
    EXPECT_TRUE(widget.proxy->RequestUpdate());
    EXPECT_TRUE(widget.proxy->RequestUpdate());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 1);
    widget.proxy->UpdateDone();
    EXPECT_TRUE(widget.proxy->RequestUpdate());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 2);
}

// Far more in flight than the notifications kept ready, twice over: every one arrives.
TEST(SurfaceProxy, EveryNotificationInFlightReachesTheWidget)
{
    int calls = 0;
    NotifiedWidget widget(&calls);
    for (int round = 1; round <= 2; ++round) {
        PostFromAnotherThread(*widget.proxy, 100);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(calls, 100 * round);
    }
}

TEST(SurfaceProxy, AWidgetDestroyedWithNotificationsPendingGetsNoneAndLaterOnesAreRefused)
{
    int calls = 0;
    auto widget = std::make_unique<NotifiedWidget>(&calls);
    const std::shared_ptr<SurfaceProxy> proxy = widget->proxy;
    PostFromAnotherThread(*proxy, 40);
    widget.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(proxy->RequestUpdate());
    EXPECT_FALSE(proxy->IsAlive());

    // The notifications dropped with it are ready for the next widget.
    NotifiedWidget next(&calls);
    PostFromAnotherThread(*next.proxy, 40);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(calls, 40);
}
} // namespace

#include "SurfaceProxyTest.moc"
