# Compiler settings and the outside libraries that several folders use.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Designated initialisers may leave fields at their defaults.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -Werror -ffunction-sections)
add_link_options(-Wl,--gc-sections)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 raises these falsely inside std::string and std::optional once it optimises.
    add_compile_options(-Wno-restrict -Wno-maybe-uninitialized)
endif()

# Checks that only a debug build makes: the presets leave assertions on in every build, and the builds that ship must
# go on where a debug build stops.
add_compile_definitions($<$<CONFIG:Debug>:KURALIM_CHECKED>)

if(KURALIM_SANITIZE)
    add_compile_options(-fsanitize=${KURALIM_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KURALIM_SANITIZE})
    # They judge only our own code: GLib, GStreamer and Qt are built without them. The programs that a test starts
    # inherit this.
    if(KURALIM_SANITIZE MATCHES "thread")
        set(KURALIM_SANITIZER_ENVIRONMENT ENVIRONMENT "TSAN_OPTIONS=ignore_noninstrumented_modules=1")
    elseif(KURALIM_SANITIZE MATCHES "address")
        set(KURALIM_SANITIZER_ENVIRONMENT ENVIRONMENT
                                          "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/leaks.supp")
    endif()
endif()
if(KURALIM_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(MOLD mold)
if(MOLD)
    # Without separate code pages this mold can put the thread-local block just below the writable segment; when that
    # segment starts on a page, the loader cannot protect the block and the program does not start.
    add_link_options(-fuse-ld=mold -Wl,-z,separate-code)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    # Without these ccache skips everything that uses a precompiled header.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-fpch-preprocess)
    else()
        add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
    endif()
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Svg PrintSupport DBus Test)
# Qt would also define each test's folders, which nothing here uses and which keep ccache from sharing.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
