# How the program is linked. A static PIE where the toolchain can link one: no shared C++ library to
# load and relocate at start-up, ASLR kept. With lld, the functions a run executes are laid out
# together, in the order that the start-up layout made for this toolchain lists them
# (link/startup/TOOLCHAIN.order), so start-up faults in fewer pages.
# This file sets hello_factorial_program_link_options, the link options of the program target.
# They are not in hello_factorial_options, because the tests link that too, dynamically: glibc
# 2.36's loader refuses a dynamically linked program whose relocations lld 14 packed, since lld 14
# does not mark it as needing GLIBC_ABI_DT_RELR. The file also sets what the build record is
# written from (CMakeLists.txt says what each holds):
#   hello_factorial_linkage, hello_factorial_linker, hello_factorial_toolchain
#   hello_factorial_startup_order         the layout's full path, or empty where none applies
#   hello_factorial_startup_order_note
include(CheckCXXSourceCompiles)

set(hello_factorial_program_link_options)
set(hello_factorial_linkage dynamic)
set(hello_factorial_linker default)
set(hello_factorial_startup_order)
set(hello_factorial_startup_order_note "the program is linked dynamically")

# A layout names the C library's and the C++ runtime's own functions, so it fits the versions of
# both that it was made with; the compiler's predefined macros say which these are.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/toolchain_probe.cpp "#include <cstddef>\n")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -E -dM -x c++ ${CMAKE_CURRENT_BINARY_DIR}/toolchain_probe.cpp
    OUTPUT_VARIABLE predefined RESULT_VARIABLE rc ERROR_QUIET)
set(hello_factorial_toolchain unknown)
set(versions)
foreach(macro IN ITEMS __GLIBC__ __GLIBC_MINOR__ _GLIBCXX_RELEASE)
    if(rc EQUAL 0 AND predefined MATCHES "#define ${macro} ([0-9]+)\n")
        list(APPEND versions ${CMAKE_MATCH_1})
    endif()
endforeach()
if(versions MATCHES "^([0-9]+);([0-9]+);([0-9]+)$")
    set(hello_factorial_toolchain glibc-${CMAKE_MATCH_1}.${CMAKE_MATCH_2}_libstdc++-${CMAKE_MATCH_3})
endif()

if(NOT HELLO_FACTORIAL_STATIC)
    return()
endif()

# Probe each link for real: a linker only warns about an option it does not know. lld where asked
# for, and the default linker where lld cannot link. The probes are quiet: a spelling the linker does
# not know is no fault, and configure says in one line what it fell back to.
set(CMAKE_REQUIRED_QUIET ON)
set(probe_source "#include <iostream>\nint main() { std::cout << 1 << std::endl; }")
set(linker)
if(HELLO_FACTORIAL_LLD)
    find_program(HELLO_FACTORIAL_LD_LLD NAMES ld.lld DOC "lld, which lays out the Release program")
    if(NOT HELLO_FACTORIAL_LD_LLD)
        set(no_lld "lld is not installed (Debian package lld)")
    else()
        set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld -static-pie "LINKER:--fatal-warnings")
        check_cxx_source_compiles("${probe_source}" HELLO_FACTORIAL_HAVE_LLD_STATIC_PIE)
        if(HELLO_FACTORIAL_HAVE_LLD_STATIC_PIE)
            set(linker -fuse-ld=lld)
        else()
            set(no_lld "lld cannot link a static PIE here")
        endif()
    endif()
    if(NOT linker)
        message(STATUS
            "hello-factorial: ${no_lld}; linking with the default linker, without a start-up layout")
    endif()
else()
    set(no_lld "HELLO_FACTORIAL_LLD is OFF")
endif()
if(NOT linker)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie "LINKER:--fatal-warnings")
    check_cxx_source_compiles("${probe_source}" HELLO_FACTORIAL_HAVE_STATIC_PIE)
    if(NOT HELLO_FACTORIAL_HAVE_STATIC_PIE)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
        message(STATUS "hello-factorial: this toolchain cannot link a static PIE; linking dynamically")
        return()
    endif()
endif()

# Packed relative relocations: GNU ld and newer lld spell it -z pack-relative-relocs, lld 14 only
# --pack-dyn-relocs=relr.
set(packed_relocs)
foreach(spelling IN ITEMS "-z,pack-relative-relocs" "--pack-dyn-relocs=relr")
    # Cached per linker: the same spelling may work for one and not the other.
    string(MAKE_C_IDENTIFIER "${linker}${spelling}" id)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${linker} -static-pie "LINKER:--fatal-warnings" "LINKER:${spelling}")
    check_cxx_source_compiles("int main() { return 0; }" HELLO_FACTORIAL_HAVE_PACKED_RELOCS${id})
    if(HELLO_FACTORIAL_HAVE_PACKED_RELOCS${id})
        set(packed_relocs "LINKER:${spelling}")
        break()
    endif()
endforeach()
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT packed_relocs)
    message(STATUS
        "hello-factorial: the linker packs no relative relocations; the static PIE relocates more slowly")
endif()

set(hello_factorial_linkage static-pie)
# Dropping the unused parts of the static libraries also trims the pages touched at start-up.
list(APPEND hello_factorial_program_link_options
    ${linker} -static-pie "LINKER:--gc-sections" ${packed_relocs})

set(HELLO_FACTORIAL_STARTUP_ORDER "" CACHE FILEPATH
    "The start-up layout lld applies to the Release program (default: link/startup/TOOLCHAIN.order)")
if(NOT linker)
    set(hello_factorial_startup_order_note "${no_lld}")
    return()
endif()
set(hello_factorial_linker lld)
if(HELLO_FACTORIAL_STARTUP_ORDER)
    set(order ${HELLO_FACTORIAL_STARTUP_ORDER})
    if(NOT EXISTS "${order}" OR IS_DIRECTORY "${order}")
        message(FATAL_ERROR "HELLO_FACTORIAL_STARTUP_ORDER names no file: ${order}")
    endif()
else()
    set(order ${CMAKE_CURRENT_LIST_DIR}/startup/${hello_factorial_toolchain}.order)
endif()
if(NOT EXISTS ${order})
    string(CONCAT hello_factorial_startup_order_note
        "no start-up layout fits this toolchain (${hello_factorial_toolchain}): "
        "make one with link/make_startup_order")
    message(STATUS "hello-factorial: ${hello_factorial_startup_order_note}")
    return()
endif()
# The layout lists the functions of the Release program built with g++. Another build type makes
# other functions of the program's own code (g++ -O2 makes clones such as a .isra.0 of std::endl),
# so lld would warn that the layout names functions the program lacks: the layout applies to the
# Release build only. Another compiler names a few of the program's own functions otherwise too,
# so lld is told not to warn about those there.
if(CMAKE_CONFIGURATION_TYPES OR CMAKE_BUILD_TYPE STREQUAL "Release")
    set(hello_factorial_startup_order ${order})
    set(hello_factorial_startup_order_note)
else()
    set(hello_factorial_startup_order_note "a start-up layout applies to the Release build only")
endif()
list(APPEND hello_factorial_program_link_options
    "$<$<CONFIG:Release>:LINKER:--symbol-ordering-file=${order}>"
    "$<$<AND:$<CONFIG:Release>,$<NOT:$<CXX_COMPILER_ID:GNU>>>:LINKER:--no-warn-symbol-ordering>")
