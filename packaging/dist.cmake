# Makes every release artifact in BUILD_DIR: the binary packages, the source archive, and
# SHA256SUMS for them, which sha256sum -c reads. CPack's own chatter (it says, for one, that a
# static program's package has no dependencies, which is so) is shown only when it fails.
# Usage: cmake -DCPACK=cpack -DBUILD_DIR=dir -DARTIFACTS=names -P dist.cmake
cmake_minimum_required(VERSION 3.20)

foreach(config IN ITEMS CPackConfig.cmake CPackSourceConfig.cmake)
    execute_process(COMMAND "${CPACK}" --config ${config} WORKING_DIRECTORY "${BUILD_DIR}"
        OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${log}cpack --config ${config} failed")
    endif()
endforeach()

set(sums "")
set(made "")
foreach(artifact IN LISTS ARTIFACTS)
    if(NOT EXISTS "${BUILD_DIR}/${artifact}")
        message(FATAL_ERROR "cpack did not make ${artifact}")
    endif()
    file(SHA256 "${BUILD_DIR}/${artifact}" sum)
    string(APPEND sums "${sum}  ${artifact}\n")
    string(APPEND made "\n  ${artifact}")
endforeach()
file(WRITE "${BUILD_DIR}/SHA256SUMS" "${sums}")
message(STATUS "release artifacts in ${BUILD_DIR}:${made}\n  SHA256SUMS")
