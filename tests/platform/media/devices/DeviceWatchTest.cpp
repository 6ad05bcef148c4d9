// Following the device nodes: the inotify watch on a folder, and the device watch that searches
// off the UI thread and answers on it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "platform/media/com/Variant.h"
#include "platform/media/devices/CaptureDeviceWatch.h"
#include "platform/media/devices/DevNodeWatch.h"
#include "platform/media/devices/DeviceClasses.h"
#include "tests/fakes/FakeV4l2System.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(DevNodeWatch, HearsOfNodesOfItsPrefixMadeAndRemoved)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::atomic<int> calls{0};
    auto watch = DevNodeWatch::Start(folder.path().toStdString(), "video", [&] { ++calls; });
    ASSERT_TRUE(watch);
    const std::string node = folder.filePath(QStringLiteral("video7")).toStdString();
    const int fd = ::open(node.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(test_env::PumpUntil([&] { return calls.load() >= 1; }, 5000)) << "a new node went unheard";
    const int afterMade = calls.load();
    ASSERT_EQ(::unlink(node.c_str()), 0);
    EXPECT_TRUE(test_env::PumpUntil([&] { return calls.load() > afterMade; }, 5000)) << "a removed node went unheard";
    watch.reset(); // joins its thread

    EXPECT_FALSE(DevNodeWatch::Start(folder.filePath(QStringLiteral("missing")).toStdString(), "video", [] {}));
}

// The names of the devices a search found, in order.
std::vector<std::wstring> Names(IEnumMoniker* monikers)
{
    std::vector<std::wstring> names;
    ComPtr<IMoniker> moniker;
    while (monikers && monikers->Next(1, moniker.put(), nullptr) == S_OK) {
        ComPtr<IPropertyBag> bag;
        moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.put_void());
        VARIANT name;
        VariantInit(&name);
        if (bag && SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR)
            names.emplace_back(name.bstrVal);
        VariantClear(&name);
    }
    return names;
}

TEST(CaptureDeviceWatch, SearchesAfterEachChangeAndAnswersOnTheUiThread)
{
    RegisterDeviceClasses();
    FakeV4l2System system;
    system.Add("/dev/video0", "Camera A");
    std::vector<std::vector<std::wstring>> found;
    bool onUiThread = true;
    {
        CaptureDeviceWatch watch([&](HRESULT status, ComPtr<IEnumMoniker> monikers) {
            onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            EXPECT_TRUE(SUCCEEDED(status));
            found.push_back(Names(monikers.get()));
        });
        EXPECT_TRUE(watch.Watching());
        FakeV4l2Device& b = system.Add("/dev/video1", "Camera B");
        ASSERT_TRUE(test_env::PumpUntil([&] { return !found.empty(); }, 5000));
        EXPECT_EQ(found.back(), (std::vector<std::wstring>{L"Camera A", L"Camera B"}));

        // A device gone while its node stays, as its stream reports from the streaming thread.
        b.Unplug();
        const std::size_t before = found.size();
        std::thread([&system] { system.DeviceLost(); }).join();
        ASSERT_TRUE(test_env::PumpUntil([&] { return found.size() > before; }, 5000));
        EXPECT_EQ(found.back(), (std::vector<std::wstring>{L"Camera A"})) << "the device that went is still found";
        // A search under way when the watch ends is waited for and its answer dropped.
        system.Remove("/dev/video0");
    }
    EXPECT_TRUE(onUiThread);
    EXPECT_EQ(system.Watches(), 0);
    EXPECT_EQ(system.OpenHandles(), 0);
}
} // namespace
