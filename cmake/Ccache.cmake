# Every build goes through ccache. The base directory and the unhashed working
# directory let a fresh clone in another folder reuse what an earlier build cached;
# an object compiled over a precompiled header is keyed by the header's checksum
# file, which unlike the header holds no folder's path (cmake/RuntimePch.cmake).
find_program(VYR_CCACHE ccache)
if(VYR_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_PCH_EXTSUM=true
      ${VYR_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
