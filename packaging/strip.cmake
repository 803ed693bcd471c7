# Run by CPack on the staged files before it packs them: strips the executables as Debian's own tools
# do, symbols and the compiler's notes both, so that the package carries no debugging leftovers.
file(GLOB Executables "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(Executable IN LISTS Executables)
    execute_process(COMMAND ${CPACK_CLOSED_CURVE_STRIP} --remove-section=.comment --remove-section=.note
                            ${Executable}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
