# Installation in the usual Linux places (cmake --install build [--prefix ...]) and the Debian package
# (cpack -G DEB in the build folder). The desktop files live in packaging/. Version and names come from
# LockleafVersion.cmake.
include(GNUInstallDirs)

set(LOCKLEAF_APP_ID io.github.kvlockleaf.KVLockleaf)
# The day this version was released; the AppStream release and the Debian changelog carry it.
set(LOCKLEAF_RELEASE_DATE 2026-12-13)
set(LOCKLEAF_HOMEPAGE "https://github.com/kvlockleaf/kv-lockleaf" CACHE STRING "Home page named by the packages")
set(LOCKLEAF_SCREENSHOT_URL "${LOCKLEAF_HOMEPAGE}/raw/main/packaging/screenshots/main-window.png"
    CACHE STRING "Screenshot shown by software centres")
set(LOCKLEAF_PACKAGE_MAINTAINER "${LOCKLEAF_PRODUCT_NAME} developers <kv-lockleaf@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)
set(LOCKLEAF_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${LOCKLEAF_APP_PROGRAM})
set(LOCKLEAF_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${LOCKLEAF_APP_PROGRAM})
find_program(DATE_PROGRAM date)
execute_process(COMMAND ${DATE_PROGRAM} -u -R -d "${LOCKLEAF_RELEASE_DATE} 12:00" OUTPUT_VARIABLE
                        LOCKLEAF_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${DATE_PROGRAM} -u +%s -d "${LOCKLEAF_RELEASE_DATE} 12:00" OUTPUT_VARIABLE
                        LOCKLEAF_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE)

# --- programs and catalogues; the programs find the catalogues in ../share/kv-lockleaf/lang at run time
install(TARGETS kv-lockleaf kv-lockleaf-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(GLOB lockleaf_catalogues CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lang/*.properties)
install(FILES ${lockleaf_catalogues} DESTINATION ${LOCKLEAF_DATA_DIR}/lang)

# --- desktop entry, AppStream metainfo, file type
install(FILES ${packaging}/${LOCKLEAF_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${packaging}/${LOCKLEAF_APP_ID}.metainfo.xml.in ${generated}/${LOCKLEAF_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${LOCKLEAF_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/${LOCKLEAF_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${LOCKLEAF_APP_ID}.xml)

# --- icons: the SVG as drawn, and PNGs rendered from it at build time
set(lockleaf_icon_svg ${packaging}/icons/${LOCKLEAF_APP_ID}.svg)
install(FILES ${lockleaf_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert)
set(lockleaf_packaging_outputs)
if(RSVG_CONVERT)
    foreach(size 16 22 24 32 48 64 128 256)
        set(png ${generated}/icons/${size}x${size}/${LOCKLEAF_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
                           COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${lockleaf_icon_svg}
                           DEPENDS ${lockleaf_icon_svg} VERBATIM)
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
        list(APPEND lockleaf_packaging_outputs ${png})
    endforeach()
else()
    message(WARNING "rsvg-convert not found (package librsvg2-bin): only the scalable icon is installed")
endif()

# --- manual pages, made by help2man from the programs' own --help and the sections in packaging/man
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(HELP2MAN AND GZIP)
    set(cli_commands ${generated}/man/kv-lockleaf-cli-commands.h2m)
    add_custom_command(OUTPUT ${cli_commands}
                       COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:kv-lockleaf-cli> -DOUT=${cli_commands}
                               -P ${packaging}/man/CliCommandsSection.cmake
                       DEPENDS kv-lockleaf-cli ${packaging}/man/CliCommandsSection.cmake VERBATIM)
    foreach(program kv-lockleaf kv-lockleaf-cli)
        set(includes --include=${packaging}/man/${program}.h2m)
        set(extra_depends)
        if(program STREQUAL "kv-lockleaf-cli")
            list(APPEND includes --include=${cli_commands})
            set(extra_depends ${cli_commands})
        endif()
        set(page ${generated}/man/${program}.1)
        add_custom_command(OUTPUT ${page}.gz
                           COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${LOCKLEAF_RELEASE_EPOCH}
                                   ${HELP2MAN} --no-info --section=1 ${includes} --output=${page}
                                   $<TARGET_FILE:${program}>
                           COMMAND ${GZIP} -9nf ${page}
                           DEPENDS ${program} ${packaging}/man/${program}.h2m ${extra_depends} VERBATIM)
        install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
        list(APPEND lockleaf_packaging_outputs ${page}.gz)
    endforeach()
else()
    message(WARNING "help2man or gzip not found (package help2man): no manual pages are made")
endif()

# --- the Debian package's own documents
configure_file(${packaging}/debian/changelog.in ${generated}/changelog @ONLY)
if(GZIP)
    add_custom_command(OUTPUT ${generated}/changelog.gz
                       COMMAND ${GZIP} -9nc ${generated}/changelog > ${generated}/changelog.gz
                       DEPENDS ${generated}/changelog)
    install(FILES ${generated}/changelog.gz DESTINATION ${LOCKLEAF_DOC_DIR})
    list(APPEND lockleaf_packaging_outputs ${generated}/changelog.gz)
endif()
install(FILES ${packaging}/debian/copyright DESTINATION ${LOCKLEAF_DOC_DIR})

add_custom_target(lockleaf_packaging ALL DEPENDS ${lockleaf_packaging_outputs})

# --- Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${LOCKLEAF_APP_PROGRAM})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${LOCKLEAF_PRODUCT_NAME} developers")
set(CPACK_PACKAGE_CONTACT "${LOCKLEAF_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypted notebook of Markdown notes")
# Lines of at most 80 characters, as Debian asks of a package description.
set(CPACK_PACKAGE_DESCRIPTION
    "${LOCKLEAF_PRODUCT_NAME} keeps a whole tree of notes in one password-protected file, with\n"
    "a source editor that highlights Markdown, a search over all entries, a text\n"
    "encryption window and a password generator. Documents are encrypted with\n"
    "AES-256-GCM under a PBKDF2-HMAC-SHA256 key and stored as a Base64 text armour.\n"
    "The command-line companion ${LOCKLEAF_CLI_PROGRAM} reads and writes the same files.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The spelling check works with any Hunspell dictionary of the system, and says so when there is none.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-en-us | hunspell-dictionary")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LOCKLEAF_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LOCKLEAF_PACKAGE_MAINTAINER}")
include(CPack)
