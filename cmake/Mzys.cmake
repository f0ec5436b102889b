# One static library per source folder; sources are picked up from the folder so that
# adding a file never needs a CMake edit.
#
#   mzys_library(NAME [DEPENDS folder…] [PRIVATE folder…] [LIBS target…])
#
# DEPENDS names the other src folders whose headers this folder's headers include: they
# are linked publicly, as whoever includes this folder gets them too. PRIVATE names the
# folders only its sources include, linked privately. Together they are exactly the
# folders it includes: the layers point one way, and the build fails on an include of a
# folder not named here, on a header including a folder named only under PRIVATE, and on
# a folder named here that nothing includes (the check runs before the folder's library
# compiles, and again over every folder as the ctest "layers"). LIBS are outside
# libraries, linked publicly.
set(MZYS_LAYER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake)
set_property(GLOBAL PROPERTY MZYS_FOLDERS "")

function(mzys_library name)
  cmake_parse_arguments(L "" "" "DEPENDS;PRIVATE;LIBS" ${ARGN})
  set(folder ${CMAKE_SOURCE_DIR}/src/${name})
  file(GLOB _all CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  set(_src ${_all})
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  set(_public ${L_LIBS})
  foreach(dep ${L_DEPENDS})
    list(APPEND _public mzys_${dep})
  endforeach()
  set(_private "")
  foreach(dep ${L_PRIVATE})
    list(APPEND _private mzys_${dep})
  endforeach()
  string(REPLACE ";" "," _public_folders "${L_DEPENDS}")
  string(REPLACE ";" "," _private_folders "${L_PRIVATE}")
  set_property(GLOBAL APPEND PROPERTY MZYS_FOLDERS ${name})
  set_property(GLOBAL PROPERTY MZYS_LAYERS_${name} "${_public_folders}:${_private_folders}")
  if(NOT _src)
    # A folder whose first code has not arrived yet.
    add_library(mzys_${name} INTERFACE)
    target_include_directories(mzys_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(mzys_${name} INTERFACE ${_public} ${_private})
  else()
    add_library(mzys_${name} STATIC ${_all})
    target_include_directories(mzys_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(mzys_${name} PUBLIC ${_public} PRIVATE ${_private})
    target_compile_options(mzys_${name} PRIVATE ${MZYS_WARNINGS})
  endif()
  if(_all)
    set(_stamp ${CMAKE_BINARY_DIR}/layers/${name}.ok)
    add_custom_command(OUTPUT ${_stamp}
      COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -DFOLDER=${name} -DPUBLIC=${_public_folders}
              -DPRIVATE=${_private_folders} -DSTAMP=${_stamp} -P ${MZYS_LAYER_SCRIPT}
      DEPENDS ${_all} ${MZYS_LAYER_SCRIPT}
      COMMENT "layer check of src/${name}" VERBATIM)
    add_custom_target(mzys_${name}_layers DEPENDS ${_stamp})
    add_dependencies(mzys_${name} mzys_${name}_layers)
  endif()
endfunction()

# The same check over every folder as one test, so that `ctest` reports it too.
function(mzys_layer_test)
  get_property(_folders GLOBAL PROPERTY MZYS_FOLDERS)
  set(_args "")
  foreach(f ${_folders})
    get_property(_layers GLOBAL PROPERTY MZYS_LAYERS_${f})
    list(APPEND _args "${f}=${_layers}")
  endforeach()
  string(REPLACE ";" "|" _args "${_args}")
  add_test(NAME layers COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} "-DALL=${_args}" -P ${MZYS_LAYER_SCRIPT})
  # The check itself on a small tree where common/ includes app/ both ways: it must
  # name both files, or a crossing in the real tree would pass unnoticed.
  add_test(NAME layers_refuse_crossing
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}/tests/layers -DFOLDER=common -DPUBLIC= -DPRIVATE=
            -P ${MZYS_LAYER_SCRIPT})
  set_tests_properties(layers_refuse_crossing PROPERTIES
    PASS_REGULAR_EXPRESSION "AngleCrossing\\.h.*QuotedCrossing\\.h|QuotedCrossing\\.h.*AngleCrossing\\.h")
  # On the same tree, history/ declares core and print publicly and widgets privately,
  # includes app/ undeclared from a source, print/ (declared) and core/ from its header, and
  # widgets/ never: the check must name the undeclared include and the unused declaration,
  # or the real tree could keep a stale declaration that lets a later include through.
  add_test(NAME layers_refuse_undeclared_and_unused
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR}/tests/layers "-DALL=history=core,print:widgets"
            -P ${MZYS_LAYER_SCRIPT})
  set_tests_properties(layers_refuse_undeclared_and_unused PROPERTIES
    PASS_REGULAR_EXPRESSION "Visits\\.cpp: #include \"app/MainWindow\\.h\".*src/history declares widgets but includes nothing of it")
endfunction()

# One test executable per source folder; each runs as one ctest entry so that it
# creates its own database once.
function(mzys_test name)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
  add_executable(test_${name} ${_src})
  target_link_libraries(test_${name} PRIVATE mzys_testsupport ${ARGN})
  target_compile_options(test_${name} PRIVATE ${MZYS_WARNINGS} ${MZYS_TEST_OPTIMIZATION})
  if(MZYS_FAKE_TARGETS)
    add_dependencies(test_${name} ${MZYS_FAKE_TARGETS})
  endif()
  # MZYS_TEST_APART_<name>: a gtest filter of the executable's tests that run as a ctest
  # entry of their own, <name>_apart, beside the rest (long tests with servers of their
  # own), so that no single entry sets the wall clock of the parallel run.
  if(DEFINED MZYS_TEST_APART_${name})
    add_test(NAME ${name} COMMAND test_${name} --gtest_filter=-${MZYS_TEST_APART_${name}})
    add_test(NAME ${name}_apart COMMAND test_${name} --gtest_filter=${MZYS_TEST_APART_${name}})
    set_tests_properties(${name}_apart PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
      TIMEOUT 600)
  else()
    add_test(NAME ${name} COMMAND test_${name})
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 600)
endfunction()
