// ReadStringFromFileA: a whole settings file as one text on the process heap.
#include <cstring>

#include "host/utility_library.h"
#include "refhost/boundary.h"
#include "refhost/file_system.h"

namespace {

// The file is read straight into the block the caller receives: one block,
// sized by the file, with room for the terminator, and no copy.
class HeapReadBuffer final : public refhost::FileReadBuffer {
public:
    HeapReadBuffer() = default;
    ~HeapReadBuffer() { HeapFree(GetProcessHeap(), 0, m_block); }
    HeapReadBuffer(const HeapReadBuffer&) = delete;
    HeapReadBuffer& operator=(const HeapReadBuffer&) = delete;

    char* Grow(std::size_t capacity, std::size_t kept) override
    {
        if (capacity == SIZE_MAX) {
            return nullptr;
        }
        auto* const block = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, capacity + 1));
        if (block != nullptr && kept != 0) {
            std::memcpy(block, m_block, kept);
        }
        HeapFree(GetProcessHeap(), 0, m_block);
        m_block = block;
        return block;
    }

    // Ends the text after size bytes and hands the block over.
    char* Release(std::size_t size)
    {
        char* const block = m_block;
        block[size] = 0;
        m_block = nullptr;
        return block;
    }

private:
    char* m_block = nullptr;
};

}  // namespace

extern "C" {

// The code page is the caller's knowledge of the bytes; they are delivered
// unchanged, so nothing is converted.
char* ReadStringFromFileA(const WCHAR* pszPath, UINT /*nCodePage*/)
{
    if (!pszPath) {
        return nullptr;
    }
    return refhost::CallGuarded<char*>(nullptr, [&]() -> char* {
        HeapReadBuffer buffer;
        const std::optional<std::size_t> size = refhost::ReadWholeFileInto(pszPath, buffer);
        return size ? buffer.Release(*size) : nullptr;
    });
}

}  // extern "C"
