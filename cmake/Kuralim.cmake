# The few functions that every folder's CMakeLists.txt is written with.
#
# A target takes all .cpp files in and below its folder, except main.cpp and sub-folders that have a CMakeLists.txt of
# their own; SOURCES (patterns) overrides that. QT marks a target that uses Qt; LINK lists what it builds on.

# Adds every folder in or below the given ones that has a CMakeLists.txt.
function(kuralim_add_folders)
    foreach(root IN LISTS ARGN)
        file(GLOB_RECURSE lists CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${root}/CMakeLists.txt")
        foreach(list IN LISTS lists)
            cmake_path(GET list PARENT_PATH folder)
            add_subdirectory("${folder}")
        endforeach()
    endforeach()
endfunction()

function(_kuralim_sources result)
    if(ARGN)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARGN})
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
        file(GLOB_RECURSE lists */CMakeLists.txt)
        foreach(list IN LISTS lists)
            cmake_path(GET list PARENT_PATH folder)
            file(GLOB_RECURSE foreign "${folder}/*.cpp")
            list(REMOVE_ITEM sources ${foreign})
        endforeach()
        list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    endif()
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

add_library(kuralim_flags INTERFACE)
target_include_directories(kuralim_flags INTERFACE "${PROJECT_SOURCE_DIR}/src")
target_link_libraries(kuralim_flags INTERFACE Threads::Threads)
# Qt brings the first flag and GStreamer the second; a precompiled header only serves sources with the same flags.
target_compile_options(kuralim_flags INTERFACE -fPIC -pthread)
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/precompiled.cpp" CONTENT "")

# Gives a target the flags and libraries that the precompiled header of its kind was made with.
# `qt` is GUI for a library that draws but has no widgets, else true or false.
function(_kuralim_flags target qt test)
    target_link_libraries(${target} PUBLIC kuralim_flags)
    if(qt STREQUAL "GUI")
        target_link_libraries(${target} PUBLIC Qt6::Gui)
    elseif(qt)
        target_link_libraries(${target} PUBLIC Qt6::Widgets)
    endif()
    if(test)
        # Test cases run once; optimising them would only double the time of the build.
        target_compile_options(${target} PRIVATE -O0)
        target_link_libraries(${target} PUBLIC GTest::gtest GTest::gmock)
    endif()
endfunction()

function(_kuralim_precompiled_name result qt test)
    set(name precompiled)
    if(qt STREQUAL "GUI")
        string(APPEND name _gui)
    elseif(qt)
        string(APPEND name _qt)
    endif()
    if(test)
        string(APPEND name _test)
    endif()
    set(${result} ${name} PARENT_SCOPE)
endfunction()

# The `qt` argument of the functions above from the options QT and GUI.
macro(_kuralim_qt_kind result)
    if(ARG_GUI)
        set(${result} GUI)
    elseif(ARG_QT)
        set(${result} TRUE)
    else()
        set(${result} FALSE)
    endif()
endmacro()

function(_kuralim_configure target qt test)
    _kuralim_flags(${target} ${qt} ${test})
    target_link_libraries(${target} PUBLIC ${ARGN})
    _kuralim_precompiled_name(header ${qt} ${test})
    target_precompile_headers(${target} REUSE_FROM ${header})
endfunction()

# kuralim_precompile([QT | GUI] [TEST]): the header that all targets of that kind share.
# Only what most sources use; each still includes what it needs. The headers are named here and not in a file of ours,
# whose path would keep ccache from sharing between checkouts.
function(kuralim_precompile)
    cmake_parse_arguments(ARG "QT;GUI;TEST" "" "" ${ARGN})
    _kuralim_qt_kind(qt)
    set(test ${ARG_TEST})
    _kuralim_precompiled_name(target ${qt} ${test})
    add_library(${target} OBJECT "${PROJECT_BINARY_DIR}/precompiled.cpp")
    _kuralim_flags(${target} ${qt} ${test})
    target_precompile_headers(${target} PRIVATE <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory>
        <mutex> <optional> <set> <span> <sstream> <string> <thread> <unordered_map> <variant> <vector>)
    if(qt STREQUAL "GUI")
        target_precompile_headers(${target} PRIVATE <QImage> <QPainter>)
    elseif(qt)
        target_precompile_headers(${target} PRIVATE <QApplication> <QBoxLayout> <QDialog> <QImage> <QKeyEvent> <QLabel>
            <QPainter> <QPushButton> <QTimer> <QWidget>)
    endif()
    if(test)
        target_precompile_headers(${target} PRIVATE <gmock/gmock.h>)
    endif()
endfunction()

# kuralim_library(name [QT | GUI] [LINK library...] [SOURCES pattern...]): GUI links Qt's painting without its
# widgets.
function(kuralim_library name)
    cmake_parse_arguments(ARG "QT;GUI" "" "LINK;SOURCES" ${ARGN})
    _kuralim_sources(sources ${ARG_SOURCES})
    add_library(${name} STATIC ${sources} "${PROJECT_BINARY_DIR}/precompiled.cpp")
    _kuralim_qt_kind(qt)
    _kuralim_configure(${name} ${qt} FALSE ${ARG_LINK})
