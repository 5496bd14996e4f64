# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake ...
# The posix thread model, which std::thread needs. Everything links statically (C and C++ runtimes,
# winpthread, zlib, libpng, libjpeg), so the plug-in's DLL and the programs need no MinGW DLL beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(morvane_mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${morvane_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${morvane_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${morvane_mingw_triple}-windres)

# Target libraries come from Debian's MinGW packages and from the prefix that scripts/build-windows-deps.sh
# fills; programs (juceaide, patch, fonts) are the build machine's.
set(MORVANE_WINDOWS_DEPS_PREFIX "" CACHE PATH "Where scripts/build-windows-deps.sh installed libpng and libjpeg")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORVANE_WINDOWS_DEPS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${morvane_mingw_triple} ${MORVANE_WINDOWS_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: an import library such as libz.dll.a would make the DLL depend on zlib1.dll.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# Test programs run under Wine (tools/wine/run.sh keeps Wine's own messages out of their output).
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../tools/wine/run.sh")
