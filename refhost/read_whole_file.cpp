// ReadWholeFile: the system's whole-file read, into a string.
#include "refhost/file_system.h"

namespace refhost {

namespace {

class StringReadBuffer final : public FileReadBuffer {
public:
    explicit StringReadBuffer(std::string& bytes) : m_bytes(bytes) {}

    char* Grow(std::size_t capacity, std::size_t /*kept*/) override
    {
        m_bytes.resize(capacity);
        return m_bytes.data();
    }

private:
    std::string& m_bytes;
};

}  // namespace

std::optional<std::string> ReadWholeFile(const WideString& path)
{
    std::string bytes;
    StringReadBuffer buffer(bytes);
    const std::optional<std::size_t> size = ReadWholeFileInto(path, buffer);
    if (!size) {
        return std::nullopt;
    }
    bytes.resize(*size);
    return bytes;
}

}  // namespace refhost
