#include "platform/posix/key_state.h"

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/posix/modifier_keys.h"

namespace {

constexpr std::uint8_t kDown = 0x80;
constexpr std::uint8_t kPressedSinceQuery = 0x01;
constexpr UINT kKeyCount = 256;

// One atomic per key, so that threads may press, release and query at once.
// A generic modifier's slot holds only its pressed-since-query bit: whether it
// is down follows from its two sides when asked, so no thread can leave it
// out of step with them.
std::array<std::atomic<std::uint8_t>, kKeyCount> g_keys{};

bool IsDown(UINT vk) noexcept
{
    return (g_keys[vk].load() & kDown) != 0;
}

// Clears the pressed-since-query bit of vk and gives the state from before.
// Dispatch asks for three modifiers per key, which are mostly up and not
// pressed since: a plain load serves them without a locked write.
std::uint8_t TakeState(UINT vk) noexcept
{
    const std::uint8_t state = g_keys[vk].load();
    if ((state & kPressedSinceQuery) == 0) {
        return state;
    }
    return g_keys[vk].fetch_and(static_cast<std::uint8_t>(~kPressedSinceQuery));
}

SHORT ComposeState(bool down, std::uint8_t state) noexcept
{
    const bool pressedSinceQuery = (state & kPressedSinceQuery) != 0;
    const auto result = static_cast<std::uint16_t>((down ? 0x8000U : 0U) | (pressedSinceQuery ? 1U : 0U));
    return static_cast<SHORT>(result);
}

}  // namespace

namespace kmplatform {

void RecordKeyEvent(UINT vk, bool down) noexcept
{
    if (vk == 0 || vk >= kKeyCount) {
        return;
    }
    if (const kmplatform::ModifierKeys* generic = kmplatform::ModifierOfGeneric(vk)) {
        vk = generic->left;
    }
    if (!down) {
        g_keys[vk].fetch_and(static_cast<std::uint8_t>(~kDown));
        return;
    }
    g_keys[vk].fetch_or(kDown | kPressedSinceQuery);
    if (const kmplatform::ModifierKeys* modifier = kmplatform::ModifierOfSide(vk)) {
        g_keys[modifier->generic].fetch_or(kPressedSinceQuery);
    }
}

}  // namespace kmplatform

extern "C" {

SHORT WINAPI GetAsyncKeyState(int vKey)
{
    if (vKey < 0 || vKey >= static_cast<int>(kKeyCount)) {
        return 0;
    }
    const UINT vk = static_cast<UINT>(vKey);
    if (const kmplatform::ModifierKeys* modifier = kmplatform::ModifierOfGeneric(vk)) {
        const bool down = IsDown(modifier->left) || IsDown(modifier->right);
        return ComposeState(down, TakeState(vk));
    }
    const std::uint8_t state = TakeState(vk);
    return ComposeState((state & kDown) != 0, state);
}

SHORT WINAPI GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey >= static_cast<int>(kKeyCount)) {
        return 0;
    }
    const UINT vk = static_cast<UINT>(nVirtKey);
    bool down = IsDown(vk);
    if (const kmplatform::ModifierKeys* modifier = kmplatform::ModifierOfGeneric(vk)) {
        down = IsDown(modifier->left) || IsDown(modifier->right);
    }
    return ComposeState(down, 0);
}

}  // extern "C"
