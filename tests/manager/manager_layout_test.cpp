// What a host relies on without calling anything: where a manager's members
// lie and which virtual slot each operation occupies, the same in both
// managers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/manager/manager_fixture.h"

namespace {

// Measures the binary layout of the manager classes instead of their behaviour. A probe derived
// from a manager takes the distance of each member from the start of the object, and typed tests
// compare these distances with fixed numbers. Slot indexes are read out of pointers to virtual
// member functions, first through the interface and then through each manager. No operation is
// called on the way.
template <class Exported>
class LayoutProbe : public Exported {
public:
    using Exported::Exported;

    std::vector<std::ptrdiff_t> MemberOffsets() const
    {
        const auto* const self = reinterpret_cast<const unsigned char*>(this);
        // The probe adds no members and no virtual functions, so a distance from its own start is
        // also the distance within the manager it derives from.
        const auto at = [self](const void* member) { return static_cast<const unsigned char*>(member) - self; };
        return {at(&this->m_bLayersAdded),      at(&this->m_posInsertAfter),   at(&this->m_posBottomLayer),
                at(&this->m_posTopLayer),       at(&this->m_bTopLayerEnabled), at(&this->m_bBottomLayerEnabled),
                at(&this->m_pMain)};
    }
};

template <class UnderTest>
class ManagerLayoutTest : public ::testing::Test {};
TYPED_TEST_SUITE(ManagerLayoutTest, kmtest::BothManagers, kmtest::ManagerName);

TYPED_TEST(ManagerLayoutTest, MembersFollowTheVirtualTablePointerInTheirOrder)
{
    using Exported = typename TypeParam::Exported;
    static_assert(sizeof(void*) == 8, "the expected offsets are those of a 64-bit build");
    tagKQMain record{};
    const LayoutProbe<Exported> withoutRecord(nullptr);
    const LayoutProbe<Exported> withRecord(&record);
    // The first member starts behind the 8-byte table pointer. The two switches share the eight
    // bytes from 40 to 47, and the record pointer at 48 ends at 56, the size expected below.
    EXPECT_EQ((std::vector<std::ptrdiff_t>{8, 16, 24, 32, 40, 44, 48}), withoutRecord.MemberOffsets());
    EXPECT_EQ((std::vector<std::ptrdiff_t>{8, 16, 24, 32, 40, 44, 48}), withRecord.MemberOffsets());
    EXPECT_EQ(56u, sizeof(Exported));
    EXPECT_EQ(sizeof(CKeyMapManager), sizeof(Exported)) << "both managers lie alike";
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
    // Slot 2, for example, lies 16 bytes into the table and is held as 17; (17 - 1) / 8 gives 2
    // again.
    return (representation.pointer - 1) / sizeof(void*);
}

TEST(ManagerLayout, OperationsOccupyTheirSlotsInTheInterfacesOrder)
{
    // An entry's place in this array is the slot it must have. Since RegisterModule is expected in
    // slot 0, nothing virtual, not even a destructor, may be declared ahead of it.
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
}

TYPED_TEST(ManagerLayoutTest, TheManagersOwnDeclarationsKeepTheInterfacesSlots)
{
    using Exported = typename TypeParam::Exported;
    EXPECT_EQ(0u, SlotOf(&Exported::RegisterModule));
    EXPECT_EQ(12u, SlotOf(&Exported::IsKeyHandled));
}

}  // namespace
