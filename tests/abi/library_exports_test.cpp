// The key mapper as a host binds it: loaded by file name at run time, its
// entry points found by their plain names and called through plain pointers,
// the managers reached through the host record's slots by virtual calls only.
// This program plays the host; it links the host's services and nothing of
// the key mapper.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "host/host_record.h"
#include "host/settings_store.h"
#include "jog/jog_key_map_manager.h"
#include "keyboard/key_map_manager.h"
#include "platform/win32.h"
#include "refhost/reference_host.h"
#include "tests/keymap/key_presses.h"
#include "tests/support/settings_folder.h"
#include "tools/common/library_loader.h"

namespace {

using kmtest::WideString;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using MapperEntryFunction = int (*)(tagKQMain*);
using XReadSettingFunction = LONG (*)(DWORD, DWORD, const WCHAR*, const WCHAR*, const WCHAR*, DWORD,
                                      void*, DWORD);
using MapperCacheUserProfileFunction = void (*)(int);
using MapperUserProfileTouchedFunction = void (*)();
using EnumMappingListFunction = void (*)(KeyMapEnumCallback, DWORD);
using JogModifierFunction = UINT (*)(UINT, int*, int*, int*);
using KeyboardModifierFunction = UINT (*)(int*, int*, int*);

constexpr UINT kKeyDown = 0x0100;  // WM_KEYDOWN

// The decorated names of the managers' static members, as a host that loads
// the library by name spells them. DWORD is unsigned long on Windows and
// unsigned int elsewhere, and the decoration says which.
std::string EnumMappingListName(const std::string& decoratedClass)
{
    // In the Itanium C++ name mangling, m stands for unsigned long and j for unsigned int. The
    // letter is needed twice: once for the callback's second parameter and once for the function's
    // own.
    const std::string dword = std::is_same_v<DWORD, unsigned long> ? "m" : "j";
    // The class comes with its length in front, as "14CKeyMapManager", and 15 is the length of
    // EnumMappingList. With a DWORD of unsigned long the result is
    // _ZN14CKeyMapManager15EnumMappingListEPFiP12tagKBMapInfomEm. The return type is not part of
    // the name, so a wrong one in EnumMappingListFunction would still bind.
    return "_ZN" + decoratedClass + "15EnumMappingListEPFiP12tagKBMapInfo" + dword + "E" + dword;
}

// One call of the command handler, copied by value so that a test can check it after the handler
// has returned. The key is the message's wParam, with a jog key's flag bits still in it.
struct FiredCommand {
    WideString module;
    UINT cmd;
    LONG toggle;
    UINT message;
    WPARAM key;
};

class LibraryExportsTest : public ::testing::Test {
protected:
    // Being a member of the base fixture, the library is loaded before the members of a derived
    // fixture exist and goes after them. RemoveMapper can therefore still be called in TearDown.
    kmtools::LoadedLibrary library{kmtools::ProgramFolder() / kmtools::KeymapperFileName()};
};

TEST_F(LibraryExportsTest, LoadsByFileName)
{
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
}

TEST_F(LibraryExportsTest, SettingsReaderIsBoundByPlainNames)
{
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    auto readSetting = library.Bind<XReadSettingFunction>("XReadSetting");
    auto cacheUserProfile = library.Bind<MapperCacheUserProfileFunction>("MapperCacheUserProfile");
    auto userProfileTouched = library.Bind<MapperUserProfileTouchedFunction>("MapperUserProfileTouched");
    ASSERT_NE(readSetting, nullptr);
    ASSERT_NE(cacheUserProfile, nullptr);
    ASSERT_NE(userProfileTouched, nullptr);

    // No user folder and no base folder: nothing can be read, with the cache on or off.
    DWORD value = 0xDEADBEEF;
    // InitMapper has not been called here, so the reader must cope without a host record from this
    // test. A failed read returns 0 and leaves the buffer alone; the last check finds the start
    // value intact after both reads.
    EXPECT_EQ(readSetting(2, 0xFC00, nullptr, TEXT("KEYBOARD_Editor"), TEXT("NONE"), 0, &value, 4), 0);
    cacheUserProfile(1);
    EXPECT_EQ(readSetting(2, 0xFC00, nullptr, TEXT("KEYBOARD_Editor"), TEXT("NONE"), 0, &value, 4), 0);
    userProfileTouched();
    cacheUserProfile(0);
    EXPECT_EQ(value, 0xDEADBEEFu);
}

// A host around the loaded library: a settings folder with factory
// assignments for "Editor" on the keyboard and on the jog, a host record, and
// a command handler that records what fires.
class HostedLibraryTest : public LibraryExportsTest {
protected:
    // When an assertion fails here, GoogleTest skips the test body but still runs TearDown, which
    // then finds the record's manager slots null.
    void SetUp() override
    {
        ASSERT_TRUE(library.IsLoaded()) << library.Error();
        // Keyboard dispatch takes its combination from the held modifier keys, so one left down by
        // an earlier test would select another list.
        kmtest::KeyPresses::ReleaseModifierKeys();
        m_folder.CreateFolders();
        // Each entry is a key and a command in hexadecimal, and the DW value counts the entries.
        // Key 0x41 gives 0x21 on the keyboard but 0x31 on the jog, so a manager that read the
        // other family's section would be noticed.
        m_folder.Write(SETTINGS_SCOPE_ALL_USERS, "[KEYBOARD_FACTORY_Editor]\r\n"
                                                 "SHIFT_DW=1\r\nSHIFT_SZ=00000041:00000021;\r\n"
                                                 "[JOG_FACTORY_Editor]\r\n"
                                                 "SHIFT_DW=1\r\nSHIFT_SZ=00000041:00000031;\r\n");
        const WideString base = m_folder.WideBasePath();
        m_record.cbSize = sizeof m_record;
        m_record.dwVersion = KQMAIN_VERSION;
        // Only the characters are copied. The terminating NUL comes from the zero-initialised
        // record, so the path has to be shorter than the array.
        std::copy(base.begin(), base.end(), m_record.szBasePath);
        // The fixture itself is the context that RecordCommand casts back in order to reach
        // m_fired.
        RefHost_SetCommandHandler(&HostedLibraryTest::RecordCommand, this);
    }

