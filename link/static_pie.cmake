# How the program is linked. A static PIE where the toolchain can link one: no shared C++ library to
# load and relocate at start-up, ASLR kept. With lld, the code and data a run touches are laid out
# together, in the order link/startup.order lists them, so start-up faults in fewer pages.
# Sets hello_factorial_program_link_options, for the program target alone (packed relocations break
# the dynamically linked tests), and hello_factorial_linkage: static-pie or dynamic.
include(CheckCXXSourceCompiles)

set(hello_factorial_program_link_options)
set(hello_factorial_linkage dynamic)
if(NOT HELLO_FACTORIAL_STATIC)
    return()
endif()

# Probe each link for real: a linker only warns about an option it does not know. lld where asked
# for, and the default linker where lld cannot link.
set(probe_source "#include <iostream>\nint main() { std::cout << 1 << std::endl; }")
set(linker)
if(HELLO_FACTORIAL_LLD)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld -static-pie "LINKER:--fatal-warnings")
    check_cxx_source_compiles("${probe_source}" HELLO_FACTORIAL_HAVE_LLD_STATIC_PIE)
    if(HELLO_FACTORIAL_HAVE_LLD_STATIC_PIE)
        set(linker -fuse-ld=lld)
    else()
        message(STATUS "hello-factorial: lld (Debian package lld) cannot link here; linking with the default linker, without the start-up layout")
    endif()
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
    string(MAKE_C_IDENTIFIER "${spelling}" id)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${linker} -static-pie "LINKER:--fatal-warnings" "LINKER:${spelling}")
    check_cxx_source_compiles("int main() { return 0; }" HELLO_FACTORIAL_HAVE_PACKED_RELOCS${id})
    if(HELLO_FACTORIAL_HAVE_PACKED_RELOCS${id})
        set(packed_relocs "LINKER:${spelling}")
        break()
    endif()
endforeach()
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT packed_relocs)
    message(STATUS "hello-factorial: the linker packs no relative relocations; the static PIE relocates more slowly")
endif()

set(hello_factorial_linkage static-pie)
# Dropping the unused parts of the static libraries also trims the pages touched at start-up.
list(APPEND hello_factorial_program_link_options ${linker} -static-pie "LINKER:--gc-sections" ${packed_relocs})
if(linker)
    # The order is profiled from the Release program built with g++; other build types have other
    # names, and another compiler names a few of the program's own functions otherwise, which lld
    # need not warn about there.
    list(APPEND hello_factorial_program_link_options
        "$<$<CONFIG:Release>:-Wl,--symbol-ordering-file=${CMAKE_CURRENT_LIST_DIR}/startup.order>"
        "$<$<AND:$<CONFIG:Release>,$<NOT:$<CXX_COMPILER_ID:GNU>>>:-Wl,--no-warn-symbol-ordering>")
    set(hello_factorial_startup_order ${CMAKE_CURRENT_LIST_DIR}/startup.order)
endif()
