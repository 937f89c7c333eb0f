# One static library per core module, from the sources it lists.
function(leitkern_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;QT" ${ARGN})
  add_library(leitkern_${name} STATIC ${ARG_SOURCES})
  target_include_directories(leitkern_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(leitkern_${name} PUBLIC ${ARG_DEPENDS} ${ARG_QT})
endfunction()

# One test program per name in TESTS (tst_x.cpp in the calling folder), registered with ctest,
# with the folder's SUPPORT sources. GUI tests run on the offscreen platform so they need no display.
function(leitkern_add_tests)
  cmake_parse_arguments(ARG "GUI" "" "TESTS;SUPPORT;LIBS" ${ARGN})
  foreach(_name ${ARG_TESTS})
    add_executable(${_name} ${_name}.cpp ${ARG_SUPPORT})
    set_target_properties(${_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    target_link_libraries(${_name} PRIVATE ${ARG_LIBS} leitkern_testsupport Qt6::Test)
    target_compile_definitions(${_name} PRIVATE
      LEITKERN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
      LEITKERN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(ARG_GUI)
      add_test(NAME ${_name} COMMAND ${_name} -platform offscreen)
      set_tests_properties(${_name} PROPERTIES LABELS gui ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    else()
      add_test(NAME ${_name} COMMAND ${_name})
      set_tests_properties(${_name} PROPERTIES LABELS core)
    endif()
  endforeach()
endfunction()
