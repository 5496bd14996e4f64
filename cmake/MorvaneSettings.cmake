# The plug-in's identity and the JUCE settings that every build of it shares: the plug-in build at the
# root and the fuzz build under tools/fuzz.
set(MORVANE_VERSION 1.12.0)
set(MORVANE_PRODUCT_NAME "Morvane")
set(MORVANE_COMPANY_NAME "Kestrane")

# Debian's JUCE has no VST2 headers and decodes no audio files here; no browser, network or splash screen.
# JUCE_ALSA and JUCE_JACK are each build's own.
set(MORVANE_JUCE_DEFINITIONS
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=0)

# One warning set for all of the project's own code: sources, tests, tools, benchmarks and fuzz targets.
# JUCE's headers come in as system headers, so its warnings never count. MSVC's counterpart is /W4;
# /permissive- holds it to the standard as GCC and Clang are held, and /utf-8 reads the sources as
# they do. Each flag is keyed on the compiler here, since this file is read before project().
option(MORVANE_WARNINGS_AS_ERRORS "Treat a warning in the project's own code as an error" OFF)
set(morvane_gnu_warning_flags
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wcast-align -Wunreachable-code
    -Wswitch-enum -Wredundant-decls -Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant
    -Wno-implicit-fallthrough -Wno-ignored-qualifiers $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
set(morvane_msvc_warning_flags /W4 /permissive- /utf-8)
if(MORVANE_WARNINGS_AS_ERRORS)
    list(APPEND morvane_gnu_warning_flags -Werror)
    list(APPEND morvane_msvc_warning_flags /WX)
endif()
list(TRANSFORM morvane_gnu_warning_flags PREPEND "$<$<NOT:$<CXX_COMPILER_ID:MSVC>>:")
list(TRANSFORM morvane_gnu_warning_flags APPEND ">")
list(TRANSFORM morvane_msvc_warning_flags PREPEND "$<$<CXX_COMPILER_ID:MSVC>:")
list(TRANSFORM morvane_msvc_warning_flags APPEND ">")
set(MORVANE_WARNING_FLAGS ${morvane_gnu_warning_flags} ${morvane_msvc_warning_flags})
