// The output side of the code page conversions: writes into the caller's
// buffer within its capacity and counts what the whole result needs.
#pragma once

#include <cstddef>

namespace kmplatform {

template <typename Unit>
class OutputBuffer {
public:
    // A capacity of 0 only counts, as Windows' size queries do.
    OutputBuffer(Unit* units, std::size_t capacity) noexcept : m_units(units), m_capacity(capacity) {}

    void Put(Unit unit) noexcept
    {
        if (m_count < m_capacity) {
            m_units[m_count] = unit;
        } else if (m_capacity != 0) {
            m_overflowed = true;
        }
        ++m_count;
    }

    // True when a unit did not fit into the caller's buffer.
    bool Overflowed() const noexcept { return m_overflowed; }

    // The units of the whole result, written or not.
    std::size_t Count() const noexcept { return m_count; }

private:
    Unit* m_units;
    std::size_t m_capacity;
    std::size_t m_count = 0;
    bool m_overflowed = false;
};

}  // namespace kmplatform
