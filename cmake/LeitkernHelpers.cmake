# One static library per core module; its sources are every .cpp/.h in the folder,
# so adding a file needs no edit here.
function(leitkern_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;QT" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  if(_sources)
    file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(leitkern_${name} STATIC ${_all})
    target_include_directories(leitkern_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(leitkern_${name} PUBLIC ${ARG_DEPENDS} ${ARG_QT})
  else()
    # A module that has no sources yet still takes part in the dependency chain.
    add_library(leitkern_${name} INTERFACE)
    target_include_directories(leitkern_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(leitkern_${name} INTERFACE ${ARG_DEPENDS} ${ARG_QT})
  endif()
endfunction()

# One test program per tst_*.cpp in the calling folder, registered with ctest.
# GUI tests run on the offscreen platform so they need no display.
function(leitkern_add_tests)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  foreach(_test ${_tests})
    get_filename_component(_name ${_test} NAME_WE)
    add_executable(${_name} ${_test} ${_support})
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
