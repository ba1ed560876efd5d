// What a host relies on without calling anything: where the manager's members
// lie and which virtual slot each operation occupies.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "keyboard/key_map_manager.h"

namespace {

class LayoutProbe : public CKeyMapManager {
public:
    using CKeyMapManager::CKeyMapManager;

    std::vector<std::ptrdiff_t> MemberOffsets() const
    {
        const auto* const self = reinterpret_cast<const unsigned char*>(this);
        const auto at = [self](const void* member) { return static_cast<const unsigned char*>(member) - self; };
        return {at(&m_bLayersAdded),    at(&m_posInsertAfter),   at(&m_posBottomLayer), at(&m_posTopLayer),
                at(&m_bTopLayerEnabled), at(&m_bBottomLayerEnabled), at(&m_pMain)};
    }
};

TEST(ManagerLayout, MembersFollowTheVirtualTablePointerInTheirOrder)
{
    static_assert(sizeof(void*) == 8, "the expected offsets are those of a 64-bit build");
    const LayoutProbe probe(nullptr);
    EXPECT_EQ((std::vector<std::ptrdiff_t>{8, 16, 24, 32, 40, 44, 48}), probe.MemberOffsets());
    EXPECT_EQ(56u, sizeof(CKeyMapManager));
}

// The index of a virtual function's slot, from the pointer-to-member
// representation that both builds' compilers use (slot offset plus one).
template <class MemberFunction>
std::uintptr_t SlotOf(MemberFunction function)
{
    struct Representation {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    } representation{};
    static_assert(sizeof(function) == sizeof(representation));
    std::memcpy(&representation, &function, sizeof(representation));
    return (representation.pointer - 1) / sizeof(void*);
}

TEST(ManagerLayout, OperationsOccupyTheirSlotsInTheInterfacesOrder)
{
    const std::uintptr_t slots[] = {
        SlotOf(&CBaseKeyMapManager::RegisterModule),       SlotOf(&CBaseKeyMapManager::UnregisterModule),
        SlotOf(&CBaseKeyMapManager::DispatchVKey),         SlotOf(&CBaseKeyMapManager::DispatchTopLayerVKey),
        SlotOf(&CBaseKeyMapManager::GetCmdFromVKeyCode),   SlotOf(&CBaseKeyMapManager::RemoveCmdAtVKey),
        SlotOf(&CBaseKeyMapManager::SetKeyCode),           SlotOf(&CBaseKeyMapManager::ReloadKeyMaps),
        SlotOf(&CBaseKeyMapManager::SaveKeyMaps),          SlotOf(&CBaseKeyMapManager::RestoreFactorySettings),
        SlotOf(&CBaseKeyMapManager::EnableGlobalLayer),    SlotOf(&CBaseKeyMapManager::IsGlobalLayerEnabled),
        SlotOf(&CBaseKeyMapManager::IsKeyHandled),
    };
    for (std::uintptr_t index = 0; index < std::size(slots); ++index) {
        EXPECT_EQ(index, slots[index]) << "operation " << index;
    }
    // The manager's own declarations override, and so keep, the same slots.
    EXPECT_EQ(0u, SlotOf(&CKeyMapManager::RegisterModule));
    EXPECT_EQ(12u, SlotOf(&CKeyMapManager::IsKeyHandled));
}

}  // namespace
