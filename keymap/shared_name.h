// A key map's name shared with the dispatches that fire commands in it: a
// host's command may unregister the module, deleting its key map, while the
// name it was handed must stay valid until the call returns. Made once at
// registration, count and characters in one block; holding it costs a count,
// no allocation. Like the list of key maps that it belongs to, a name is used
// by one thread at a time, so the count is a plain one: a locked count cost a
// dispatch a fifth of its time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>

#include "keymap/wide_text.h"

namespace keymap {

class SharedName {
public:
    // Throws std::bad_alloc when memory runs out.
    explicit SharedName(WideView text) : m_block(Block::Make(text)) {}

    SharedName(const SharedName& other) noexcept : m_block(other.m_block)
    {
        ++m_block->holders;
    }
    SharedName& operator=(const SharedName&) = delete;
    ~SharedName()
    {
        if (--m_block->holders == 0) {
            Block::Free(m_block);
        }
    }

    const WCHAR* c_str() const noexcept { return m_block->Text(); }

private:
    // The count, then the terminated characters right after it.
    struct Block {
        unsigned holders;

        static Block* Make(WideView text)
        {
            void* const memory = ::operator new(sizeof(Block) + (text.size() + 1) * sizeof(WCHAR));
            Block* const block = ::new (memory) Block{1};
            WCHAR* const chars = ::new (static_cast<void*>(block + 1)) WCHAR[text.size() + 1];
            *std::copy(text.begin(), text.end(), chars) = WCHAR(0);
            return block;
        }
        static void Free(Block* block) noexcept
        {
            block->~Block();
            ::operator delete(block);
        }
        const WCHAR* Text() const noexcept { return std::launder(reinterpret_cast<const WCHAR*>(this + 1)); }
    };
    static_assert(alignof(Block) >= alignof(WCHAR), "the characters follow the count aligned");
    Block* m_block;
};

}  // namespace keymap
