# One static library per source folder; sources are picked up from the folder so that
# adding a file never needs a CMake edit.
function(mzys_library name folder)
  file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  set(_src ${_all})
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  if(NOT _src)
    # A folder whose first code has not arrived yet.
    add_library(mzys_${name} INTERFACE)
    target_include_directories(mzys_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(mzys_${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(mzys_${name} STATIC ${_all})
  target_include_directories(mzys_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(mzys_${name} PUBLIC ${ARGN})
endfunction()

# One test executable per source folder; each runs as one ctest entry so that it
# creates its own database once.
function(mzys_test name)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  add_executable(test_${name} ${_src})
  target_link_libraries(test_${name} PRIVATE mzys_testsupport ${ARGN})
  if(MZYS_FAKE_TARGETS)
    add_dependencies(test_${name} ${MZYS_FAKE_TARGETS})
  endif()
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 600)
endfunction()
