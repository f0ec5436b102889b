cmake_minimum_required(VERSION 3.25)
# The source format check: every .h and .cpp of the folders listed in .clang-format-folders
# (one folder a line, from the project's root; "#" starts a comment) must be as clang-format
# writes it with the project's .clang-format. A folder joins the list once it has been
# formatted whole, so the list only grows.
#   -DROOT=<project root> -DCLANG_FORMAT=<program>
file(STRINGS ${ROOT}/.clang-format-folders _lines)
set(_files "")
foreach(_line ${_lines})
  string(REGEX REPLACE "#.*" "" _line "${_line}")
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "")
    continue()
  endif()
  if(NOT IS_DIRECTORY ${ROOT}/${_line})
    message(FATAL_ERROR "${_line}: no such folder")
  endif()
  file(GLOB _found ${ROOT}/${_line}/*.h ${ROOT}/${_line}/*.cpp)
  list(APPEND _files ${_found})
endforeach()
list(LENGTH _files _count)
if(_count EQUAL 0)
  message(FATAL_ERROR "no file to check")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${_files}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE _rc ERROR_VARIABLE _err OUTPUT_QUIET)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "not as clang-format writes them (run clang-format -i on them):\n${_err}")
endif()
message(STATUS "${_count} files formatted")
