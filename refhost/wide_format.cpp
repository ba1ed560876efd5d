#include "refhost/wide_format.h"

#include <algorithm>

namespace refhost {
namespace {

constexpr std::size_t kLineLimit = kTraceLineCapacity - 1;

struct Conversion {
    bool leftJustify = false;
    bool zeroFill = false;
    std::size_t width = 0;
    WCHAR kind = 0;
};

// Output that silently stops growing at the line limit.
class BoundedLine {
public:
    void Append(WCHAR c)
    {
        if (m_text.size() < kLineLimit) {
            m_text.push_back(c);
        }
    }
    void Append(const WCHAR* begin, const WCHAR* end)
    {
        for (; begin != end; ++begin) {
            Append(*begin);
        }
    }
    void Pad(WCHAR fill, std::size_t count)
    {
        for (std::size_t i = 0; i < count && m_text.size() < kLineLimit; ++i) {
            m_text.push_back(fill);
        }
    }
    WideString Take() { return std::move(m_text); }

private:
    WideString m_text;
};

// Reads flags, width and conversion character after a '%'; returns the
// position after them. The width is capped: anything wider than a line only
// pads, and the cap keeps the number from overflowing.
const WCHAR* ParseConversion(const WCHAR* p, Conversion& conversion)
{
    for (;; ++p) {
        if (*p == '-') {
            conversion.leftJustify = true;
        } else if (*p == '0') {
            conversion.zeroFill = true;
        } else {
            break;
        }
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
        const auto digit = static_cast<std::size_t>(*p - '0');
        conversion.width = std::min(conversion.width * 10 + digit, kTraceLineCapacity);
    }
    conversion.kind = *p;
    return *p ? p + 1 : p;
}

WideString Digits(unsigned int value, unsigned int base, bool upperCase)
{
    const char* const symbols = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    WideString digits;
    do {
        digits.push_back(static_cast<WCHAR>(symbols[value % base]));
        value /= base;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Writes sign and body into the conversion's width. Zero fill goes between
// sign and digits and only where the field is not left-justified.
void AppendField(BoundedLine& line, const Conversion& conversion, const WideString& sign,
                 const WideString& body)
{
    const std::size_t length = sign.size() + body.size();
    const std::size_t padding = conversion.width > length ? conversion.width - length : 0;
    if (conversion.leftJustify) {
        line.Append(sign.data(), sign.data() + sign.size());
        line.Append(body.data(), body.data() + body.size());
        line.Pad(' ', padding);
    } else if (conversion.zeroFill) {
        line.Append(sign.data(), sign.data() + sign.size());
        line.Pad('0', padding);
        line.Append(body.data(), body.data() + body.size());
    } else {
        line.Pad(' ', padding);
        line.Append(sign.data(), sign.data() + sign.size());
        line.Append(body.data(), body.data() + body.size());
    }
}

void AppendSigned(BoundedLine& line, const Conversion& conversion, int value)
{
    // The magnitude in unsigned arithmetic, so that INT_MIN needs no negation.
    const unsigned int magnitude =
        value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    const WideString sign = value < 0 ? WideString(1, '-') : WideString();
    AppendField(line, conversion, sign, Digits(magnitude, 10, false));
}

void AppendText(BoundedLine& line, const Conversion& conversion, const WCHAR* text)
{
    Conversion spaced = conversion;
    spaced.zeroFill = false;
    const WideString body = text ? WideString(text) : WideString(TEXT("(null)"));
    AppendField(line, spaced, WideString(), body);
}

// Appends one conversion; false for a kind that this formatter does not know.
bool AppendConversion(BoundedLine& line, const Conversion& conversion, std::va_list& arguments)
{
    switch (conversion.kind) {
    case 's':
        AppendText(line, conversion, va_arg(arguments, const WCHAR*));
        return true;
    case 'd':
        AppendSigned(line, conversion, va_arg(arguments, int));
        return true;
    case 'u':
        AppendField(line, conversion, {}, Digits(va_arg(arguments, unsigned int), 10, false));
        return true;
    case 'x':
    case 'X':
        AppendField(line, conversion, {}, Digits(va_arg(arguments, unsigned int), 16, conversion.kind == 'X'));
        return true;
    case '%':
        line.Append('%');
        return true;
    default:
        return false;
    }
}

}  // namespace

WideString FormatWide(const WCHAR* format, std::va_list arguments)
{
    // A local copy, because a va_list parameter cannot be passed on by
    // reference where the type is an array.
    std::va_list pending;
    va_copy(pending, arguments);
    BoundedLine line;
    const WCHAR* p = format;
    while (*p) {
        if (*p != '%') {
            line.Append(*p++);
            continue;
        }
        Conversion conversion;
        const WCHAR* const start = p;
        p = ParseConversion(p + 1, conversion);
        if (!AppendConversion(line, conversion, pending)) {
            line.Append(start, p);
        }
    }
    va_end(pending);
    return line.Take();
}

}  // namespace refhost
