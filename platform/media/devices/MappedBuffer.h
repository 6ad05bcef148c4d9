// A move-only owner of one buffer mapped from a device, unmapped when the owner goes.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/media/devices/V4l2Device.h"

// Gives a mapping back through the device that made it, once, however often the owner is moved. A
// null address marks an empty owner; a move leaves its source in that state, so the source's
// destructor unmaps nothing.
class MappedBuffer {
public:
    MappedBuffer() = default;
    // Takes over a mapping of device; the device must outlive this owner.
    MappedBuffer(V4l2Device& device, void* address, std::size_t length)
        : m_device(&device), m_address(address), m_length(length)
    {
    }
    MappedBuffer(MappedBuffer&& other) noexcept
        : m_device(std::exchange(other.m_device, nullptr)), m_address(std::exchange(other.m_address, nullptr)),
          m_length(std::exchange(other.m_length, 0))
    {
    }
    MappedBuffer& operator=(MappedBuffer&& other) noexcept
    {
        // Without this test a self-move would unmap the buffer and then store the nulls that reset
        // left.
        if (this != &other) {
            // The old mapping must go while its device, address and length are still known.
            reset();
            m_device = std::exchange(other.m_device, nullptr);
            m_address = std::exchange(other.m_address, nullptr);
            m_length = std::exchange(other.m_length, 0);
        }
        return *this;
    }
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;
    ~MappedBuffer() { reset(); }

    // Null for an empty owner, and no longer valid once this owner is reset.
    const unsigned char* data() const { return static_cast<const unsigned char*>(m_address); }
    std::size_t size() const { return m_length; }

    void reset()
    {
        if (m_address)
            m_device->Munmap(m_address, m_length);
        m_device = nullptr;
        m_address = nullptr;
        m_length = 0;
    }

private:
    V4l2Device* m_device = nullptr;
    void* m_address = nullptr;
    std::size_t m_length = 0;
};
