# Run by CPack on the staged files before it packs them: the folders the install made keep what the umask
# CPack ran under left of their modes, so that under 077 every folder of the package would be drwx------
# and only root would see the menu entry, the icons and the manual page. Each becomes 0755, as Debian's
# own tools make them; the files have their modes from the install already.
file(CHMOD_RECURSE ${CPACK_TEMPORARY_INSTALL_DIRECTORY}
     DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