    void TearDown() override
    {
        // A test that has already removed the mapper leaves this slot null. One that stopped early
        // at a failed assertion has not, and its managers are removed here while the library is
        // still loaded.
        if (m_record.pKeyMapManager != nullptr) {
            if (auto removeMapper = library.Bind<MapperEntryFunction>("RemoveMapper")) {
                removeMapper(&m_record);
            }
        }
        RefHost_Reset();
        kmtest::KeyPresses::ReleaseModifierKeys();
    }

    std::string UserFileText() const { return m_folder.Read(SETTINGS_SCOPE_CURRENT_USER); }

    // The names that an exported enumeration reports, each with its title.
    std::vector<std::string> Enumerate(const std::string& decoratedClass) const
    {
        const auto enumerate = library.Bind<EnumMappingListFunction>(EnumMappingListName(decoratedClass).c_str());
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // list, hence the soft check followed by the test for null.
        EXPECT_NE(nullptr, enumerate) << decoratedClass;
        std::vector<std::string> listed;
        if (enumerate != nullptr) {
            // The callback's only user argument is a DWORD, too narrow for a pointer in a 64-bit
            // build, so the list travels in a static. It is set just for the call; the constant
            // 0x77 lets List check that the user argument arrives unchanged.
            s_listed = &listed;
            enumerate(&HostedLibraryTest::List, 0x77);
            s_listed = nullptr;
        }
        return listed;
    }

