# What `cmake --install` puts in place for a host developer: the key mapper
# and the reference host's services with the headers a host compiles against,
# the keymap tool with its sample settings, a CMake package (imported targets
# keymapper::keymapper and keymapper::kmhost) and a pkg-config file.
include(CMakePackageConfigHelpers)

set(KM_INSTALL_TARGETS keymapper kmhost)
if(NOT WIN32)
    # The POSIX stand-in for the Windows functions both libraries call.
    list(APPEND KM_INSTALL_TARGETS kmplatform)
endif()
install(TARGETS ${KM_INSTALL_TARGETS} EXPORT keymapperTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS keymap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/keymap/sample/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/keymapper/keymap-sample)

# The headers a host includes: the host record and the host's services, the
# reference host's controls, the entry points and both managers, with what
# their declarations need (the managers' layout, for a host that derives
# one). Each keeps its folder, as the sources include it.
set(KM_PUBLIC_HEADERS
    host/class_library.h
    host/command_service.h
    host/host_api.h
    host/host_record.h
    host/session.h
    host/settings_store.h
    host/utility_library.h
    refhost/reference_host.h
    mapper/entry_points.h
    keyboard/key_map_manager.h
    jog/jog_key_map_manager.h
    manager/base_key_map_manager.h
    manager/key_map_list.h
    manager/key_map_manager_impl.h
    keymap/base_key_map.h
    keymap/command_values.h
    keymap/input_families.h
    keymap/modifier_combination.h
    keymap/modifier_table.h
    keymap/wide_text.h
    stored_format/entry_syntax.h
    stored_format/stored_names.h
    platform/export.h
    platform/win32.h)
if(NOT WIN32)
    list(APPEND KM_PUBLIC_HEADERS platform/posix/win32_api.h)
endif()
foreach(header ${KM_PUBLIC_HEADERS})
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/keymapper/${folder})
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/generated/keymapper_export.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/keymapper)

set(KM_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/keymapper)
install(EXPORT keymapperTargets NAMESPACE keymapper:: DESTINATION ${KM_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/keymapperConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/keymapperConfig.cmake INSTALL_DESTINATION ${KM_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/keymapperConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/keymapperConfig.cmake ${PROJECT_BINARY_DIR}/keymapperConfigVersion.cmake
        DESTINATION ${KM_PACKAGE_DIR})

if(WIN32)
    set(KM_PC_LIBS "-lkeymapper -lkmhost")
else()
    set(KM_PC_LIBS "-lkeymapper -lkmhost -lkmplatform")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/keymapper.pc.in ${PROJECT_BINARY_DIR}/keymapper.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/keymapper.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
