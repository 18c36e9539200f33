# Build speed: a compiler cache that a fresh clone in another folder still hits, lld for links,
# and light debug information in the Debug (test) build. Included by every project of the tree,
# the mingw-w64 ones too.

# The cache is keyed by paths relative to the clone, so CI's fresh clone each run reuses the
# objects of the last one. The settings live in a file of the build folder rather than in the
# user's own ccache configuration. ccache's own guard against a header that changes while a file
# compiles stays on: without it, a checkout or an edit during a build stored objects made from
# the old header under the new one's hash, and later clones linked classes of two sizes. The
# namespace keeps the objects stored without the guard out of use.
option(TOVREL_CCACHE "Compile through ccache when it is installed" ON)
find_program(TOVREL_CCACHE_PROGRAM ccache)
if(TOVREL_CCACHE AND TOVREL_CCACHE_PROGRAM)
  get_filename_component(tovrel_source_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  if(DEFINED ENV{CCACHE_DIR})
    set(tovrel_ccache_dir $ENV{CCACHE_DIR})
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(tovrel_ccache_dir $ENV{XDG_CACHE_HOME}/ccache)
  else()
    set(tovrel_ccache_dir $ENV{HOME}/.cache/ccache)
  endif()
  set(tovrel_ccache_conf ${CMAKE_BINARY_DIR}/ccache.conf)
  file(CONFIGURE OUTPUT ${tovrel_ccache_conf} CONTENT
"cache_dir = ${tovrel_ccache_dir}
base_dir = ${tovrel_source_root}
hash_dir = false
max_size = 5G
namespace = tovrel-guarded
compiler_check = content
depend_mode = true
sloppiness = pch_defines,time_macros
")
  # A precompiled header is some 200 MB, and ccache read it whole to check every object built
  # with it: a hit cost seconds. The launcher writes the header's checksum beside it once, when it
  # is made; an object hashes that small file instead and leaves the header out of its includes.
  set(tovrel_launcher ${CMAKE_BINARY_DIR}/ccache-launcher)
  file(CONFIGURE OUTPUT ${tovrel_launcher} @ONLY CONTENT
[=[#!/bin/sh
CCACHE_CONFIGPATH='@tovrel_ccache_conf@'
export CCACHE_CONFIGPATH
ccache='@TOVREL_CCACHE_PROGRAM@'
out=
pch=
previous=
for arg in "$@"; do
  case $previous in
    -o) out=$arg ;;
    -include) case $arg in *cmake_pch.hxx) pch=$arg.gch ;; esac ;;
  esac
  previous=$arg
done
case $out in
  *.gch)
    rm -f "$out.sum"
    "$ccache" "$@" || exit
    "$ccache" --hash-file "$out" >"$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum"
    exit 0
    ;;
esac
if [ -n "$pch" ] && [ -f "$pch.sum" ]; then
  CCACHE_IGNOREHEADERS="$pch:$(realpath -m --relative-to=. "$pch")"
  CCACHE_EXTRAFILES="$pch.sum"
  export CCACHE_IGNOREHEADERS CCACHE_EXTRAFILES
fi
# A unity source includes its batch by absolute paths, and the cache hashes what a source says:
# every clone would miss. The compiler reads a copy that includes them relative to itself.
root='@tovrel_source_root@'
for arg in "$@"; do
  shift
  case $arg in
    */Unity/unity_*_cxx.cxx | */Unity/unity_*_c.c)
      copy=${arg%.*}.rel.${arg##*.}
      up=$(realpath -m --relative-to="${arg%/*}" "$root")
      sed "s|^#include \"$root/|#include \"$up/|" "$arg" >"$copy.tmp" || exit
      if cmp -s "$copy.tmp" "$copy"; then rm -f "$copy.tmp"; else mv "$copy.tmp" "$copy"; fi
      arg=$copy
      ;;
  esac
  set -- "$@" "$arg"
done
exec "$ccache" "$@"
]=])
  file(CHMOD ${tovrel_launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_C_COMPILER_LAUNCHER ${tovrel_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${tovrel_launcher})
  # Debug information names the source folder relative to the clone, as the cache does.
  add_compile_options(-fdebug-prefix-map=${tovrel_source_root}=.)
endif()

# lld links both the Linux and the mingw-w64 builds, several times faster than ld.bfd.
find_program(TOVREL_LLD ld.lld)
if(TOVREL_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The Debug build is the test build: line tables are enough for a backtrace, and full debug
# information would make every test link copy hundreds of megabytes. The optimised builds keep
# full symbols.
set(CMAKE_C_FLAGS_DEBUG "-g1")
set(CMAKE_CXX_FLAGS_DEBUG "-g1")

# Release, which the shipped Windows folder is, optimises at -O2 as Qt's own release builds do;
# CMake's default -O3 compiles slower for nothing this program needs.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# Unity build: a target's sources compile in batches of one translation unit each, so the Qt,
# JSON and coroutine templates they share are instantiated once per batch rather than once per
# file (eight store files took 2.6 times less CPU together than apart). Names private to a
# source therefore stay unique within its target. GCC takes a class defined in a source of a
# batch for one defined in a header, and would warn about its members of private types.
option(TOVREL_UNITY "Compile each target's sources in batches" ON)
if(TOVREL_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  # A cache entry, so that a build folder can set another size (0: a whole target in one batch).
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16 CACHE STRING "Sources a unity batch holds at most (0: all)")
  add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endif()
