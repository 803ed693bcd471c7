# Read by CPack before NSIS packs: every file to be installed carries the release's time, from the
# changelog, so that the installer is the same whatever the clock said when it was built.
set(Staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(NOT IS_DIRECTORY "${Staging}" OR NOT Staging MATCHES "/_CPack_Packages/")
    message(FATAL_ERROR "CPack's staging folder is not where it should be: '${Staging}'")
endif()
file(GLOB_RECURSE Staged LIST_DIRECTORIES true "${Staging}/*")
foreach(File IN LISTS Staged ITEMS "${Staging}")
    execute_process(COMMAND touch --no-dereference --date=@${CPACK_CLOSED_CURVE_SOURCE_DATE_EPOCH} ${File}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
