# libFuzzer builds, clang only: the libraries the fuzz targets link get the
# coverage instrumentation that guides the fuzzers (vyr_instrument_fuzzed,
# once every target is made); the fuzz targets themselves link the fuzzer
# runtime (tests/fuzz). Test programs, tools and the libraries no fuzz target
# reaches compile without it: it only costs them compile and run time.
option(VYR_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VYR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VYR_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
endif()

# The project's libraries a target links, directly or through others.
function(_vyr_linked_libraries target out)
  set(_seen ${${out}})
  set(_queue ${target})
  while(_queue)
    list(POP_FRONT _queue _current)
    set(_links "")
    foreach(_property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(_value ${_current} ${_property})
      if(_value)
        list(APPEND _links ${_value})
      endif()
    endforeach()
    foreach(_link IN LISTS _links)
      # A static library's private dependencies reach its users as
      # $<LINK_ONLY:...>; other expressions and plain options name no target.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _link "${_link}")
      if(NOT TARGET "${_link}" OR "${_link}" IN_LIST _seen)
        continue()
      endif()
      get_target_property(_imported ${_link} IMPORTED)
      if(_imported)
        continue()
      endif()
      list(APPEND _seen ${_link})
      list(APPEND _queue ${_link})
    endforeach()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# vyr_instrument_fuzzed(<fuzz targets>...)
# Every library the fuzz targets link compiles with the coverage
# instrumentation. The option goes where its folder's options end, before the
# library's own, so that the compile command, and with it the compiler
# cache's key, is the one every build had before.
function(vyr_instrument_fuzzed)
  set(_libraries "")
  foreach(_target IN LISTS ARGN)
    _vyr_linked_libraries(${_target} _libraries)
  endforeach()
  foreach(_library IN LISTS _libraries)
    get_target_property(_type ${_library} TYPE)
    if(NOT _type STREQUAL "STATIC_LIBRARY" AND NOT _type STREQUAL "OBJECT_LIBRARY")
      continue()
    endif()
    get_target_property(_folder ${_library} SOURCE_DIR)
    get_directory_property(_folder_options DIRECTORY ${_folder} COMPILE_OPTIONS)
    get_target_property(_options ${_library} COMPILE_OPTIONS)
    if(NOT _options)
      set(_options "")
    endif()
    list(LENGTH _folder_options _at)
    list(INSERT _options ${_at} -fsanitize=fuzzer-no-link)
    set_property(TARGET ${_library} PROPERTY COMPILE_OPTIONS ${_options})
  endforeach()
endfunction()
