// ExtendPath: joins the parts of a path for the settings reader.
#include <algorithm>
#include <array>

#include "host/utility_library.h"
#include "refhost/boundary.h"
#include "refhost/file_system.h"
#include "refhost/wide_string.h"

namespace refhost {
namespace {

// The part with every separator written as the system's own.
WideString Normalised(const WCHAR* part)
{
    WideString text = CopyText(part);
    std::replace_if(text.begin(), text.end(), IsPathSeparator, kPathSeparator);
    return text;
}

// Appends a part so that exactly one separator lies where the two meet. The
// first part keeps its leading separators (a root, a network share).
void AppendPart(WideString& path, const WCHAR* part)
{
    WideString text = Normalised(part);
    if (path.empty()) {
        path = std::move(text);
        return;
    }
    const std::size_t start = text.find_first_not_of(kPathSeparator);
    if (start == WideString::npos) {
        return;
    }
    while (!path.empty() && path.back() == kPathSeparator) {
        path.pop_back();
    }
    path.push_back(kPathSeparator);
    path.append(text, start);
}

}  // namespace
}  // namespace refhost

extern "C" {

void ExtendPath(WCHAR* pszOut, const WCHAR* pszFolder, const WCHAR* pszSubFolder,
                const WCHAR* pszFileName)
{
    if (!pszOut) {
        return;
    }
    pszOut[0] = 0;
    refhost::CallGuarded([&] {
        refhost::WideString path;
        for (const WCHAR* part : std::array{pszFolder, pszSubFolder, pszFileName}) {
            refhost::AppendPart(path, part);
        }
        if (path.size() < XPATH_CAPACITY) {
            std::copy(path.begin(), path.end(), pszOut);
            pszOut[path.size()] = 0;
        }
    });
}

}  // extern "C"
