# Clang for Windows against the same mingw-w64 headers and libraries as the
# gcc build (cmake/mingw.cmake, whose HOLDRIM2_MINGW_ARCH it takes), linked
# with lld. The program is built with both compilers so that code only one of
# them accepts is caught.
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${HOLDRIM2_MINGW_ARCH}-w64-windows-gnu)
set(CMAKE_CXX_COMPILER_TARGET ${HOLDRIM2_MINGW_ARCH}-w64-windows-gnu)
set(CMAKE_SYSROOT /usr/${TOOLCHAIN_PREFIX})

# The C++ library is mingw-w64 gcc's libstdc++. Clang 14 does not find it by
# itself: Debian names gcc's directory after the thread model ("12-win32",
# "12-posix"), which clang does not read as a version. Ask gcc where it is.
execute_process(COMMAND ${TOOLCHAIN_PREFIX}-gcc -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(gcc_dir "${libgcc}" DIRECTORY)
set(libstdcxx_include ${gcc_dir}/include/c++)
set(CMAKE_CXX_FLAGS_INIT
    "-isystem ${libstdcxx_include} -isystem ${libstdcxx_include}/${TOOLCHAIN_PREFIX} -isystem ${libstdcxx_include}/backward")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_dir}")
