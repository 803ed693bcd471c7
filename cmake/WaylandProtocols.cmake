# Client glue for Wayland protocols, generated from their XML by wayland-scanner at build time.

pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(WAYLAND_SCANNER_FROM_PKGCONFIG wayland-scanner wayland_scanner)
find_program(WAYLAND_SCANNER NAMES wayland-scanner HINTS ${WAYLAND_SCANNER_FROM_PKGCONFIG} REQUIRED)
if(NOT WAYLAND_PROTOCOLS_DIR)
    message(FATAL_ERROR "wayland-protocols not found (Debian: wayland-protocols)")
endif()

# Adds to Target the header and the code for the protocol in Xml; the header is included by its name,
# e.g. "pointer-constraints-unstable-v1-client-protocol.h".
function(closed_curve_wayland_protocol Target Xml)
    get_filename_component(Name ${Xml} NAME_WE)
    set(Folder ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
    set(Header ${Folder}/${Name}-client-protocol.h)
    set(Code ${Folder}/${Name}-protocol.c)
    add_custom_command(OUTPUT ${Header}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${Folder}
        COMMAND ${WAYLAND_SCANNER} client-header ${Xml} ${Header}
        DEPENDS ${Xml} VERBATIM)
    add_custom_command(OUTPUT ${Code}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${Folder}
        COMMAND ${WAYLAND_SCANNER} private-code ${Xml} ${Code}
        DEPENDS ${Xml} VERBATIM)
    target_sources(${Target} PRIVATE ${Header} ${Code})
    target_include_directories(${Target} PRIVATE ${Folder})
    target_link_libraries(${Target} PRIVATE PkgConfig::WAYLAND_CLIENT)
endfunction()
