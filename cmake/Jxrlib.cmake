# jxrlib (Debian's libjxr-dev), the JPEG XR codec. Its headers need the
# library's own definitions and define min and max as macros, so only the
# source files that include them get its flags, never a whole target; they
# are also kept out of unity batches and precompiled headers.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VYR_JXR REQUIRED libjxr)

# vyr_use_jxrlib(<target> <source>...)
function(vyr_use_jxrlib target)
  set(_options ${VYR_JXR_CFLAGS_OTHER})
  foreach(_dir IN LISTS VYR_JXR_INCLUDE_DIRS)
    list(APPEND _options -isystem ${_dir})
  endforeach()
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES
    COMPILE_OPTIONS "${_options}" SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  target_link_libraries(${target} PRIVATE ${VYR_JXR_LINK_LIBRARIES})
endfunction()
