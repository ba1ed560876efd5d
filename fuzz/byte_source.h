// The fuzz input taken as a stream of choices. An exhausted input answers 0
// to every question, so every input, however short, makes a whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kmfuzz {

class ByteSource {
public:
    ByteSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_next >= m_size; }

    std::uint8_t Byte() { return Empty() ? 0 : m_data[m_next++]; }

    // A number below bound (bound > 0), from one byte or two for larger bounds.
    std::size_t Below(std::size_t bound)
    {
        std::size_t value = Byte();
        if (bound > 256) {
            value = value << 8 | Byte();
        }
        return value % bound;
    }

    bool Flag() { return (Byte() & 1) != 0; }

    // A 32-bit number, little end first.
    std::uint32_t Number()
    {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= std::uint32_t{Byte()} << shift;
        }
        return value;
    }

    // One of the elements of a table.
    template <typename Element, std::size_t N>
    const Element& Pick(const Element (&table)[N])
    {
        return table[Below(N)];
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_next = 0;
};

}  // namespace kmfuzz
