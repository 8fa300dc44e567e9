# qz_embed(VAR FILE NAME): generates NAME.cpp in the current build folder,
# holding FILE's bytes as `extern const char NAME[]` and `NAME_size`, and
# puts its path in VAR. The generating tool is built natively; a cross build
# is handed the native tool in QZ_EMBED_TOOL.
if(NOT QZ_EMBED_TOOL AND NOT TARGET qz-embed)
  add_executable(qz-embed ${CMAKE_CURRENT_LIST_DIR}/embed.cpp)
endif()

function(qz_embed var file name)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(QZ_EMBED_TOOL)
    set(tool ${QZ_EMBED_TOOL})
  else()
    set(tool qz-embed)
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${tool} ${file} ${out} ${name}
    DEPENDS ${file} ${tool}
    COMMENT "Embedding ${file}"
    VERBATIM)
  set(${var} ${out} PARENT_SCOPE)
endfunction()
