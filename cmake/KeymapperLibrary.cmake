# keymapper: the key mapper itself (keymapper.dll / libkeymapper.so). Its
# sources are compiled once and linked both as the shared library that hosts
# load and as a static library for the unit tests.
file(GLOB KM_LIBRARY_SOURCES CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/keymap/*.cpp
     ${PROJECT_SOURCE_DIR}/settings/*.cpp
     ${PROJECT_SOURCE_DIR}/keyboard/*.cpp
     ${PROJECT_SOURCE_DIR}/jog/*.cpp
     ${PROJECT_SOURCE_DIR}/mapper/*.cpp)
# The string table is compiled with the library (KM_LIBRARY_RESOURCES, from resources/).

add_library(keymapper_objects OBJECT ${KM_LIBRARY_SOURCES} ${KM_LIBRARY_RESOURCES})
target_compile_definitions(keymapper_objects PRIVATE KEYMAPPER_BUILD)
km_project_target(keymapper_objects)
target_link_libraries(keymapper_objects INTERFACE kmhost)
target_include_directories(keymapper_objects PRIVATE $<TARGET_PROPERTY:kmhost,INTERFACE_INCLUDE_DIRECTORIES>)

km_shared_and_static(keymapper keymapper_objects KEYMAPPER_STATIC)
