# Read by CPack before NSIS packs: every file to be installed carries the release's time, from the
# changelog, so that the installer is the same whatever the clock said when it was built.
file(GLOB_RECURSE Staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(File IN LISTS Staged)
    execute_process(COMMAND touch --no-dereference --date=@${CPACK_CLOSED_CURVE_SOURCE_DATE_EPOCH} ${File}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
