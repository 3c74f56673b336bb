# Run by `cmake --install` (and CPack) for each of the catalogue server's
# systemd units: QELM_UNIT_SOURCE, written for a program in /usr/local, is
# installed as lib/systemd/system/QELM_UNIT_NAME under the prefix installed to,
# pointing at the program and documents there.
file(READ "${QELM_UNIT_SOURCE}" text)
string(REPLACE "/usr/local/bin/" "${CMAKE_INSTALL_PREFIX}/bin/" text "${text}")
string(REPLACE "/usr/local/share/doc/qelm/" "${CMAKE_INSTALL_PREFIX}/share/doc/qelm/" text "${text}")
# The comment's manual steps (copying the program and the unit) are done.
string(REGEX REPLACE "#   install -m 755 [^\n]*\n#   cp [^\n]*\n" "" text "${text}")
string(REPLACE "Install the program and the CD folder, then:" "Put a CD folder in /srv/qelm/cd, then:" text "${text}")
set(unit "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/system/${QELM_UNIT_NAME}")
message(STATUS "Installing: ${unit}")
file(WRITE "${unit}" "${text}")
file(CHMOD "${unit}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
