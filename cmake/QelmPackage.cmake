# What `cmake --install` puts under the prefix (/usr in the package), and the
# Debian package of it (target package, CPack's DEB generator).
#
#   bin/                     qelmserve qelmcat reg regsvr32 qelmcom, and links to the programs below
#   lib/qelm/cd/             the CD folder as the cd target lays it out: qelmview, setup, halvik.so,
#                            rgsvr.swd, utils/ar500ptb, the catalogue and its documents, pages, movies
#   lib/qelm/kestrin/        kestrin.so, pdfbatch and the office worker they start (found beside them)
#   lib/systemd/system/      the catalogue server's units, not enabled
#   share/doc/qelm/          copyright, changelog, README and the format documents
#   share/man/man1/          a manual page for each command in bin/, from its --help
#
# The viewer and setup take their folder from the running program
# (/proc/self/exe), so bin/qelmview and bin/qelm-setup are symbolic links into
# the CD folder: started from the links they still find the CD beside them.
# pdfbatch finds the office worker beside its real file the same way.
include(GNUInstallDirs)

set(QELM_PACKAGE_MAINTAINER "QELM maintainers <qelm@example.org>"
    CACHE STRING "Maintainer of the Debian package (name <address>)")

set(qelm_lib_dir lib/qelm)
set(qelm_cd_install_dir ${qelm_lib_dir}/cd)
# A folder of its own below lib/qelm: libraries straight in lib/qelm would have
# CPack add a useless ldconfig call to the maintainer scripts.
set(qelm_converter_install_dir ${qelm_lib_dir}/kestrin)
set(qelm_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/qelm)
set(qelm_package_files ${CMAKE_BINARY_DIR}/package-files)

