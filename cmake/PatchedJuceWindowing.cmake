# JUCE's Windows windowing code as the Windows build compiles it: Debian's JUCE 7.0.5 juce_win32_Windowing.cpp
# with one patch of ours, cmake/patches/juce-7.0.5-win32-vblank.patch (the file says why). As with the VST3
# client, only that file is copied and patched into the build tree, beside a copy of the module's unity file;
# every other file of the module is Debian's, reached through links. Configuring stops when the patch does
# not apply exactly, as after a change to Debian's JUCE.

get_target_property(morvane_juce_modules juce::juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
set(morvane_debian_gui "${morvane_juce_modules}/juce_gui_basics")
set(morvane_windowing_patch "${CMAKE_CURRENT_LIST_DIR}/patches/juce-7.0.5-win32-vblank.patch")
set(morvane_windowing_root "${CMAKE_BINARY_DIR}/patched_juce_windowing")
set(morvane_patched_gui "${morvane_windowing_root}/juce_gui_basics")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${morvane_windowing_patch}" "${morvane_debian_gui}/native/juce_win32_Windowing.cpp")

find_program(MORVANE_PATCH_PROGRAM patch REQUIRED)

file(REMOVE_RECURSE "${morvane_windowing_root}")
file(READ "${morvane_debian_gui}/native/juce_win32_Windowing.cpp" morvane_windowing_text)
string(REPLACE "\r\n" "\n" morvane_windowing_text "${morvane_windowing_text}")
file(WRITE "${morvane_patched_gui}/native/juce_win32_Windowing.cpp" "${morvane_windowing_text}")
unset(morvane_windowing_text)

execute_process(
    COMMAND "${MORVANE_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1
            -i "${morvane_windowing_patch}"
    WORKING_DIRECTORY "${morvane_windowing_root}"
    RESULT_VARIABLE morvane_patch_result
    OUTPUT_VARIABLE morvane_patch_output
    ERROR_VARIABLE morvane_patch_output)
if(NOT morvane_patch_result EQUAL 0)
    message(FATAL_ERROR
        "${morvane_windowing_patch} no longer applies to ${morvane_debian_gui}/native/juce_win32_Windowing.cpp "
        "(has Debian's JUCE changed?). Re-make the patch against that file, or drop it if JUCE has mended the "
        "fault itself.\n${morvane_patch_output}")
endif()

# The unity file includes the module's files by relative path: the copy finds Debian's through links.
file(COPY "${morvane_debian_gui}/juce_gui_basics.cpp" DESTINATION "${morvane_patched_gui}")
file(GLOB morvane_gui_entries RELATIVE "${morvane_debian_gui}" LIST_DIRECTORIES true "${morvane_debian_gui}/*")
foreach(entry IN LISTS morvane_gui_entries)
    if(NOT entry STREQUAL "native" AND NOT entry STREQUAL "juce_gui_basics.cpp")
        file(CREATE_LINK "${morvane_debian_gui}/${entry}" "${morvane_patched_gui}/${entry}" SYMBOLIC)
    endif()
endforeach()
file(GLOB morvane_native_entries RELATIVE "${morvane_debian_gui}/native" LIST_DIRECTORIES true
    "${morvane_debian_gui}/native/*")
foreach(entry IN LISTS morvane_native_entries)
    if(NOT entry STREQUAL "juce_win32_Windowing.cpp")
        file(CREATE_LINK "${morvane_debian_gui}/native/${entry}" "${morvane_patched_gui}/native/${entry}" SYMBOLIC)
    endif()
endforeach()

get_target_property(morvane_gui_sources juce_gui_basics INTERFACE_SOURCES)
list(FIND morvane_gui_sources "${morvane_debian_gui}/juce_gui_basics.cpp" morvane_index)
if(morvane_index EQUAL -1)
    message(FATAL_ERROR "JUCE's juce_gui_basics target no longer lists juce_gui_basics.cpp")
endif()
list(REMOVE_AT morvane_gui_sources ${morvane_index})
list(INSERT morvane_gui_sources ${morvane_index} "${morvane_patched_gui}/juce_gui_basics.cpp")
set_property(TARGET juce_gui_basics PROPERTY INTERFACE_SOURCES "${morvane_gui_sources}")
