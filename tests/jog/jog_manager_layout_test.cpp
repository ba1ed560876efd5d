// What a host relies on without calling anything: the jog manager's members
// lie where the keyboard manager's do.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "jog/jog_key_map_manager.h"
#include "keyboard/key_map_manager.h"

namespace {

// Checks the jog manager's binary layout from inside a derived class, which can name the inherited
// members, by subtracting the object's address from each member's. The offsets are compared with
// fixed numbers and the total size with the keyboard manager's.
class JogLayoutProbe : public CJogKeyMapManager {
public:
    using CJogKeyMapManager::CJogKeyMapManager;

    std::vector<std::ptrdiff_t> MemberOffsets() const
    {
        const auto* const self = reinterpret_cast<const unsigned char*>(this);
        const auto at = [self](const void* member) { return static_cast<const unsigned char*>(member) - self; };
        return {at(&m_bLayersAdded),    at(&m_posInsertAfter),      at(&m_posBottomLayer), at(&m_posTopLayer),
                at(&m_bTopLayerEnabled), at(&m_bBottomLayerEnabled), at(&m_pMain)};
    }
};

TEST(JogManagerLayout, MembersFollowTheVirtualTablePointerAsInTheKeyboardManager)
{
    static_assert(sizeof(void*) == 8, "the expected offsets are those of a 64-bit build");
    tagKQMain record{};
    const JogLayoutProbe probe(&record);
    // The first member follows the 8-byte virtual table pointer. The flag at 8 is padded to 16,
    // where three positions of 8 bytes start; two 4-byte switches share 40 to 47.
    EXPECT_EQ((std::vector<std::ptrdiff_t>{8, 16, 24, 32, 40, 44, 48}), probe.MemberOffsets());
    EXPECT_EQ(sizeof(CKeyMapManager), sizeof(CJogKeyMapManager));
}

}  // namespace
