// The path operations of the file layer that are the same on every system.
#include "refhost/file_system.h"

namespace refhost {

WideString JoinPath(const WideString& folder, const WideString& name)
{
    if (folder.empty() || IsPathSeparator(folder.back())) {
        return folder + name;
    }
    return folder + kPathSeparator + name;
}

WideString TemporaryPathFor(const WideString& path)
{
    return path + TEXT(".tmp");
}

}  // namespace refhost
