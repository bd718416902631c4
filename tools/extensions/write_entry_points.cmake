# Writes the program's table of native-extension entry points from the
# static libraries of the extensions it links: every global function whose
# name is a plain C name, without the leading underscore of platforms that
# add one, each optionally prefixed by PREFIX (an application that hides its
# extensions' symbols).
#   cmake -DNM=nm -DOUTPUT=out.cpp -DLIBRARIES="a.a;b.a" [-DPREFIX=id_] -P write_entry_points.cmake
cmake_minimum_required(VERSION 3.25)
set(_names)
foreach(_library IN LISTS LIBRARIES)
  execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${_library}
                  OUTPUT_VARIABLE _symbols RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "nm cannot read ${_library}")
  endif()
  # Brackets (archive members) and semicolons would break CMake's list of lines.
  string(REGEX REPLACE "[][;]" " " _symbols "${_symbols}")
  string(REPLACE "\n" ";" _lines "${_symbols}")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([A-Za-z_][A-Za-z0-9_]*) T ")
      set(_symbol "${CMAKE_MATCH_1}")
      if(NOT _symbol MATCHES "^_Z")
        string(REGEX REPLACE "^_" "" _name "${_symbol}")
        list(APPEND _names ${_name})
      endif()
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES _names)
list(SORT _names)

set(_text "// Written by tools/extensions/write_entry_points.cmake from the extensions the program links.\n\n")
string(APPEND _text "#include \"platform/ios/extensions/ExtensionEntryPoints.h\"\n\n")
foreach(_name IN LISTS _names)
  string(APPEND _text "extern \"C\" void ${_name}();\n")
endforeach()
string(APPEND _text "\nnamespace vyr {\n\nconst ExtensionEntryPoint kLinkedExtensionEntryPoints[] = {\n")
foreach(_name IN LISTS _names)
  string(APPEND _text "    {\"${PREFIX}${_name}\", &${_name}},\n")
endforeach()
string(APPEND _text "    {nullptr, nullptr},\n};\n\n} // namespace vyr\n")
file(WRITE ${OUTPUT}.new "${_text}")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
