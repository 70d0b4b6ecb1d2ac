# SPDX-License-Identifier: MIT
# mirador_module_headers(TARGET ROOT [NAME=FOLDER]... [FILES NAME=HEADER...]):
# what TARGET gives the targets that link it to include. Each NAME=FOLDER
# makes the headers of FOLDER includable as "NAME/header.h"; each NAME=HEADER
# after FILES makes that one header includable as "NAME/header.h". They are
# links under ROOT, a folder of the build tree that holds nothing else, so a
# library's users see its own headers and none of the folders beside them.
function(mirador_module_headers target root)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  set(dir ${PROJECT_BINARY_DIR}/module-headers/${root})
  foreach(entry IN LISTS ARG_UNPARSED_ARGUMENTS)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 folder)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${folder} ${dir}/${name} SYMBOLIC)
  endforeach()
  foreach(entry IN LISTS ARG_FILES)
    string(REPLACE "=" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 header)
    get_filename_component(file_name ${header} NAME)
    file(MAKE_DIRECTORY ${dir}/${name})
    file(CREATE_LINK ${header} ${dir}/${name}/${file_name} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${dir})
  else()
    target_include_directories(${target} PUBLIC ${dir})
  endif()
endfunction()
