cmake_minimum_required(VERSION 3.25)
# Installs the build BUILD_DIR into a fresh folder PREFIX and compares the
# files it holds with EXPECTED, one path a line, in which VERSION_NUMBER stands for
# the project's version and CONFIG for the build type of the CMake package's
# per-configuration file.
# cmake -DBUILD_DIR=... -DPREFIX=... -DEXPECTED=... -DVERSION=... -P check_install_tree.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install ${BUILD_DIR} failed: ${status}")
endif()

file(GLOB_RECURSE installed RELATIVE ${PREFIX} LIST_DIRECTORIES false ${PREFIX}/*)
list(TRANSFORM installed REPLACE "keymapperTargets-[a-z]+\\.cmake$" "keymapperTargets-CONFIG.cmake")
file(STRINGS ${EXPECTED} expected)
list(TRANSFORM expected REPLACE "VERSION_NUMBER" "${VERSION}")

set(unexpected ${installed})
list(REMOVE_ITEM unexpected ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${installed})
if(unexpected OR missing)
    list(JOIN unexpected "\n  " unexpected)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "the install tree differs from ${EXPECTED}\ninstalled but not listed:\n  ${unexpected}\n"
                        "listed but not installed:\n  ${missing}")
endif()
list(LENGTH installed count)
message(STATUS "the install tree holds the ${count} files listed")
