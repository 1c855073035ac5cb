# cmake --install, and the Debian package that scripts/package makes of it.

# The programs find each other, and kuralim-setup finds its material, side by side in one folder.
set(folder lib/kuralim)
set(built "${PROJECT_BINARY_DIR}/bin")

foreach(program KRHOSTD KRDESK KRWRITE KRBROWS POSTMAN POSTCFG KRROSTR KRPRESS KRWEBGEN KRWEBSET)
    if(TARGET ${program})
        install(TARGETS ${program} DESTINATION ${folder})
    endif()
endforeach()
# Loaded by the viewer at its first print, from beside it.
install(TARGETS krbrows_print DESTINATION ${folder})
install(FILES "${built}/KRDESK.BMP" "${built}/KRDESKB.BMP" packaging/COUNTRY.TXT packaging/Notever.txt
              packaging/KRDSMP.BMP packaging/KRDSMP.WAV DESTINATION ${folder})
install(DIRECTORY "${built}/site" "${built}/sample_pictures" packaging/starter DESTINATION ${folder})
foreach(command kuralim kuralim-setup)
    install(PROGRAMS packaging/${command} DESTINATION ${folder})
    file(CREATE_LINK ../${folder}/${command} "${PROJECT_BINARY_DIR}/${command}" SYMBOLIC)
    install(FILES "${PROJECT_BINARY_DIR}/${command}" DESTINATION bin)
endforeach()

# Written as it is installed, so that the unit names the programs' folder under "cmake --install --prefix" and in
# the package alike.
install(CODE "set(unit_template \"${PROJECT_SOURCE_DIR}/packaging/kuralim-server.service.in\")")
install(CODE [[
    set(installed_programs "${CMAKE_INSTALL_PREFIX}/lib/kuralim")
    set(unit "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/system/kuralim-server.service")
    message(STATUS "Installing: ${unit}")
    configure_file("${unit_template}" "${unit}" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit}")
]])

# The other programs are started by these.
function(desktop_entry program name icon)
    configure_file(packaging/kuralim.desktop.in kuralim-${program}.desktop @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/kuralim-${program}.desktop" DESTINATION share/applications)
    install(FILES assets/${icon}.svg DESTINATION share/icons/hicolor/scalable/apps RENAME kuralim-${program}.svg)
endfunction()
desktop_entry(KRDESK クラリム common/app)
desktop_entry(KRROSTR "クラリム 名簿管理" roster/icon)
desktop_entry(POSTCFG "クラリム インターネットメールの設定" gateway/icon)

install(FILES README.md packaging/debian/copyright DESTINATION share/doc/kuralim)
install(DIRECTORY docs DESTINATION share/doc/kuralim)
# Debian wants these compressed, and with no time stamp, so that the package is the same at every build.
function(install_compressed file destination)
    get_filename_component(name "${file}" NAME)
    configure_file("${file}" "compressed/${name}" @ONLY)
    execute_process(COMMAND gzip -9nf "${PROJECT_BINARY_DIR}/compressed/${name}" COMMAND_ERROR_IS_FATAL ANY)
    install(FILES "${PROJECT_BINARY_DIR}/compressed/${name}.gz" DESTINATION ${destination} ${ARGN})
endfunction()
install_compressed(packaging/debian/changelog.in share/doc/kuralim RENAME changelog.gz)
install_compressed(packaging/man/kuralim.1 share/man/man1)
install_compressed(packaging/man/kuralim-setup.8 share/man/man8)

# Libraries are found by dpkg-shlibdeps; what is loaded or started at run time is listed.
file(STRINGS packaging/packages-run.txt needed REGEX "^[a-z]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/packages-run.txt)
list(JOIN needed ", " needed)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kuralim)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian's lines are at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Pupils write and draw notes with pictures, sounds and videos, post them on
boards, file them in databases with an information map, and mail them.
Teachers keep the roster, approve Internet mail, print and publish.
One server and nine desktop programs; kuralim-setup lays out a school.")
set(CPACK_PACKAGE_CONTACT "The Kuralim developers <kuralim@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, ${needed}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6, fcitx5-mozc, cups-client")
set(maintainer_scripts postinst prerm postrm)
list(TRANSFORM maintainer_scripts PREPEND "${CMAKE_CURRENT_LIST_DIR}/debian/")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${maintainer_scripts})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
