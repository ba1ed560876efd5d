# Compiler settings shared by every target of the project.

if(KM_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
    # The DLLs and programs carry their C++ runtime inside, so that a host loads
    # keymapper.dll without shipping the compiler's runtime libraries.
    add_link_options(-static)
endif()

# Warnings for the project's own targets (not for the test framework).
function(km_target_warnings target)
    set(warnings -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wnon-virtual-dtor
                 -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference)
    if(KM_WARNINGS_AS_ERRORS)
        list(APPEND warnings -Werror)
    endif()
    # Only the C++ compiler: the Windows resource compiler shares the targets.
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${warnings}>")
endfunction()

# The repository root is the include root: "platform/win32.h", "host/...".
function(km_project_target target)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    km_target_warnings(${target})
endfunction()

# Links one object library twice: as the shared library NAME that hosts load,
# and as the static library NAME_static through which unit tests reach internal
# classes. Both take the object library's usage requirements with its objects;
# STATIC_DEFINE tells consumers of the static one to drop the import attributes.
function(km_shared_and_static name objects static_define)
    add_library(${name} SHARED)
    add_library(${name}_static STATIC)
    target_link_libraries(${name} PUBLIC ${objects})
    target_link_libraries(${name}_static PUBLIC ${objects})
    target_compile_definitions(${name}_static INTERFACE ${static_define})
    if(WIN32)
        set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "")
    endif()
endfunction()

# Windows programs of a cross build run under Wine, in a prefix inside the build
# tree; ctest and custom commands go through this wrapper.
if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(KM_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
