# vesk_manifest_pictures(MANIFEST DIR_VAR TARGET_VAR): the pictures a manifest lists, drawn by the
# globe builder and the picture builder into build/pictures/<program>; one target per manifest, made on
# the first call. Sets DIR_VAR to the folder and TARGET_VAR to the target.
function(vesk_manifest_pictures manifest dir_var target_var)
  get_filename_component(manifest ${manifest} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  # A program's pictures go to pictures/<program>; any other manifest's to a folder named after
  # its path.
  get_filename_component(folder ${manifest} DIRECTORY)
  file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${folder})
  string(REGEX REPLACE "^resources/" "" name ${name})
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" name ${name})
  set(dir ${CMAKE_BINARY_DIR}/pictures/${name})
  set(target pictures_${name})
  if(NOT TARGET ${target})
    set(palette ${CMAKE_SOURCE_DIR}/resources/palette.txt)
    add_custom_command(OUTPUT ${dir}/pictures.stamp
      COMMAND globestrip ${manifest} ${dir}
      COMMAND picbuild ${palette} ${manifest} ${dir} ${dir}/pictures.d
      DEPENDS globestrip picbuild ${manifest} ${palette}
      DEPFILE ${dir}/pictures.d
      COMMENT "Drawing the pictures of ${name}"
      VERBATIM)
    add_custom_target(${target} DEPENDS ${dir}/pictures.stamp)
  endif()
  set(${dir_var} ${dir} PARENT_SCOPE)
  set(${target_var} ${target} PARENT_SCOPE)
endfunction()

# vesk_embed_resources(TARGET MANIFEST): embeds the resources the manifest lists into TARGET (an
# executable, so the registration is linked in), built again whenever the manifest, a listed file
# or a picture changes.
function(vesk_embed_resources target manifest)
  get_filename_component(manifest ${manifest} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  vesk_manifest_pictures(${manifest} pictures_dir pictures_target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND resembed --pictures ${pictures_dir} ${manifest} ${out} ${out}.d
    DEPENDS resembed ${manifest} ${pictures_target} ${pictures_dir}/pictures.stamp
    DEPFILE ${out}.d
    COMMENT "Embedding the resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  add_dependencies(${target} ${pictures_target})
endfunction()
