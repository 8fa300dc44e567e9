# Registers every *.test.mjs file of a folder as one ctest test run by Node's
# test runner, with the paths of the built artefacts in the environment.
function(qz_node_tests dir label)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*.test.mjs)
  foreach(test ${tests})
    get_filename_component(name ${test} NAME_WE)
    add_test(NAME ${label}.${name} COMMAND node --test --test-reporter=spec ${test}
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    set_tests_properties(${label}.${name} PROPERTIES
      LABELS ${label}
      ENVIRONMENT "QZ_WASM=${QZ_WASM_FILE};QZ_PAGE=${QZ_PAGE_FILE};QZ_BUILD=${CMAKE_BINARY_DIR}")
  endforeach()
endfunction()
