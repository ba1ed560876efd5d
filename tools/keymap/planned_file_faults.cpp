#include "tools/keymap/planned_file_faults.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "refhost/reference_host.h"
#include "tools/common/utf8_text.h"

namespace keymap_tool {

namespace {

// Paths as the store hands them, with either separator.
std::string Normalised(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace

struct PlannedFileFaults::Plan {
    std::string userFile;  // the end of the path that names the user's file
    std::set<unsigned> failedReads;
    std::set<unsigned> failedReplacements;
    unsigned reads = 0;
    unsigned replacements = 0;

    static BOOL Decide(void* context, RefHostFileCall call, const WCHAR* path)
    {
        Plan& plan = *static_cast<Plan*>(context);
        const std::string named = Normalised(kmtools::ToUtf8(path));
        if (named.size() < plan.userFile.size() ||
            named.compare(named.size() - plan.userFile.size(), plan.userFile.size(), plan.userFile) != 0) {
            return TRUE;
        }
        if (call == REFHOST_FILE_READ) {
            return plan.failedReads.count(++plan.reads) == 0 ? TRUE : FALSE;
        }
        return plan.failedReplacements.count(++plan.replacements) == 0 ? TRUE : FALSE;
    }
};

PlannedFileFaults::PlannedFileFaults(const std::filesystem::path& userFile)
{
    const std::optional<std::string> asked = kmtools::Utf8Environment("KEYMAP_FAIL_FILE_CALLS");
    if (!asked || asked->empty()) {
        return;
    }
    m_plan = std::make_unique<Plan>();
    // The user's folder and below: the base folder may be named another way.
    const std::filesystem::path tail = userFile.parent_path().parent_path().filename() / "Settings" / "Settings.ini";
    m_plan->userFile = Normalised(kmtools::Utf8Path(tail));
    std::istringstream items(*asked);
    std::string item;
    while (std::getline(items, item, ',')) {
        const std::size_t colon = item.find(':');
        const std::string kind = item.substr(0, colon);
        // A number that does not read is 0, which no call has.
        const unsigned number =
            colon == std::string::npos ? 0 : static_cast<unsigned>(std::strtoul(item.c_str() + colon + 1, nullptr, 10));
        (kind == "read" ? m_plan->failedReads : m_plan->failedReplacements).insert(number);
    }
    RefHost_SetFileFaultHook(&Plan::Decide, m_plan.get());
}

PlannedFileFaults::~PlannedFileFaults()
{
    if (m_plan) {
        RefHost_SetFileFaultHook(nullptr, nullptr);
    }
}

}  // namespace keymap_tool
