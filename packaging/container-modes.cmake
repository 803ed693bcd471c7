# Run by CPack on the packages it has made: the members of a package's outer archive take their modes
# from the umask CPack ran under, so that a user whose umask lets the group write (0002, as on Ubuntu)
# would make other bytes than one with 0022. Each member's mode becomes 0644, as Debian's own tools
# write it; the header's mode field is 8 characters at byte 40 of each 60-byte member header.
foreach(Package IN LISTS CPACK_PACKAGE_FILES)
    file(SIZE ${Package} PackageSize)
    set(Header 8) # after the "!<arch>\n" magic
    while(Header LESS PackageSize)
        file(READ ${Package} Fields OFFSET ${Header} LIMIT 60)
        string(SUBSTRING "${Fields}" 48 10 MemberSize)
        string(STRIP "${MemberSize}" MemberSize)
        math(EXPR ModeField "${Header} + 40")
        execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$0\" bs=1 seek=$1 conv=notrunc status=none"
                                ${Package} ${ModeField}
                        COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR Header "${Header} + 60 + ${MemberSize} + ${MemberSize} % 2")
    endwhile()
endforeach()
