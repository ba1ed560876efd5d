# The fuzz harnesses and what they run on, as static libraries: the key
# mapper's and the reference host's own sources, with the host's file layer
# taken from memory (memory_file_system.cpp) instead of the disk, so that an
# input costs no system call. The fuzz build compiles them with libFuzzer's
# instrumentation (fuzz/CMakeLists.txt); the test builds compile them plainly
# for the replay of saved inputs (tests/CMakeLists.txt).

set(KM_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# km_add_fuzz_harness(NAME [PLATFORM target] [COMPILE_OPTIONS opts...] [HARNESS_COMPILE_OPTIONS opts...])
# Creates the static library NAME (the harnesses) over NAME_library (the key
# mapper) and NAME_host (the reference host in memory). On POSIX systems they
# run on the stand-in PLATFORM, or on NAME_platform, a copy of its sources
# built for them. The key mapper and the host take COMPILE_OPTIONS; the
# harnesses and the stand-in's copy take HARNESS_COMPILE_OPTIONS: they are no
# subject of the fuzzing, and their coverage would only slow every input down.
function(km_add_fuzz_harness name)
    cmake_parse_arguments(H "" "PLATFORM" "COMPILE_OPTIONS;HARNESS_COMPILE_OPTIONS" ${ARGN})

    file(GLOB host_sources CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/refhost/*.cpp
         ${PROJECT_SOURCE_DIR}/refhost/settings/*.cpp
         ${PROJECT_SOURCE_DIR}/refhost/${KM_PLATFORM_DIR}/*.cpp)
    list(FILTER host_sources EXCLUDE REGEX "/file_system\\.cpp$")
    file(GLOB harness_sources CONFIGURE_DEPENDS ${KM_FUZZ_DIR}/*.cpp)
    list(FILTER harness_sources EXCLUDE REGEX "/memory_file_system\\.cpp$")
    # The layer titles come from the string table that the library registers
    # at start-up; a resource script would be dropped from an archive anyway.
    list(FILTER KM_LIBRARY_RESOURCES EXCLUDE REGEX "\\.rc$")

    add_library(${name}_host STATIC ${host_sources} ${KM_FUZZ_DIR}/memory_file_system.cpp)
    add_library(${name}_library STATIC ${KM_LIBRARY_SOURCES} ${KM_LIBRARY_RESOURCES})
    add_library(${name} STATIC ${harness_sources})
    km_project_target(${name})
    target_compile_options(${name} PRIVATE ${H_HARNESS_COMPILE_OPTIONS})
    if(NOT WIN32 AND H_PLATFORM)
        target_link_libraries(${name}_host PUBLIC ${H_PLATFORM})
    elseif(NOT WIN32)
        file(GLOB platform_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/posix/*.cpp)
        add_library(${name}_platform STATIC ${platform_sources})
        target_compile_definitions(${name}_platform PRIVATE KMPLATFORM_BUILD)
        target_compile_options(${name}_platform PRIVATE ${H_HARNESS_COMPILE_OPTIONS})
        km_project_target(${name}_platform)
        target_link_libraries(${name}_host PUBLIC ${name}_platform)
    endif()
    target_link_libraries(${name} PUBLIC ${name}_library)
    target_link_libraries(${name}_library PUBLIC ${name}_host)

    foreach(part ${name}_library ${name}_host)
        km_project_target(${part})
        target_compile_options(${part} PRIVATE ${H_COMPILE_OPTIONS})
    endforeach()
    # Everything is linked into the program itself: no import or export.
    target_compile_definitions(${name}_host PUBLIC KMHOST_STATIC KEYMAPPER_STATIC)
    # As in the reference host's own build: the file layer keeps its
    # file-local types out of the other sources.
    set_source_files_properties(${KM_FUZZ_DIR}/memory_file_system.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
