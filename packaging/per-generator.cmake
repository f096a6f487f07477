# cpack reads this before each kind of package it makes.  An archive unpacks
# into a folder named after itself, a Debian package into the root.
if(CPACK_GENERATOR MATCHES "^(TGZ|ZIP)$")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
