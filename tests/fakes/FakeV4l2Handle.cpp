// An open handle on a fake device node.
#include "tests/fakes/FakeV4l2Handle.h"

#include <utility>

FakeV4l2Handle::FakeV4l2Handle(std::shared_ptr<FakeV4l2Device> device) : m_device(std::move(device))
{
    m_device->HandleOpened();
}

FakeV4l2Handle::~FakeV4l2Handle() { m_device->HandleClosed(); }
