# Fails unless OBJECT, an output unit's object, writes through std::cout, calls each of CALLS, and
# references nothing denied below: the environment, input, another output, another way to end.
# Usage: cmake -DNM=nm -DOBJECT=file.o [-DCALLS=name|name...] -P output_symbols.cmake
cmake_minimum_required(VERSION 3.20)

# Names as nm demangles them, so that what an optimised or instrumented build adds (inlined stream
# internals, sanitizer hooks) passes.
set(denied
    # the environment, and the locale taken from it
    getenv secure_getenv environ __environ _environ setlocale newlocale uselocale duplocale
    # standard input and files
    read readv pread pread64 preadv fread fread_unlocked fgets fgetc getc getc_unlocked getchar
    getline getdelim gets scanf fscanf vscanf vfscanf __isoc99_scanf __isoc99_fscanf
    __isoc99_vscanf __isoc99_vfscanf open open64 openat openat64 creat fopen fopen64 freopen
    fdopen stdin
    # output that does not go through std::cout
    write writev pwrite pwrite64 printf fprintf vprintf vfprintf dprintf __printf_chk
    __fprintf_chk puts fputs fputs_unlocked fputc putc putchar putchar_unlocked fwrite
    fwrite_unlocked fflush perror stdout stderr
    # another way to end the process
    exit _exit _Exit quick_exit abort kill raise)
# C++ objects and templates, as prefixes of the demangled name.
set(denied_prefixes
    "std::cin" "std::cerr" "std::clog" "std::wcin" "std::wcout" "std::wcerr" "std::wclog"
    "std::basic_istream" "std::basic_ifstream" "std::basic_ofstream" "std::basic_fstream"
    "std::basic_filebuf" "std::getline" "std::exit" "std::terminate" "std::quick_exit"
    "std::locale::global" "std::locale::locale(char const*)" "std::ios_base::imbue"
    "std::basic_ios<char, std::char_traits<char> >::imbue")

execute_process(COMMAND "${NM}" --undefined-only --demangle "${OBJECT}"
    OUTPUT_VARIABLE undefined RESULT_VARIABLE rc ERROR_VARIABLE errors)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${OBJECT} (${rc}): ${errors}")
endif()

string(REPLACE "\n" ";" lines "${undefined}")
set(names)
foreach(line IN LISTS lines)
    if(line MATCHES "^ *U (.+)$")
        list(APPEND names "${CMAKE_MATCH_1}")
    endif()
endforeach()
if(NOT "std::cout" IN_LIST names)
    message(FATAL_ERROR "${OBJECT} does not write through std::cout; it references:\n${undefined}")
endif()
# The calls the unit must make into the others, rather than doing their work itself.
string(REPLACE "|" ";" calls "${CALLS}")
foreach(call IN LISTS calls)
    if(NOT call IN_LIST names)
        message(FATAL_ERROR "${OBJECT} does not call ${call}; it references:\n${undefined}")
    endif()
endforeach()

set(found)
foreach(name IN LISTS names)
    if(name IN_LIST denied)
        list(APPEND found "${name}")
    endif()
    foreach(prefix IN LISTS denied_prefixes)
        string(FIND "${name}" "${prefix}" at)
        if(at EQUAL 0)
            list(APPEND found "${name}")
        endif()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " found)
    message(FATAL_ERROR "${OBJECT} references what the output units must not use:\n  ${found}")
endif()
message(STATUS "${OBJECT}: writes through std::cout and uses nothing denied")
