# cpack runs this between putting the files in place and packing them.  The
# folders it made went through the packager's umask; a package's folders are
# 0755 on every machine that unpacks it.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
