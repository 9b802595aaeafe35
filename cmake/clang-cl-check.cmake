# A compile check of the Visual Studio path on this machine: clang-cl, the
# compiler driver that takes MSVC's options, compiles the program's sources
# with the options the Visual Studio presets give them (/EHs-c- /GR- /W4
# /utf-8, warnings as errors, _HAS_EXCEPTIONS=0, _MSC_VER defined and
# __MINGW32__ not). It is not MSVC: the headers are mingw-w64's Windows
# headers and gcc's C++ library (libstdc++, which needs clang to call itself
# gcc 12 and to take GNU C++20), there are no MSVC libraries to link
# against, and the Windows resource compiler is llvm-rc. So it builds the
# program's libraries, main.cpp's object and the resources, not holdrim2.exe
# (the build preset clang-cl-check names them); it catches code that only a
# GNU driver accepts, a Visual Studio branch that does not compile, and
# options that do not reach the program as they should.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
# Debian names it after its version.
find_program(clang_cl NAMES clang-cl clang-cl-16 clang-cl-15 clang-cl-14 REQUIRED)
set(CMAKE_C_COMPILER ${clang_cl})
set(CMAKE_CXX_COMPILER ${clang_cl})
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_RC_COMPILER llvm-rc)
set(CMAKE_AR llvm-lib)
set(CMAKE_LINKER lld-link)
set(CMAKE_MT llvm-mt)
# Nothing can be linked: the compiler checks build a library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(mingw /usr/x86_64-w64-mingw32/include)
execute_process(COMMAND x86_64-w64-mingw32-gcc -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(gcc_dir "${libgcc}" DIRECTORY)
set(libstdcxx ${gcc_dir}/include/c++)
set(headers "/X -imsvc ${libstdcxx} -imsvc ${libstdcxx}/x86_64-w64-mingw32 -imsvc ${mingw}")
set(uuids "/FI${CMAKE_CURRENT_LIST_DIR}/clang-cl-check-uuids.h")
set(CMAKE_C_FLAGS_INIT "${headers} /clang:-fgnuc-version=12")
# The GNU C++20 replaces the -std:c++20 that CMake gives.
set(CMAKE_CXX_FLAGS_INIT
    "${headers} ${uuids} /clang:-fgnuc-version=12 /clang:-std=gnu++20 -Wno-unused-command-line-argument")
set(CMAKE_RC_FLAGS_INIT "-I ${mingw}")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