endfunction()

# kuralim_program(NAME [QT] [MAIN file] LINK library...): main.cpp, linked into bin/NAME.
function(kuralim_program name)
    cmake_parse_arguments(ARG "QT" "MAIN" "LINK" ${ARGN})
    if(NOT ARG_MAIN)
        set(ARG_MAIN main.cpp)
    endif()
    add_executable(${name} ${ARG_MAIN})
    _kuralim_configure(${name} ${ARG_QT} FALSE ${ARG_LINK})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
    add_dependencies(programs ${name})
endfunction()

# kuralim_tests(name [QT [SCREEN width height]] [LINK library...] [SOURCES pattern...] [PROGRAMS program...]):
# GoogleTest cases in tests/name. PROGRAMS are those that the cases start. With QT an offscreen QApplication exists
# while they run, on a screen of 800 x 800 pixels; with SCREEN the folder has a main.cpp of its own that gives
# kit::RunQtTests the size, which it finds in KURALIM_TEST_SCREEN_WIDTH and KURALIM_TEST_SCREEN_HEIGHT.
function(kuralim_tests name)
    cmake_parse_arguments(ARG "QT" "" "LINK;SOURCES;PROGRAMS;SCREEN" ${ARGN})
    _kuralim_sources(sources ${ARG_SOURCES})
    add_executable(${name} ${sources})
    if(ARG_QT AND ARG_SCREEN)
        list(GET ARG_SCREEN 0 width)
        list(GET ARG_SCREEN 1 height)
        # The folder's own main passes the size on to the test kit.
        target_compile_definitions(${name} PRIVATE KURALIM_TEST_SCREEN_WIDTH=${width}
                                                   KURALIM_TEST_SCREEN_HEIGHT=${height})
        _kuralim_configure(${name} TRUE TRUE ${ARG_LINK} kit_qt)
    elseif(ARG_QT)
        _kuralim_configure(${name} TRUE TRUE ${ARG_LINK} kit_qt_main)
    else()
        _kuralim_configure(${name} FALSE TRUE ${ARG_LINK} kit_main)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
    if(ARG_PROGRAMS)
        add_dependencies(${name} ${ARG_PROGRAMS})
    endif()
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT 300 ${KURALIM_SANITIZER_ENVIRONMENT})
endfunction()

# kuralim_bench(name [QT] [LINK library...] [SOURCES pattern...] [PROGRAMS program...]): bench/name, which
# scripts/bench runs. Its main prints figures with bench/kit.
function(kuralim_bench name)
    cmake_parse_arguments(ARG "QT" "" "LINK;SOURCES;PROGRAMS" ${ARGN})
    _kuralim_sources(sources ${ARG_SOURCES})
    add_executable(${name} EXCLUDE_FROM_ALL ${sources})
    _kuralim_configure(${name} ${ARG_QT} FALSE ${ARG_LINK} bench_kit)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/benchmarks.bin")
    if(ARG_PROGRAMS)
        add_dependencies(${name} ${ARG_PROGRAMS})
    endif()
    add_dependencies(benchmarks ${name})
endfunction()

# kuralim_fuzzer(name [QT] LINK library...): name.cpp, linked into fuzzers.bin/name, which scripts/fuzz runs.
function(kuralim_fuzzer name)
    cmake_parse_arguments(ARG "QT" "" "LINK" ${ARGN})
    add_executable(${name} ${name}.cpp)
    _kuralim_configure(${name} ${ARG_QT} FALSE ${ARG_LINK})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/fuzzers.bin")
    add_dependencies(fuzzers ${name})
endfunction()

# kuralim_write_targets(file): every target with its kind, folder, sources and what it links, for scripts/layers. One
# line a target, fields apart by tabs and lists by ";". Call it last, when every folder has been added.
function(kuralim_write_targets file)
    set(folders "${PROJECT_SOURCE_DIR}")
    set(lines "")
    while(folders)
        list(POP_FRONT folders folder)
        get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${subfolders})
        get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            set(sources "")
            set(links "")
            if(NOT type STREQUAL "INTERFACE_LIBRARY")
                get_target_property(sources ${target} SOURCES)
                get_target_property(links ${target} LINK_LIBRARIES)
            endif()
            get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
            foreach(list sources links interface)
                if(NOT ${list})
                    set(${list} "")
                endif()
            endforeach()
            set(absolute "")
            foreach(source IN LISTS sources)
                cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}")
                list(APPEND absolute "${source}")
            endforeach()
            # Names only: our targets, Qt's modules and the system's libraries, imported or named plainly, for the
            # libraries that must do without some. A generator expression or a flag names nothing to check.
            set(named "")
            foreach(link IN LISTS links interface)
                if(NOT link MATCHES "^(\\$<|-)" AND NOT link STREQUAL "")
                    list(APPEND named "${link}")
                endif()
            endforeach()
            list(REMOVE_DUPLICATES named)
            string(APPEND lines "${target}\t${type}\t${folder}\t${absolute}\t${named}\n")
        endforeach()
    endwhile()
    file(WRITE "${file}" "${lines}")
endfunction()
