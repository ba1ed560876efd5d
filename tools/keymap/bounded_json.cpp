#include "tools/keymap/bounded_json.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace keymap_tool {

namespace {

using nlohmann::json;

std::string TooLarge(std::size_t limit)
{
    return "the file holds more than " + std::to_string(limit / (1024 * 1024)) +
           " MB; a key map file is far smaller, so this is not one";
}

// A JSON pointer's reference token: '~' and '/' escaped.
std::string PointerToken(const std::string& name)
{
    std::string token;
    for (const char ch : name) {
        token += ch == '~' ? std::string("~0") : ch == '/' ? std::string("~1") : std::string(1, ch);
    }
    return token;
}

// The library's document builder, with the checks it lacks in front of it and
// the place of every value kept as the path of the objects and lists around it.
class StrictHandler {
public:
    explicit StrictHandler(json& document) : m_builder(document, false) {}

    const std::optional<FileProblem>& Problem() const { return m_problem; }

    bool null() { return Value() && m_builder.null(); }
    bool boolean(bool value) { return Value() && m_builder.boolean(value); }
    bool string(std::string& value) { return Value() && m_builder.string(value); }
    bool binary(json::binary_t& value) { return Value() && m_builder.binary(value); }

    // The parser gives a number with a minus sign as an integer.
    bool number_integer(json::number_integer_t) { return OutOfRange(); }
    bool number_float(json::number_float_t, const std::string&) { return OutOfRange(); }
    bool number_unsigned(json::number_unsigned_t value)
    {
        if (value > UINT32_MAX) {
            return OutOfRange();
        }
        return Value() && m_builder.number_unsigned(value);
    }

    bool start_object(std::size_t size) { return Open(false) && m_builder.start_object(size); }
    bool start_array(std::size_t size) { return Open(true) && m_builder.start_array(size); }
    bool end_object() { return Close() && m_builder.end_object(); }
    bool end_array() { return Close() && m_builder.end_array(); }

    bool key(std::string& name)
    {
        Frame& frame = m_frames.back();
        frame.key = name;
        if (!frame.names.insert(name).second) {
            return Fail("duplicate-member", "the member \"" + name +
                                                "\" comes twice in one object; say it once, with the value meant");
        }
        return m_builder.key(name);
    }

    template <class Exception>
    bool parse_error(std::size_t byte, const std::string&, const Exception& failure)
    {
        // 406: a number too large for any type, such as 1e400.
        if (failure.id == 406) {
            return OutOfRange();
        }
        m_problem = FileProblem{"byte " + std::to_string(byte), "malformed-json", "malformed JSON"};
        return false;
    }

private:
    struct Frame {
        bool list = false;
        std::size_t index = 0;  // of the next value in a list
        std::string key;        // of the value in an object
        std::set<std::string> names;
    };

    std::string Where() const
    {
        std::string where;
        for (const Frame& frame : m_frames) {
            where += "/" + (frame.list ? std::to_string(frame.index) : PointerToken(frame.key));
        }
        return where.empty() ? "/" : where;
    }

    bool Fail(const char* code, const std::string& message)
    {
        m_problem = FileProblem{Where(), code, message};
        return false;
    }

    bool OutOfRange()
    {
        return Fail("number-out-of-range",
                    "numbers in a key map file are whole numbers from 0 to 4294967295, written without sign, "
                    "fraction or exponent");
    }

    // A value is done: the list around it moves on to its next place.
    bool Value()
    {
        if (!Count()) {
            return false;
        }
        if (!m_frames.empty() && m_frames.back().list) {
            ++m_frames.back().index;
        }
        return true;
    }

    bool Count()
    {
        if (++m_values > kMaxJsonValues) {
            return Fail("too-many-values", "the file holds more than " + std::to_string(kMaxJsonValues) +
                                               " values; a key map file holds six per assignment");
        }
        return true;
    }

    bool Open(bool list)
    {
        if (!Count()) {
            return false;
        }
        if (m_frames.size() >= kMaxJsonDepth) {
            return Fail("too-deep", "objects and lists nest deeper than " + std::to_string(kMaxJsonDepth) +
                                        " levels; a key map file needs four");
        }
        m_frames.emplace_back();
        m_frames.back().list = list;
        return true;
    }

    bool Close()
    {
        m_frames.pop_back();
        // The object or list was counted when it opened.
        if (!m_frames.empty() && m_frames.back().list) {
            ++m_frames.back().index;
        }
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<json> m_builder;
    std::vector<Frame> m_frames;
    std::size_t m_values = 0;
    std::optional<FileProblem> m_problem;
};

}  // namespace

BoundedRead ReadBoundedFile(const std::filesystem::path& file, std::size_t limit)
{
    const std::string cannotRead = "cannot read the file; make sure it exists and can be read";
    std::error_code failure;
    if (std::filesystem::is_regular_file(file, failure)) {
        const std::uintmax_t size = std::filesystem::file_size(file, failure);
        if (!failure && size > limit) {
            return {std::nullopt, "too-large", TooLarge(limit)};
        }
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {std::nullopt, "cannot-read", cannotRead};
    }
    // One byte past the limit tells a file of more apart; a pipe or a device
    // that never ends is read no further.
    std::string bytes;
    std::vector<char> chunk(std::size_t{1} << 16);
    while (bytes.size() <= limit) {
        const std::size_t wanted = std::min(chunk.size(), limit + 1 - bytes.size());
        in.read(chunk.data(), static_cast<std::streamsize>(wanted));
        bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (!in) {
            break;
        }
    }
    if (in.bad()) {
        return {std::nullopt, "cannot-read", cannotRead};
    }
    if (bytes.size() > limit) {
        return {std::nullopt, "too-large", TooLarge(limit)};
    }
    return {std::move(bytes), nullptr, {}};
}

StrictJson ParseStrictJson(const std::string& text)
{
    StrictJson parsed;
    StrictHandler handler(parsed.document);
    if (!json::sax_parse(text, &handler) || handler.Problem()) {
        parsed.document = json();
        parsed.problem = handler.Problem().value_or(FileProblem{"/", "malformed-json", "malformed JSON"});
    }
    return parsed;
}

}  // namespace keymap_tool
