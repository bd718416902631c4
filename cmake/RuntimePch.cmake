# The runtime's code spends about half of a file's compile in the standard
# library's headers. Under clang every runtime target compiles over one
# precompiled header of the ones that a fifth or more of its files include;
# gcc's builds go without, so that the
# release build still checks that every file includes what it uses.
#
# A precompiled header serves only compiles with the same language options:
# the libraries that the fuzz targets link carry the fuzzers' coverage, the
# rest do not, so there is one header of each kind. Objects name theirs with
# -include-pch and depend on its file. The header is made in each build folder
# (it holds the folder's paths) and its checksum file lets the compiler cache
# share the objects between folders (tools/compile-pch.sh).

set(VYR_RUNTIME_PCH_HEADERS
  <algorithm> <array> <atomic> <bit> <cctype> <cerrno> <climits> <clocale>
  <compare> <concepts> <cstdarg> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <ctime> <cwchar> <cwctype> <deque> <exception> <functional>
  <initializer_list> <ios> <iosfwd> <limits> <map> <memory> <mutex> <new>
  <numbers> <optional> <ostream> <ratio> <span> <stdexcept> <streambuf>
  <string> <string_view> <system_error> <tuple> <type_traits> <typeinfo>
  <unordered_map> <utility> <vector>)

# vyr_runtime_code(<target>)
# A target of runtime code: compiled without language-level exceptions (its
# errors travel by long jump) and over the runtime's precompiled header.
function(vyr_runtime_code target)
  target_compile_options(${target} PRIVATE -fno-exceptions)
  set_property(GLOBAL APPEND PROPERTY VYR_RUNTIME_TARGETS ${target})
endfunction()

# The precompiled header for runtime code compiled with <options> besides the
# runtime's own, made by the target <pch_target> of the top folder; its file
# in <var>.
function(_vyr_runtime_pch pch_target var)
  set(_file ${PROJECT_BINARY_DIR}/CMakeFiles/${pch_target}.dir/cmake_pch.hxx.pch)
  if(NOT TARGET ${pch_target})
    add_library(${pch_target} OBJECT ${PROJECT_SOURCE_DIR}/cmake/RuntimePch.cpp)
    target_compile_options(${pch_target} PRIVATE -fno-exceptions ${ARGN} -Xclang -fno-pch-timestamp)
    target_precompile_headers(${pch_target} PRIVATE ${VYR_RUNTIME_PCH_HEADERS})
    set_target_properties(${pch_target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${PROJECT_SOURCE_DIR}/tools/compile-pch.sh;${PROJECT_SOURCE_DIR};${PROJECT_BINARY_DIR}")
    # Objects wait for the targets they depend on only where those may make
    # sources, as a custom target may: this one stands for the header's file.
    add_custom_target(${pch_target}_made DEPENDS ${_file})
    add_dependencies(${pch_target}_made ${pch_target})
  endif()
  set(${var} ${_file} PARENT_SCOPE)
  set(${var}_made ${pch_target}_made PARENT_SCOPE)
endfunction()

# vyr_precompile_runtime_headers()
# Puts every runtime target over the precompiled header of its kind; called
# once every target is made and the fuzzed libraries have their coverage.
function(vyr_precompile_runtime_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  get_property(_targets GLOBAL PROPERTY VYR_RUNTIME_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_options ${_target} COMPILE_OPTIONS)
    if("-fsanitize=fuzzer-no-link" IN_LIST _options)
      _vyr_runtime_pch(vyr_runtime_pch_fuzzed _pch -fsanitize=fuzzer-no-link)
    else()
      _vyr_runtime_pch(vyr_runtime_pch _pch)
    endif()
    get_target_property(_sources ${_target} SOURCES)
    list(FILTER _sources INCLUDE REGEX "\\.cpp$")
    get_target_property(_folder ${_target} SOURCE_DIR)
    set_property(SOURCE ${_sources} DIRECTORY ${_folder} APPEND PROPERTY OBJECT_DEPENDS ${_pch})
    add_dependencies(${_target} ${_pch_made})
    target_compile_options(${_target} PRIVATE -include-pch ${_pch})
  endforeach()
endfunction()
