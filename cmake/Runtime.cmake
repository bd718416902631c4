# Conventions of the runtime code: no run-time type records anywhere (tests derive
# from runtime classes, so they share the setting); no language-level exceptions in
# the runtime itself, whose errors travel by long jump.
add_compile_options(-fno-rtti -Wall -Wextra -Wno-unused-parameter)
add_compile_options($<$<CONFIG:Debug>:-O1> -fno-omit-frame-pointer)
# clang's programs link with lld: the sanitized test programs are large, and
# lld links them in under half the processor time of the system linker.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_link_options(-fuse-ld=lld)
endif()

if(VYR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(VYR_SANITIZE=1)
  # Sanitizer reports need files and lines, not variables: line tables cost a
  # fraction of full debug information to compile and to link.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(CMAKE_C_FLAGS_DEBUG "-gline-tables-only")
    set(CMAKE_CXX_FLAGS_DEBUG "-gline-tables-only")
    # The sanitized build links over a hundred large programs, and CI builds
    # it on the disk the machine shares: a position-dependent program needs
    # no relative relocations, and its line tables are kept compressed
    # (the symbolizer reads them so). Together they take a third off each.
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>
                     -Wl,--compress-debug-sections=zlib)
  else()
    set(CMAKE_C_FLAGS_DEBUG "-g1")
    set(CMAKE_CXX_FLAGS_DEBUG "-g1")
  endif()
endif()

# ThreadSanitizer, for the tests of code that threads share (workers, locks,
# safepoints), in a build of its own: it excludes the other sanitizers.
option(VYR_TSAN "Build with ThreadSanitizer" OFF)
if(VYR_TSAN)
  if(VYR_SANITIZE OR VYR_FUZZ)
    message(FATAL_ERROR "VYR_TSAN excludes VYR_SANITIZE and VYR_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(VYR_TSAN=1)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/RuntimePch.cmake)

# Test files per translation unit of a test program's unity build.
set(VYR_TEST_UNITY_BATCH 8 CACHE STRING "Test files per unity translation unit")

# vyr_folder_sources(<var>)
# The .cpp files of the current folder and of its family sub-folders: a
# sub-folder with a CMakeLists.txt of its own is a library of its own.
function(vyr_folder_sources var)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE _lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_list IN LISTS _lists)
    get_filename_component(_dir ${_list} DIRECTORY)
    list(FILTER _all EXCLUDE REGEX "^${_dir}/")
  endforeach()
  set(${var} ${_all} PARENT_SCOPE)
endfunction()

# vyr_runtime_library(<name> [DEPS <targets>...] [PACKAGES <pkg-config modules>...]
#                     [HEADER_PACKAGES <pkg-config modules>...])
# One static library per source folder; its sources are the .cpp files of the
# folder and of its family sub-folders. HEADER_PACKAGES give their headers and
# compile flags only, for libraries the code opens itself at run time.
function(vyr_runtime_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PACKAGES;HEADER_PACKAGES" ${ARGN})
  vyr_folder_sources(_sources)
  if(NOT _sources)
    # A folder that holds headers only is still a target others can link.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  vyr_runtime_code(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  foreach(_pkg IN LISTS ARG_PACKAGES)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(${_pkg} REQUIRED IMPORTED_TARGET ${_pkg})
    target_link_libraries(${name} PUBLIC PkgConfig::${_pkg})
  endforeach()
  foreach(_pkg IN LISTS ARG_HEADER_PACKAGES)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(${_pkg}_headers REQUIRED ${_pkg})
    target_include_directories(${name} PUBLIC ${${_pkg}_headers_INCLUDE_DIRS})
    target_compile_options(${name} PUBLIC ${${_pkg}_headers_CFLAGS_OTHER})
  endforeach()
endfunction()