# Strips a program installed under another name (install(TARGETS) strips its
# own files when asked to: cmake --install --strip, or CPack's stripping).
function(qelm_install_renamed_program target destination name)
    install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${destination} RENAME ${name})
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${name}\"
                    RESULT_VARIABLE strip_result)
    if(NOT strip_result EQUAL 0)
        message(FATAL_ERROR \"cannot strip ${destination}/${name}\")
    endif()
endif()")
endfunction()

# A relative symbolic link bin/NAME -> ../TARGET_PATH, made in the build tree
# and installed as a link.
function(qelm_install_program_link name target_path)
    set(link ${qelm_package_files}/links/${name})
    file(MAKE_DIRECTORY ${qelm_package_files}/links)
    file(CREATE_LINK ../${target_path} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# Tools and the server, run from anywhere.
install(TARGETS qelmserve qelmcat reg regsvr32 qelmcom RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The CD folder: its static content and catalogue as the cd target assembled
# them, and its programs and library from their targets (stripped).
set(qelm_cd_programs qelmview setup qelmupdate)
string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" qelm_cd_dir_pattern "${QELM_CD_DIR}")
install(DIRECTORY ${QELM_CD_DIR}/ DESTINATION ${qelm_cd_install_dir}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    REGEX "^${qelm_cd_dir_pattern}/(qelmview|setup|qelmupdate|halvik\\.so|rgsvr\\.swd|utils/ar500ptb)$" EXCLUDE
    # The sample's edition key is the build's test key: a package trusts no editions.
    REGEX "^${qelm_cd_dir_pattern}/edicao\\.pub$" EXCLUDE)
install(TARGETS ${qelm_cd_programs} RUNTIME DESTINATION ${qelm_cd_install_dir})
install(TARGETS halvik LIBRARY DESTINATION ${qelm_cd_install_dir})
install(TARGETS ar500ptb RUNTIME DESTINATION ${qelm_cd_install_dir}/utils)
qelm_install_renamed_program(regsvr32 ${qelm_cd_install_dir} rgsvr.swd)
qelm_install_program_link(qelmview ${qelm_cd_install_dir}/qelmview)
qelm_install_program_link(qelm-setup ${qelm_cd_install_dir}/setup)
qelm_install_program_link(qelmupdate ${qelm_cd_install_dir}/qelmupdate)

# The converter: the component library, its batch program and their worker.
install(TARGETS kestrin LIBRARY DESTINATION ${qelm_converter_install_dir})
install(TARGETS pdfbatch qelmofficeworker RUNTIME DESTINATION ${qelm_converter_install_dir})
qelm_install_program_link(pdfbatch ${qelm_converter_install_dir}/pdfbatch)

# The server's units, pointing at the installed program and documents (the
# prefix is known only when installing). They are installed only: an
# administrator enables the one wanted.
foreach(unit qelmserve.service qelmserve@.service)
    install(CODE "set(QELM_UNIT_SOURCE \"${PROJECT_SOURCE_DIR}/server/${unit}\")
set(QELM_UNIT_NAME \"${unit}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/QelmInstallUnit.cmake\")")
endforeach()

# A manual page for each command in bin/, from its --help.
set(qelm_man_pages
    qelmview qelmview "viewer of the offline catalogue of construction specifications"
    qelm-setup setup "installs a catalogue CD for the user and starts the viewer"
    qelmupdate qelmupdate "takes the newest signed edition of the catalogue over HTTP"
    pdfbatch pdfbatch "converts the pending documents of the authoring database to PDF"
    qelmserve qelmserve "serves the catalogue of a CD folder to any browser"
    qelmcat qelmcat "makes, fills and reads catalogue files and sample CD content"
    reg reg "queries and changes the registry hive"
    regsvr32 regsvr32 "registers self-registering component libraries"
    qelmcom qelmcom "creates a component by its ProgID and calls one of its methods")
set(qelm_man_files "")
while(qelm_man_pages)
    list(POP_FRONT qelm_man_pages command target summary)
    set(page ${qelm_package_files}/man/${command}.1.gz)
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${command} "-DSUMMARY=${summary}"
                -DVERSION=${PROJECT_VERSION} -DOUTPUT=${page} -P ${CMAKE_CURRENT_LIST_DIR}/QelmManPage.cmake
        DEPENDS ${target} ${CMAKE_CURRENT_LIST_DIR}/QelmManPage.cmake
        COMMENT "Manual page of ${command}"
        VERBATIM)
    list(APPEND qelm_man_files ${page})
endwhile()
add_custom_target(qelm_man_pages ALL DEPENDS ${qelm_man_files})
install(FILES ${qelm_man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Documents, the copyright file and the changelog Debian's tools look for
# (compressed with gzip -9n: no name or time stamp in the file).
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/copyright ${qelm_package_files}/copyright COPYONLY)
string(TIMESTAMP qelm_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/changelog.in ${qelm_package_files}/changelog @ONLY)
find_program(QELM_GZIP gzip REQUIRED)
execute_process(COMMAND ${QELM_GZIP} -9nc ${qelm_package_files}/changelog
    OUTPUT_FILE ${qelm_package_files}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${qelm_package_files}/copyright ${qelm_package_files}/changelog.gz DESTINATION ${qelm_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/catalogue.md
              ${PROJECT_SOURCE_DIR}/docs/registry-export.md ${PROJECT_SOURCE_DIR}/docs/server.md
              ${PROJECT_SOURCE_DIR}/docs/budget.md
        DESTINATION ${qelm_doc_dir})

# The package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${QELM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QELM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "offline catalogue of construction specifications
The catalogue viewer qelmview (a tree menu of the catalogue beside pages
generated from the catalogue database, in Brazilian Portuguese), its support
library and the preloader that installs a catalogue CD for the user
(qelm-setup); the batch PDF converter used while a CD's content is prepared
(pdfbatch); the catalogue server qelmserve, which serves a CD folder to any
browser, with its systemd units (not enabled); and the tools qelmcat, reg,
regsvr32 and qelmcom.
.
A sample catalogue CD is installed in /usr/lib/qelm/cd.")
# Depends from the libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the programs start or load by name rather than link: the office suite
# the converter drives, and the desktop's opener of the converter's report.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-writer, libreoffice-calc, libreoffice-draw, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Packaged programs carry no debug information.
set(CPACK_STRIP_FILES ON)
include(CPack)
