# The layers of src/: each folder includes only its own headers and those of the folders
# below it. Run as `cmake -DSOURCE_DIR=<repository> -P layers_test.cmake`; prints each
# include that points up or sideways and fails, prints nothing when all point down.
#
#   core <- formulas <- calculation <- input, reports <- batch <- app, cli, python
#
# bench/ and fuzz/ drive the batch engine as a front end would, so they stand with the front
# ends and include none of them.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers_test.cmake needs -DSOURCE_DIR=<repository>")
endif()

set(rank_core 1)
set(rank_formulas 2)
set(rank_calculation 3)
set(rank_input 4)
set(rank_reports 4)
set(rank_batch 5)
set(rank_app 6)
set(rank_cli 6)
set(rank_python 6)
set(rank_bench 6)
set(rank_fuzz 6)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES false
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
  ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp)
list(SORT files)

set(wrong 0)
foreach(file IN LISTS files)
  # The folder the file belongs to: src/<folder>/..., or bench/, fuzz/. Files directly in
  # src/ (calvorin.h) are below every folder and include none.
  string(REGEX MATCH "^src/([a-z_]+)/" in_src "${file}")
  if(in_src)
    set(mine ${CMAKE_MATCH_1})
  else()
    string(REGEX MATCH "^(bench|fuzz)/" in_tool "${file}")
    if(NOT in_tool)
      continue()
    endif()
    set(mine ${CMAKE_MATCH_1})
  endif()
  if(NOT DEFINED rank_${mine})
    message("${file}: the folder ${mine} has no place in the layers")
    set(wrong 1)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^#include \"[a-z_]+/")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "^#include \"([a-z_]+)/" found "${line}")
    set(theirs ${CMAKE_MATCH_1})
    if(theirs STREQUAL mine)
      continue()
    endif()
    # A folder outside the layers counts as above every one.
    set(their_rank 9)
    if(DEFINED rank_${theirs})
      set(their_rank ${rank_${theirs}})
    endif()
    if(NOT their_rank LESS rank_${mine})
      message("${file}: ${line}")
      set(wrong 1)
    endif()
  endforeach()
endforeach()

if(wrong)
  message(FATAL_ERROR "includes against the layers")
endif()
