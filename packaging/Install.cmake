# cmake --install, and the Debian packages that scripts/package makes of it.
#
# As Debian splits such a system: kuralim-server (the server, its unit and the headless gateway run, without Qt or
# X), kuralim-desktop (the nine programs), and kuralim-common (kuralim-setup and what it copies into a school), which
# both need. kuralim is left as a transitional package that brings both, for a PC that had the single package.

# The programs of a build with the tests count their bounds on a clock that a test may move; not for a school's PCs.
if(KURALIM_TESTS)
    install(CODE [[message(WARNING "These programs are built with the tests, which let the environment move the clock "
                                   "of their waits: build them for a school with -DKURALIM_TESTS=OFF, as scripts/package "
                                   "does.")]])
endif()

# The programs find each other, and kuralim-setup finds its material, side by side in one folder.
set(folder lib/kuralim)
set(built "${PROJECT_BINARY_DIR}/bin")

function(install_programs component)
    foreach(program ${ARGN})
        if(TARGET ${program})
            install(TARGETS ${program} DESTINATION ${folder} COMPONENT ${component})
        endif()
    endforeach()
endfunction()
install_programs(server KRHOSTD POSTMAN-EXCHANGE)
install_programs(desktop KRDESK KRWRITE KRBROWS POSTMAN POSTCFG KRROSTR KRPRESS KRWEBGEN KRWEBSET)
# Loaded by the viewer at its first print, from beside it.
install(TARGETS krbrows_print DESTINATION ${folder} COMPONENT desktop)

install(FILES "${built}/KRDESK.BMP" "${built}/KRDESKB.BMP" packaging/COUNTRY.TXT packaging/Notever.txt
              packaging/KRDSMP.BMP packaging/KRDSMP.WAV DESTINATION ${folder} COMPONENT common)
install(DIRECTORY "${built}/site" "${built}/sample_pictures" packaging/starter DESTINATION ${folder} COMPONENT common)
function(install_command command component)
    install(PROGRAMS packaging/${command} DESTINATION ${folder} COMPONENT ${component})
    file(CREATE_LINK ../${folder}/${command} "${PROJECT_BINARY_DIR}/${command}" SYMBOLIC)
    install(FILES "${PROJECT_BINARY_DIR}/${command}" DESTINATION bin COMPONENT ${component})
endfunction()
install_command(kuralim-setup common)
install_command(kuralim desktop)

# Written as it is installed, so that the unit names the programs' folder under "cmake --install --prefix" and in
# the package alike.
install(CODE "set(unit_template \"${PROJECT_SOURCE_DIR}/packaging/kuralim-server.service.in\")" COMPONENT server)
install(CODE [[
    set(installed_programs "${CMAKE_INSTALL_PREFIX}/lib/kuralim")
    set(unit "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/system/kuralim-server.service")
    message(STATUS "Installing: ${unit}")
    configure_file("${unit_template}" "${unit}" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit}")
]] COMPONENT server)

# The client's entry is on every PC. The teachers' programs get theirs where kuralim-setup sets up a teacher's PC or
# the server, from the copies in the programs' folder; so does the client for a school in another folder. The copies
# come with kuralim-setup, so that a server set up before the desktop programs came has the entries once they come:
# menus show an entry only while its TryExec is there.
function(desktop_entry program name icon)
    configure_file(packaging/kuralim.desktop.in kuralim-${program}.desktop @ONLY)
    install(FILES "${PROJECT_BINARY_DIR}/kuralim-${program}.desktop" DESTINATION ${folder}/menu COMPONENT common)
    install(FILES assets/${icon}.svg DESTINATION share/icons/hicolor/scalable/apps RENAME kuralim-${program}.svg
            COMPONENT desktop)
endfunction()
desktop_entry(KRDESK クラリム common/app)
desktop_entry(KRROSTR "クラリム 名簿管理" roster/icon)
desktop_entry(POSTCFG "クラリム インターネットメールの設定" gateway/icon)
install(FILES "${PROJECT_BINARY_DIR}/kuralim-KRDESK.desktop" DESTINATION share/applications COMPONENT desktop)

