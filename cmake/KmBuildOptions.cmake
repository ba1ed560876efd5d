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
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
    km_target_warnings(${target})
endfunction()

# Links one object library twice: as the shared library NAME that hosts load,
# and as the static library NAME_static through which unit tests reach internal
# classes. The static one passes on all the object library's requirements
# (STATIC_DEFINE tells its consumers to drop the import attributes); the shared
# one only its headers, from the repository or, installed, include/keymapper.
function(km_shared_and_static name objects static_define)
    add_library(${name} SHARED)
    target_link_libraries(${name} PRIVATE ${objects})
    target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                               $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/keymapper>)
    if(WIN32)
        set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "")
    else()
        set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
        # The headers declare the stand-in's functions, which a host then calls.
        target_link_libraries(${name} INTERFACE kmplatform)
    endif()
    add_library(${name}_static STATIC)
    target_link_libraries(${name}_static PUBLIC ${objects})
    target_compile_definitions(${name}_static INTERFACE ${static_define})
endfunction()

# km_version_resource(TARGET FILE DESCRIPTION): on Windows, the version
# resource of the DLL or program FILE that TARGET builds (or whose objects it
# compiles), from the project's version.
function(km_version_resource target file description)
    if(NOT WIN32)
        return()
    endif()
    set(KM_VERSION_FILE ${file})
    set(KM_VERSION_DESCRIPTION ${description})
    if(file MATCHES "\\.dll$")
        set(KM_VERSION_FILE_TYPE VFT_DLL)
    else()
        set(KM_VERSION_FILE_TYPE VFT_APP)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/resources/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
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
