// The floor of any save: the bytes of a whole settings file written durably
// beside it and renamed over it (write, fsync, rename, fsync of the folder),
// as one writer that knows the new text does it.
#pragma once

#include <filesystem>
#include <string_view>

namespace kmbench {

// False, with the file left as it was, when a step fails.
bool DurableRewrite(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kmbench