    tagKQMain m_record{};
    std::vector<FiredCommand> m_fired;

private:
    static int RecordCommand(void* context, const WCHAR* module, UINT cmd, LONG toggle, int, MSG* message)
    {
        static_cast<HostedLibraryTest*>(context)->m_fired.push_back(
            {module != nullptr ? WideString(module) : WideString(), cmd, toggle, message->message, message->wParam});
        return 1;
    }

    // Each character is cut to a char, which is exact only for ASCII names and titles such as the
    // ones used here.
    static std::string Ascii(const WCHAR* text)
    {
        std::string ascii;
        for (; *text != 0; ++text) {
            ascii.push_back(static_cast<char>(*text));
        }
        return ascii;
    }

    static int List(tagKBMapInfo* info, DWORD user)
    {
        EXPECT_EQ(0x77u, user);
        s_listed->push_back(Ascii(info->szName) + " / " + Ascii(info->szTitle));
        // Returning 0 lets the enumeration go on; the expected lists with two entries depend on
        // it.
        return 0;
    }

    inline static std::vector<std::string>* s_listed = nullptr;
    kmtest::SettingsFolder m_folder;  // both paths point into it from construction to destruction
};

// The blocks build on each other and must stay in this order: the entries set under "save" are the
// ones that "reload" reads back, and the jog entry among them is fired again after
// UnregisterMapper.
TEST_F(HostedLibraryTest, AHostDrivesBothManagersFromStartToStop)
{
    const auto initMapper = library.Bind<MapperEntryFunction>("InitMapper");
    const auto removeMapper = library.Bind<MapperEntryFunction>("RemoveMapper");
    const auto unregisterMapper = library.Bind<MapperEntryFunction>("UnregisterMapper");
    const auto cacheUserProfile = library.Bind<MapperCacheUserProfileFunction>("MapperCacheUserProfile");
    const auto userProfileTouched = library.Bind<MapperUserProfileTouchedFunction>("MapperUserProfileTouched");
    const auto readSetting = library.Bind<XReadSettingFunction>("XReadSetting");
    ASSERT_TRUE(initMapper && removeMapper && unregisterMapper && cacheUserProfile && userProfileTouched &&
                readSetting);

    ASSERT_EQ(1, initMapper(&m_record));
    // These are assertions, not expectations, because the references below dereference both slots.
    ASSERT_NE(nullptr, m_record.pKeyMapManager);
    ASSERT_NE(nullptr, m_record.pJogKeyMapManager);
    CBaseKeyMapManager& keyboard = *m_record.pKeyMapManager;
    CBaseKeyMapManager& jog = *m_record.pJogKeyMapManager;

    {
        SCOPED_TRACE("register");
        for (CBaseKeyMapManager* manager : {&keyboard, &jog}) {
            EXPECT_EQ(1, manager->RegisterModule(7, nullptr, TEXT("Editor"), TEXT("Text Editor"), 0));
            EXPECT_EQ(0, manager->RegisterModule(7, nullptr, TEXT("Editor"), TEXT("Text Editor"), 0));
        }
    }
    {
        SCOPED_TRACE("a keyboard key with Shift held");
        kmtest::KeyPresses keys;
        ASSERT_TRUE(keys.Press({VK_LSHIFT}));
        // The key data follows the layout of WM_KEYDOWN: repeat count 1 in the low word and scan
        // code 0x1E in bits 16 to 23. With Shift held, 'A' (0x41) finds the SHIFT entry and gives
        // 0x21.
        EXPECT_EQ(0x21u, keyboard.DispatchVKey(TEXT("Editor"), kKeyDown, 'A', 0x001E0001));
        EXPECT_EQ(0u, jog.DispatchVKey(TEXT("Editor"), kKeyDown, 'A', 0x001E0001)) << "not a jog message";
        ASSERT_EQ(1u, m_fired.size());
        EXPECT_EQ(WideString(TEXT("Editor")), m_fired[0].module);
        EXPECT_EQ(0x21u, m_fired[0].cmd);
        EXPECT_EQ(1, m_fired[0].toggle);
        EXPECT_EQ(kKeyDown, m_fired[0].message);
    }
    {
        SCOPED_TRACE("a jog key with bit 28 set, the keyboard's Shift released");
        m_fired.clear();
        // Bit 28 selects SHIFT and the low 28 bits leave 0x41, so the factory entry gives 0x31.
        // The plain 0x41 on the next line means NONE, where the jog has nothing, so only the first
        // call is recorded.
        EXPECT_EQ(0x31u, jog.DispatchVKey(TEXT("Editor"), WM_JOGKEY, 0x10000041, 0));
        EXPECT_EQ(0u, jog.DispatchVKey(TEXT("Editor"), WM_JOGKEY, 0x41, 0)) << "no assignment under NONE";
        ASSERT_EQ(1u, m_fired.size());
        EXPECT_EQ(0x31u, m_fired[0].cmd);
        EXPECT_EQ(WM_JOGKEY, m_fired[0].message);
        EXPECT_EQ(WPARAM{0x10000041}, m_fired[0].key);
    }
    {
        SCOPED_TRACE("enumerate");
        // The test registers Editor alone; the TopLayer entry with its title is reported by both
        // managers all the same.
        const std::vector<std::string> expected{"Editor / Text Editor", "TopLayer / Global Shortcuts"};
        EXPECT_EQ(expected, Enumerate("14CKeyMapManager"));
        EXPECT_EQ(expected, Enumerate("17CJogKeyMapManager"));
    }
    {
        SCOPED_TRACE("save");
        // The second argument is the combination, 0 for NONE and 2 for CTRL. The third is the
        // owner, needed in the top layer, whose entries may belong to different modules, and null
        // in a module's own map.
        ASSERT_EQ(1, keyboard.SetKeyCode(TEXT("Editor"), 0, nullptr, 'B', 0x22));
        ASSERT_EQ(1, jog.SetKeyCode(TEXT("TopLayer"), 2, TEXT("Editor"), 0x43, 0x32));
        keyboard.SaveKeyMaps(nullptr);
        jog.SaveKeyMaps(nullptr);
        const std::string saved = UserFileText();
        EXPECT_THAT(saved, HasSubstr("[KEYBOARD_Editor]\r\nNONE_SZ=00000042:00000022;\r\nNONE_DW=1\r\n"));
        // Combinations without entries are written as a zero count with no list. A global entry
        // carries its owner's name and a blank before the key and command.
        EXPECT_THAT(saved, HasSubstr("[JOG_TopLayer]\r\nNONE_DW=0\r\nSHIFT_DW=0\r\n"
                                     "CTRL_SZ=Editor 00000043:00000032;\r\nCTRL_DW=1\r\n"));
    }
    {
        SCOPED_TRACE("reload, with the profile cache on");
        cacheUserProfile(1);
        // Both entries are taken out of memory first, so the lookups after the reload can succeed
        // only with what was read from the user file.
        ASSERT_EQ(1, keyboard.RemoveCmdAtVKey(TEXT("Editor"), 0, 'B'));
        ASSERT_EQ(1, jog.RemoveCmdAtVKey(TEXT("TopLayer"), 2, 0x43));
        keyboard.ReloadKeyMaps(TEXT("Editor"));
        jog.ReloadKeyMaps(nullptr);
        EXPECT_EQ(0x22u, keyboard.GetCmdFromVKeyCode(TEXT("Editor"), 0, 'B', nullptr, 0));
        // The combination comes from the argument 2, and the flag bit in the code is dropped:
        // 0x20000043 is looked up as 0x43.
        EXPECT_EQ(0x32u, jog.GetCmdFromVKeyCode(TEXT("TopLayer"), 2, 0x20000043, nullptr, 0));
        EXPECT_NE(0u, m_record.dwSettingsTick) << "the reads went through the cache";
        DWORD count = 0;
        // Asking for CTRL yields the saved CTRL_DW value, the count of one entry.
        EXPECT_EQ(1, readSetting(2, 0, nullptr, TEXT("JOG_TopLayer"), TEXT("CTRL"), 0, &count, sizeof count));
        EXPECT_EQ(1u, count);
        userProfileTouched();
        EXPECT_EQ(0u, m_record.dwSettingsTick);
        cacheUserProfile(0);
    }
    {
        SCOPED_TRACE("UnregisterMapper leaves the jog manager alone");
        jog.EnableGlobalLayer(KMF_TOPLAYER, TRUE);
        EXPECT_EQ(1, unregisterMapper(&m_record));
        // The keyboard's maps are gone, yet its manager object is still there to be called: the
        // lookup on the next line simply gives 0.
        EXPECT_THAT(Enumerate("14CKeyMapManager"), IsEmpty());
        EXPECT_EQ(0u, keyboard.GetCmdFromVKeyCode(TEXT("Editor"), 0, 'B', nullptr, 0));
        EXPECT_THAT(Enumerate("17CJogKeyMapManager"),
                    ElementsAre("Editor / Text Editor", "TopLayer / Global Shortcuts"));
        m_fired.clear();
        // Bit 29 selects CTRL, where the top layer holds 0x43 for Editor's command 0x32. A key
        // taken by that layer gives 0, so the recorded command is the only sign that it fired.
        EXPECT_EQ(0u, jog.DispatchVKey(TEXT("Editor"), WM_JOGKEY, 0x20000043, 0)) << "taken by the top layer";
        ASSERT_EQ(1u, m_fired.size());
        EXPECT_EQ(0x32u, m_fired[0].cmd);
    }
    {
        SCOPED_TRACE("RemoveMapper, twice");
        // Removal empties both slots, and the references taken from them are not used from here
        // on. The exported enumeration still works and lists nothing, and a second removal returns
        // 0.
        EXPECT_EQ(1, removeMapper(&m_record));
        EXPECT_EQ(nullptr, m_record.pKeyMapManager);
        EXPECT_EQ(nullptr, m_record.pJogKeyMapManager);
        EXPECT_THAT(Enumerate("17CJogKeyMapManager"), IsEmpty());
        EXPECT_EQ(0, removeMapper(&m_record));
    }
}

TEST_F(HostedLibraryTest, TheJogManagersModifierFunctionsAreBoundByTheirDecoratedNames)
{
    // In the decorated names S0_ repeats the type int*. Both functions are static, so they are
    // called here without a manager and without InitMapper.
    const auto fromCode = library.Bind<JogModifierFunction>("_ZN17CJogKeyMapManager14GetAktModifierEjPiS0_S0_");
    const auto fromKeyboard =
        library.Bind<KeyboardModifierFunction>("_ZN17CJogKeyMapManager16GetAktKBModifierEPiS0_S0_");
    ASSERT_NE(nullptr, fromCode);
    ASSERT_NE(nullptr, fromKeyboard);
    // The value -1 is no valid answer, so the checks also prove that all three outputs are
    // written.
    int shift = -1;
    int ctrl = -1;
    int alt = -1;
    kmtest::KeyPresses keys;
    ASSERT_TRUE(keys.Press({VK_LMENU}));
    // Bits 28 and 29 together mean SHIFTCTRL, combination 4. The left Alt key is held during the
    // call, yet alt comes back 0, because only the code is read.
    EXPECT_EQ(4u, fromCode(0x30000041, &shift, &ctrl, &alt));
    EXPECT_EQ((std::vector<int>{1, 1, 0}), (std::vector<int>{shift, ctrl, alt}));
    // The same variables are passed again and must be overwritten: the held Alt key alone gives
    // combination 3.
    EXPECT_EQ(3u, fromKeyboard(&shift, &ctrl, &alt));
    EXPECT_EQ((std::vector<int>{0, 0, 1}), (std::vector<int>{shift, ctrl, alt}));
}

}  // namespace
