# Everything is compiled with the sanitizers and coverage instrumentation, so the fuzz targets
# see the core libraries' edges and faults; only the targets themselves link libFuzzer's main.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "LEITKERN_BUILD_FUZZ needs clang (libFuzzer); configure with the fuzz preset")
endif()
add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# One fuzz target per name (name.cpp in the calling folder), linked against the core.
function(leitkern_add_fuzzers)
  foreach(_name ${ARGN})
    add_executable(${_name} ${_name}.cpp)
    target_link_libraries(${_name} PRIVATE leitkern_core)
    target_link_options(${_name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()
