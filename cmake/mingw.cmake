# mingw-w64 gcc for Windows, 64-bit (x86_64, the default) or 32-bit (i686):
#   cmake -B build/x --toolchain cmake/mingw.cmake -DHOLDRIM2_MINGW_ARCH=i686
# The presets in CMakePresets.json set both.
set(HOLDRIM2_MINGW_ARCH x86_64 CACHE STRING
    "Processor of the mingw-w64 build: x86_64 (64-bit) or i686 (32-bit)")
set_property(CACHE HOLDRIM2_MINGW_ARCH PROPERTY STRINGS x86_64 i686)
if(NOT HOLDRIM2_MINGW_ARCH MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "HOLDRIM2_MINGW_ARCH is x86_64 or i686, not ${HOLDRIM2_MINGW_ARCH}")
endif()
# The compiler checks' own projects read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HOLDRIM2_MINGW_ARCH)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${HOLDRIM2_MINGW_ARCH})
set(TOOLCHAIN_PREFIX ${HOLDRIM2_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
# The message compiler, for the event log's message table.
set(HOLDRIM2_MESSAGE_COMPILER ${TOOLCHAIN_PREFIX}-windmc)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
