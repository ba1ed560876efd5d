// A key map's name shared with the dispatches that fire commands in it: a
// host's command may unregister the module, deleting its key map, while the
// name it was handed must stay valid until the call returns. Made once at
// registration; holding it costs a count, no allocation.
#pragma once

#include <atomic>

#include "keymap/wide_text.h"

namespace keymap {

class SharedName {
public:
    // Throws std::bad_alloc when memory runs out.
    explicit SharedName(WideView text) : m_block(new Block{{1}, WideString(text)}) {}

    SharedName(const SharedName& other) noexcept : m_block(other.m_block)
    {
        m_block->holders.fetch_add(1, std::memory_order_relaxed);
    }
    SharedName& operator=(const SharedName&) = delete;
    ~SharedName()
    {
        if (m_block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete m_block;
        }
    }

    const WCHAR* c_str() const noexcept { return m_block->text.c_str(); }

private:
    struct Block {
        std::atomic<unsigned> holders;
        WideString text;
    };
    Block* m_block;
};

}  // namespace keymap
