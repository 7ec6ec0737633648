# trellum_resource_dll(target output-name folder rc-file): a library holding resources only, no
# code and no entry point, as printer drivers ship their string tables.
function(trellum_resource_dll target output folder rc)
  add_library(${target} SHARED ${rc})
  set_target_properties(${target} PROPERTIES
    LINKER_LANGUAGE C PREFIX "" OUTPUT_NAME ${output} RUNTIME_OUTPUT_DIRECTORY ${folder})
  target_link_options(${target} PRIVATE -nostdlib -Wl,-e,0)
endfunction()
