# What a Windows build adds: the patch of JUCE's windowing code, and for Debian's JUCE (the cross build with
# cmake/x86_64-w64-mingw32.cmake) the system's image libraries.

include("${CMAKE_CURRENT_LIST_DIR}/PatchedJuceWindowing.cmake")

# Debian's juce_core.h turns JUCE's bundled zlib, libpng and libjpeg off, expecting the system's: zlib from
# libz-mingw-w64-dev, libpng and libjpeg from scripts/build-windows-deps.sh. Every target that compiles
# JUCE's graphics module links them. JUCE's own release compiles its bundled copies and needs none of this.
file(STRINGS "${JUCE_MODULES_DIR}/juce_core/juce_core.h" morvane_no_bundled_zlib
    REGEX "^#define JUCE_INCLUDE_ZLIB_CODE 0")
if(morvane_no_bundled_zlib)
    # Static archives only, so that the deliverables carry the libraries and need no DLL of theirs (MinGW's
    # platform files would otherwise prefer an import library such as libz.dll.a).
    set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    add_library(morvane_windows_image_libraries INTERFACE)
    target_link_libraries(morvane_windows_image_libraries INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
endif()
