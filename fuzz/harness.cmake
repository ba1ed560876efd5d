# The fuzz harnesses and what they run on, as static libraries: the key
# mapper's and the reference host's own sources, with the host's file layer
# taken from memory (memory_file_system.cpp) instead of the disk, so that an
# input costs no system call. The fuzz build compiles them with libFuzzer's
# instrumentation (fuzz/CMakeLists.txt); the test builds compile them plainly
# for the replay of saved inputs (tests/CMakeLists.txt).

set(KM_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

# The sources of TARGET as full paths, into the variable OUT.
function(km_sources_of target out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    list(TRANSFORM sources PREPEND ${folder}/ REGEX "^[^/$]")
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# km_add_fuzz_harness(NAME [PLATFORM target] [COMPILE_OPTIONS opts...] [HARNESS_COMPILE_OPTIONS opts...])
# Creates the static library NAME (the harnesses) over NAME_library (the key
# mapper) and NAME_host (the reference host in memory). On POSIX systems they
# run on the stand-in PLATFORM, or on NAME_platform, a copy of its sources
# built for them. The key mapper and the host take COMPILE_OPTIONS; the
# harnesses and the stand-in's copy take HARNESS_COMPILE_OPTIONS: they are no
# subject of the fuzzing, and their coverage would only slow every input down.
function(km_add_fuzz_harness name)
    cmake_parse_arguments(H "" "PLATFORM" "COMPILE_OPTIONS;HARNESS_COMPILE_OPTIONS" ${ARGN})

    # The same sources as the key mapper's, the reference host's, the stored
    # format's and the stand-in's own targets, but for the host's file layer.
    km_sources_of(kmhost_objects host_sources)
    list(FILTER host_sources EXCLUDE REGEX "/file_system\\.cpp$")
    km_sources_of(kmformat format_sources)
    list(APPEND host_sources ${format_sources})
    km_sources_of(keymapper_objects library_sources)
    # The layer titles come from the string table that the library registers
    # at start-up; a resource script would be dropped from an archive anyway.
    list(FILTER library_sources EXCLUDE REGEX "\\.rc$")
    set(harness_sources
        ${KM_FUZZ_DIR}/differential_harness.cpp
        ${KM_FUZZ_DIR}/fuzz_host.cpp
        ${KM_FUZZ_DIR}/guarded_read.cpp
        ${KM_FUZZ_DIR}/harness_failure.cpp
        ${KM_FUZZ_DIR}/reader_harness.cpp
        ${KM_FUZZ_DIR}/settings_file_builder.cpp
        ${KM_FUZZ_DIR}/settings_names.cpp
        ${KM_FUZZ_DIR}/store_harness.cpp
        ${KM_FUZZ_DIR}/store_model.cpp)

    add_library(${name}_host STATIC ${host_sources} ${KM_FUZZ_DIR}/memory_file_system.cpp)
    add_library(${name}_library STATIC ${library_sources})
    add_library(${name} STATIC ${harness_sources})
    km_project_target(${name})
    target_compile_options(${name} PRIVATE ${H_HARNESS_COMPILE_OPTIONS})
    if(NOT WIN32 AND H_PLATFORM)
        target_link_libraries(${name}_host PUBLIC ${H_PLATFORM})
    elseif(NOT WIN32)
        km_sources_of(kmplatform platform_sources)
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