# Debian wants these compressed, and with no time stamp, so that the package is the same at every build.
function(install_compressed file destination component)
    get_filename_component(name "${file}" NAME)
    configure_file("${file}" "compressed/${name}" @ONLY)
    execute_process(COMMAND gzip -9nf "${PROJECT_BINARY_DIR}/compressed/${name}" COMMAND_ERROR_IS_FATAL ANY)
    install(FILES "${PROJECT_BINARY_DIR}/compressed/${name}.gz" DESTINATION ${destination} COMPONENT ${component}
            ${ARGN})
endfunction()
install_compressed(packaging/man/kuralim.1 share/man/man1 desktop)
install_compressed(packaging/man/kuralim-setup.8 share/man/man8 common)
install_compressed(packaging/man/kuralim-server.8 share/man/man8 server)
install(FILES README.md DESTINATION share/doc/kuralim-common COMPONENT common)
install(DIRECTORY docs DESTINATION share/doc/kuralim-common COMPONENT common)
foreach(component common server desktop transitional)
    set(package kuralim-${component})
    if(component STREQUAL transitional)
        set(package kuralim)
    endif()
    install(FILES packaging/debian/copyright DESTINATION share/doc/${package} COMPONENT ${component})
    install_compressed(packaging/debian/changelog.in share/doc/${package} ${component} RENAME changelog.gz)
endforeach()

# The lists that scripts/run and scripts/test install from, and the packages' relations to them.
function(read_package_list variable list)
    file(STRINGS packaging/packages-${list}.txt names REGEX "^[a-z]")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/packages-${list}.txt)
    list(JOIN names ", " names)
    set(${variable} "${names}" PARENT_SCOPE)
endfunction()
read_package_list(needed run)
read_package_list(recommended recommended)
read_package_list(suggested suggested)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kuralim)
set(CPACK_PACKAGE_CONTACT "The Kuralim developers <kuralim@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL common server desktop transitional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(version "${PROJECT_VERSION}")
# The files of the single package of the versions before moved into these three.
set(single "kuralim (<< 1.1.0~)")

# Debian's lines are at most 80 characters.
set(CPACK_DEBIAN_COMMON_PACKAGE_NAME kuralim-common)
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_COMMON_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_COMMON_DESCRIPTION "Groupware for Japanese schools - common files
Pupils write and draw notes with pictures, sounds and videos, post them on
boards, file them in databases with an information map, and mail them.
.
This package has kuralim-setup, which lays out a school's folders and
settings, and the starter settings, pictures and web pages that it copies.
It makes the user and group kuralim.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kuralim-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "kuralim-common (= ${version}), libssl3, ca-certificates")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "Groupware for Japanese schools - server
Pupils write and draw notes with pictures, sounds and videos, post them on
boards, file them in databases with an information map, and mail them.
.
This package has the server KRHOSTD, its systemd unit kuralim-server and the
gateway's scheduled mail exchange. It needs no desktop.")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME kuralim-desktop)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "kuralim-common (= ${version}), ${needed}")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6, fcitx5-mozc, ${recommended}")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SUGGESTS "cups, ${suggested}")
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "Groupware for Japanese schools - desktop programs
Pupils write and draw notes with pictures, sounds and videos, post them on
boards, file them in databases with an information map, and mail them.
.
This package has the client KRDESK with the note editor and viewer, and the
teachers' programs: roster, Internet mail, batch printing and web publishing.")

set(CPACK_DEBIAN_TRANSITIONAL_PACKAGE_NAME kuralim)
set(CPACK_DEBIAN_TRANSITIONAL_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_TRANSITIONAL_PACKAGE_SECTION oldlibs)
set(CPACK_DEBIAN_TRANSITIONAL_PACKAGE_DEPENDS "kuralim-server (= ${version}), kuralim-desktop (= ${version})")
set(CPACK_DEBIAN_TRANSITIONAL_DESCRIPTION "Groupware for Japanese schools - transitional package
This package brings kuralim-server and kuralim-desktop, as the single package
of the earlier versions had them. It can be removed.")

foreach(component COMMON SERVER DESKTOP)
    set(CPACK_DEBIAN_${component}_PACKAGE_BREAKS "${single}")
    set(CPACK_DEBIAN_${component}_PACKAGE_REPLACES "${single}")
endforeach()
set(CPACK_DEBIAN_COMMON_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/debian/common/postinst")
set(maintainer_scripts postinst prerm postrm)
list(TRANSFORM maintainer_scripts PREPEND "${CMAKE_CURRENT_LIST_DIR}/debian/server/")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${maintainer_scripts})
include(CPack)
