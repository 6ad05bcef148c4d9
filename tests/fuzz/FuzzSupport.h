// What every fuzz target shares: an offscreen Qt application, silenced debug lines and message boxes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz_support {
// Starts the offscreen application and installs quiet handlers once, before the first input.
void Start();

// Reads the input from the front: fixed-size numbers, then the rest as bytes.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
    const std::uint8_t* Rest() const { return m_data + m_pos; }
    std::size_t Left() const { return m_size - (m_pos < m_size ? m_pos : m_size); }
    // Takes up to count bytes and returns how many were taken.
    std::size_t Skip(std::size_t count)
    {
        const std::size_t taken = count < Left() ? count : Left();
        m_pos += taken;
        return taken;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
} // namespace fuzz_support
