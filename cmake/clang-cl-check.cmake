# A compile check of the Visual Studio path on this machine, 64-bit or 32-bit: clang-cl, the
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
#
# HOLDRIM2_MINGW_ARCH, as in cmake/mingw.cmake: x86_64 (64-bit, the default)
# or i686 (32-bit), whose headers it takes.
set(HOLDRIM2_MINGW_ARCH x86_64 CACHE STRING "Processor of the check: x86_64 or i686")
if(NOT HOLDRIM2_MINGW_ARCH MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "HOLDRIM2_MINGW_ARCH is x86_64 or i686, not ${HOLDRIM2_MINGW_ARCH}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HOLDRIM2_MINGW_ARCH)
set(CMAKE_SYSTEM_NAME Windows)
if(HOLDRIM2_MINGW_ARCH STREQUAL "x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR X86)
endif()
set(mingw_triple ${HOLDRIM2_MINGW_ARCH}-w64-mingw32)
# Debian names it after its version.
find_program(clang_cl NAMES clang-cl clang-cl-16 clang-cl-15 clang-cl-14 REQUIRED)
set(CMAKE_C_COMPILER ${clang_cl})
set(CMAKE_CXX_COMPILER ${clang_cl})
set(CMAKE_C_COMPILER_TARGET ${HOLDRIM2_MINGW_ARCH}-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET ${HOLDRIM2_MINGW_ARCH}-pc-windows-msvc)
set(CMAKE_RC_COMPILER llvm-rc)
# mingw-w64's message compiler, in place of MSVC's mc, which takes the same
# options.
set(HOLDRIM2_MESSAGE_COMPILER x86_64-w64-mingw32-windmc)
set(CMAKE_AR llvm-lib)
set(CMAKE_LINKER lld-link)
set(CMAKE_MT llvm-mt)
# Nothing can be linked: the compiler checks build a library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(mingw /usr/${mingw_triple}/include)
execute_process(COMMAND ${mingw_triple}-gcc -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(gcc_dir "${libgcc}" DIRECTORY)
set(libstdcxx ${gcc_dir}/include/c++)
set(headers "/X -imsvc ${libstdcxx} -imsvc ${libstdcxx}/${mingw_triple} -imsvc ${mingw}")
set(uuids "/FI${CMAKE_CURRENT_LIST_DIR}/clang-cl-check-uuids.h")
# mingw-w64's headers know the 32-bit processor by _X86_, which its gcc
# defines and the Windows SDK's windows.h derives from MSVC's _M_IX86.
if(HOLDRIM2_MINGW_ARCH STREQUAL "i686")
  string(APPEND headers " -D_X86_=1")
endif()
set(CMAKE_C_FLAGS_INIT "${headers} /clang:-fgnuc-version=12")
# The GNU C++20 replaces the -std:c++20 that CMake gives.
set(CMAKE_CXX_FLAGS_INIT
    "${headers} ${uuids} /clang:-fgnuc-version=12 /clang:-std=gnu++20 -Wno-unused-command-line-argument")
set(CMAKE_RC_FLAGS_INIT "-I ${mingw}")
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
