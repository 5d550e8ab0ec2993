# How the program is linked: a static PIE where the toolchain can link one, so that no shared C++
# library is loaded and relocated at start-up, and ASLR is kept; with lld where it links one.
# This file sets hello_factorial_program_link_options, the link options of the program target.
# They are not in hello_factorial_options, because the tests link that too, dynamically: glibc
# 2.36's loader refuses a dynamically linked program whose relocations lld 14 packed, since lld 14
# does not mark it as needing GLIBC_ABI_DT_RELR. It also sets hello_factorial_linkage and
# hello_factorial_linker, which the build record holds.
include(CheckCXXSourceCompiles)

set(hello_factorial_program_link_options)
set(hello_factorial_linkage dynamic)
set(hello_factorial_linker default)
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
    find_program(HELLO_FACTORIAL_LD_LLD NAMES ld.lld DOC "lld, which links the static PIE")
    if(NOT HELLO_FACTORIAL_LD_LLD)
        message(STATUS "hello-factorial: lld is not installed (Debian package lld); "
            "linking with the default linker")
    else()
        set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=lld -static-pie "LINKER:--fatal-warnings")
        check_cxx_source_compiles("${probe_source}" HELLO_FACTORIAL_HAVE_LLD_STATIC_PIE)
        if(HELLO_FACTORIAL_HAVE_LLD_STATIC_PIE)
            set(linker -fuse-ld=lld)
            set(hello_factorial_linker lld)
        else()
            message(STATUS "hello-factorial: lld cannot link a static PIE here; "
                "linking with the default linker")
        endif()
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
