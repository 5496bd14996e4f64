# What the Windows build adds (cross-built with cmake/x86_64-w64-mingw32.cmake).

# Static archives only, so that the deliverables carry zlib, libpng and libjpeg and need no DLL of theirs
# (MinGW's platform files would otherwise prefer an import library such as libz.dll.a).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# The image libraries that Debian's JUCE expects from the system instead of compiling its bundled copies:
# zlib from libz-mingw-w64-dev, libpng and libjpeg from scripts/build-windows-deps.sh. Every target that
# compiles JUCE's graphics module links them.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
add_library(morvane_windows_image_libraries INTERFACE)
target_link_libraries(morvane_windows_image_libraries INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
