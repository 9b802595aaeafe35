# The include direction, kept by the build.
#
# Every #include of the program's own headers names the folder from the
# source root ("logic/ui.h", "win32/dc.h"). Putting the source root on a
# target's include path would let any file reach every folder, so no target
# gets it. Each folder has an include root of its own instead, written here
# under the build tree:
#
#   build/<preset>/include/<root>/<folder>/<header>.h
#
# where each <header>.h is one line that includes the source's header by its
# full path. A target's include path holds the roots of the folders it may
# use, given by target_link_libraries (each folder's library exports its root,
# and the roots of the folders its own headers include), so an include against
# the direction fails to build with "No such file or directory".
#
# The forwarding headers are written at configure time, and again when a
# folder gains or loses a header (the glob is checked at every build); the
# compiler, the dependency scan and error messages see the source's file.
# Includes of a file in the same folder ("controls.h" from logic/ui.h) and a
# file's includes from its own directory are the compiler's own and need no
# root; main.cpp, at the source root, is the one file that sees every folder,
# since it puts the program together.

# holdrim_include_root(<root> <folder> [<header>...])
# Writes the include root <root> that exposes the given headers of <folder>
# (every *.h in it when none are given) and sets HOLDRIM_ROOT_<root> to its
# directory in the caller's scope.
function(holdrim_include_root root folder)
  set(source_dir ${CMAKE_SOURCE_DIR}/${folder})
  set(root_dir ${CMAKE_BINARY_DIR}/include/${root})
  if(ARGN)
    set(headers ${ARGN})
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${source_dir} ${source_dir}/*.h)
  endif()
  foreach(header ${headers})
    if(NOT EXISTS ${source_dir}/${header})
      message(FATAL_ERROR "include root ${root}: ${folder}/${header} does not exist")
    endif()
    file(CONFIGURE OUTPUT ${root_dir}/${folder}/${header}
         CONTENT "// Written by CMake (cmake/include_roots.cmake): the include root ${root}\n// exposes ${folder}/${header}.\n#include \"${source_dir}/${header}\"\n"
         @ONLY)
  endforeach()
  # A header gone from the folder (or from the list) goes from the root.
  file(GLOB written RELATIVE ${root_dir}/${folder} ${root_dir}/${folder}/*)
  foreach(old ${written})
    if(NOT old IN_LIST headers)
      file(REMOVE ${root_dir}/${folder}/${old})
    endif()
  endforeach()
  set(HOLDRIM_ROOT_${root} ${root_dir} PARENT_SCOPE)
endfunction()
