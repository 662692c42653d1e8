# Writes the shaders of host/shaders/ into one script for the page, run at build time:
#   cmake -DOUTPUT=<script> -P embed_page_shaders.cmake <file>...
# `pageShaders` maps each file's name to its text, without its comments and indentation (the
# page is downloaded: spaces beside operators go too); webgl_picture.js puts the version line WebGL 2 takes first.
set(text "// Generated from host/shaders/ by web/embed_page_shaders.cmake: edit the shaders, not this.\nconst pageShaders = {\n")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 4 ${last})
  set(file "${CMAKE_ARGV${i}}")
  get_filename_component(name ${file} NAME)
  file(READ ${file} body)
  string(REGEX REPLACE "//[^\n]*" "" body "${body}")
  string(REGEX REPLACE "\n[ \t]+" "\n" body "\n${body}")
  string(REGEX REPLACE "[ \t]+\n" "\n" body "${body}")
  string(REGEX REPLACE "\n\n+" "\n" body "${body}")
  string(REGEX REPLACE "^\n" "" body "${body}")
  # Spaces beside an operator or a bracket separate nothing.
  string(REGEX REPLACE " *([-+*/%=<>!&|^?:,;(){}]|\\[|\\]) *" "\\1" body "${body}")
  if(body MATCHES "[`\\\\$]")
    message(FATAL_ERROR "${file} holds a character a script's template string would take as its own")
  endif()
  string(APPEND text "  '${name}': `${body}`,\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUTPUT}.new "${text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
