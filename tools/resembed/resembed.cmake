# vesk_embed_resources(TARGET MANIFEST): embeds the resources the manifest lists into TARGET (an
# executable, so the registration is linked in), built again whenever the manifest or a listed
# file changes.
function(vesk_embed_resources target manifest)
  get_filename_component(manifest ${manifest} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND resembed ${manifest} ${out} ${out}.d
    DEPENDS resembed ${manifest}
    DEPFILE ${out}.d
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# vesk_phone_program(TARGET): gives a program the stand-in's main, which calls the program's
# WinMain with its instance and its command line as the phone passes it.
function(vesk_phone_program target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/hostce/start/winmain_start.cpp)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/hostce/src)
endfunction()
