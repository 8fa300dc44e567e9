# Registers every *.test.mjs file of a folder as one ctest test run by Node's
# test runner, with the paths of the built artefacts in the environment.
# SKIP names the files to leave out.
function(qz_node_tests dir label)
  cmake_parse_arguments(arg "" "" "SKIP" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*.test.mjs)
  foreach(test ${tests})
    get_filename_component(name ${test} NAME_WE)
    if(name IN_LIST arg_SKIP)
      continue()
    endif()
    add_test(NAME ${label}.${name} COMMAND node --test --test-reporter=spec ${test}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(${label}.${name} PROPERTIES
      LABELS ${label}
      ENVIRONMENT "QZ_WASM=${QZ_WASM_FILE};QZ_PAGE=${QZ_PAGE_FILE};QZ_BUILD=${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()
