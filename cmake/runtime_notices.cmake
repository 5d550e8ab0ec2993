# The licences and Built-Using of the C library and C++ runtime that a static build links in.
# Usage: include() it from packaging.cmake; sets hello_factorial_copyright (the install's file, with
# the licence texts), hello_factorial_deb_copyright (the package's) and hello_factorial_built_using.
set(hello_factorial_built_using)

# source_of(LIBRARY VAR): "SOURCE VERSION" of the Debian package of the compiler's LIBRARY, or empty.
function(source_of library var)
    set(${var} "" PARENT_SCOPE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH "${path}" path)
    execute_process(COMMAND dpkg-query -S "${path}" OUTPUT_VARIABLE owner ERROR_QUIET)
    if(NOT owner MATCHES "^([^:, ]+(:[a-z0-9]+)?): ")
        return()
    endif()
    execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" "${CMAKE_MATCH_1}"
        OUTPUT_VARIABLE source ERROR_QUIET)
    if(source MATCHES "^[a-z0-9.+-]+ [^ ]+$")
        set(${var} "${source}" PARENT_SCOPE)
    endif()
endfunction()

# dep5_text(FILE VAR [FROM TO]): FILE's text, from the line FROM to the line ending in TO, as the
# continuation lines of a copyright field. Read whole: a CMake list would split lines at semicolons.
function(dep5_text file var)
    file(READ "${file}" text)
    if(ARGC GREATER 2)
        string(FIND "${text}" "\n${ARGV2}\n" from)
        if(from LESS 0)
            set(${var} "" PARENT_SCOPE)
            return()
        endif()
        math(EXPR from "${from} + 1")
        string(SUBSTRING "${text}" ${from} -1 text)
        string(FIND "${text}" "${ARGV3}\n" to)
        if(to LESS 0)
            set(${var} "" PARENT_SCOPE)
            return()
        endif()
        string(LENGTH "${ARGV3}" length)
        math(EXPR length "${to} + ${length}")
        string(SUBSTRING "${text}" 0 ${length} text)
    endif()
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "\n" "\n " text "\n${text}")
    string(REGEX REPLACE "\n [ \t]*(\n|$)" "\n .\\1" text "${text}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

source_of(libc.a glibc)
source_of(libstdc++.a gcc)
if(glibc MATCHES "^([^ ]+) (.+)$")
    set(hello_factorial_built_using "${CMAKE_MATCH_1} (= ${CMAKE_MATCH_2})")
endif()
foreach(runtime IN ITEMS glibc gcc)
    if(${runtime} MATCHES "^([^ ]+) (.+)$")
        set(${runtime}_source "the Debian source package ${CMAKE_MATCH_1}, version ${CMAKE_MATCH_2}")
    else()
        set(${runtime}_source "the sources this toolchain's ${runtime} was built from")
    endif()
endforeach()

# Debian's own notices for what is linked in: glibc's whole copyright file, and the GCC Runtime
# Library Exception from GCC's.
set(glibc_notices "\n .\n On Debian systems these notices are in /usr/share/doc/libc6/copyright.")
if(EXISTS /usr/share/doc/libc6/copyright)
    dep5_text(/usr/share/doc/libc6/copyright glibc_notices)
endif()
file(GLOB gcc_copyright /usr/share/doc/gcc-*-base/copyright)
list(SORT gcc_copyright COMPARE NATURAL ORDER DESCENDING)
list(GET gcc_copyright 0 gcc_copyright)
dep5_text(${gcc_copyright} exception "GCC RUNTIME LIBRARY EXCEPTION" "requirements of the license of GCC.")

file(READ ${PROJECT_SOURCE_DIR}/packaging/copyright own)
set(runtime "
Files: */bin/hello-factorial
Copyright: 1991-2025 Free Software Foundation, Inc., and the other authors of the GNU C Library
License: LGPL-2.1-or-later
Comment: The program is linked statically: it holds parts of the GNU C Library,
 built from ${glibc_source}.
 A fix to the C library reaches the program only when it is built again.
 Debian's notices for the GNU C Library follow.
 .${glibc_notices}

Files: */bin/hello-factorial
Copyright: 1987-2025 Free Software Foundation, Inc.
License: GPL-3-or-later with GCC-exception-3.1
Comment: The program is linked statically: it holds parts of GCC's C++ runtime
 libraries, libstdc++ and libgcc,
 built from ${gcc_source}.
")
string(CONCAT lgpl_reference " On Debian systems, the full text of the GNU Lesser General Public License\n"
    " version 2.1 can be found in /usr/share/common-licenses/LGPL-2.1.")
string(CONCAT gpl_reference " On Debian systems, the full text of the GNU General Public License version 3\n"
    " can be found in /usr/share/common-licenses/GPL-3.")
foreach(variant IN ITEMS package full)
    set(lgpl "${lgpl_reference}")
    set(gpl "${gpl_reference}")
    if(variant STREQUAL "full")
        dep5_text(/usr/share/common-licenses/LGPL-2.1 lgpl)
        dep5_text(/usr/share/common-licenses/GPL-3 gpl)
        string(REGEX REPLACE "^\n" "" lgpl "${lgpl}")
        string(REGEX REPLACE "^\n" "" gpl "${gpl}")
    endif()
    file(WRITE ${PROJECT_BINARY_DIR}/copyright-${variant} "${own}${runtime}
License: LGPL-2.1-or-later
 This library is free software; you can redistribute it and/or modify it under
 the terms of the GNU Lesser General Public License as published by the Free
 Software Foundation; either version 2.1 of the License, or (at your option) any
 later version.
 .
${lgpl}

License: GPL-3-or-later with GCC-exception-3.1
 These libraries are free software; you can redistribute them and/or modify
 them under the terms of the GNU General Public License as published by the
 Free Software Foundation; either version 3 of the License, or (at your option)
 any later version, with the GCC Runtime Library Exception, version 3.1.
 .
${gpl}
 .${exception}
")
endforeach()
set(hello_factorial_copyright ${PROJECT_BINARY_DIR}/copyright-full)
set(hello_factorial_deb_copyright ${PROJECT_BINARY_DIR}/copyright-package)
