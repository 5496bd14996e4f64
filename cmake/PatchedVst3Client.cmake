# JUCE's VST3 client as the bundle ships it: Debian's JUCE 7.0.5 wrapper source with one patch of ours,
# cmake/patches/juce-7.0.5-vst3-client.patch, which mends faults a host meets through the bundle (the patch
# says what each mend does and why):
# - a saved state whose private-data size (JUCE's trailer after the plug-in's own data) does not fit the
#   data, as after one bad byte in a project file, made setStateInformation read through a wild pointer;
# - a block longer than the maximum the host prepared with overran the client's scratch buffers (a
#   prepared maximum of 0 sized them for nothing at all);
# - a program chosen through the program parameter on a thread other than JUCE's message thread (on Linux
#   with no editor open, any host thread) left the controller's and the host's values stale;
# - a switch or choice sent a value between its steps read back that value, not the step it holds;
# - restartComponent was called inside the host's own call into the plug-in (a program chosen, a state or
#   preset loaded), which froze a host that holds a lock there and takes it again in restartComponent
#   (Ardour before 8.7): the host now hears of changed values through performEdit during its call and gets
#   the restart only after it, on JUCE's message thread.
# Only the wrapper's source is copied and patched into the build tree; every other file of JUCE stays
# Debian's. Configuring stops when the patch does not apply exactly, as after a change to Debian's JUCE.

get_target_property(morvane_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(morvane_debian_client "${morvane_juce_modules}/juce_audio_plugin_client")
set(morvane_client_patch "${CMAKE_CURRENT_LIST_DIR}/patches/juce-7.0.5-vst3-client.patch")
set(morvane_patched_root "${CMAKE_BINARY_DIR}/patched_juce")
set(morvane_patched_client "${morvane_patched_root}/juce_audio_plugin_client")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${morvane_client_patch}" "${morvane_debian_client}/VST3/juce_VST3_Wrapper.cpp")

find_program(MORVANE_PATCH_PROGRAM patch REQUIRED)

# Debian's file has Windows line ends; the patch is kept with Unix ones.
file(REMOVE_RECURSE "${morvane_patched_root}")
file(READ "${morvane_debian_client}/VST3/juce_VST3_Wrapper.cpp" morvane_wrapper_text)
string(REPLACE "\r\n" "\n" morvane_wrapper_text "${morvane_wrapper_text}")
file(WRITE "${morvane_patched_client}/VST3/juce_VST3_Wrapper.cpp" "${morvane_wrapper_text}")
unset(morvane_wrapper_text)

execute_process(
    COMMAND "${MORVANE_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1
            -i "${morvane_client_patch}"
    WORKING_DIRECTORY "${morvane_patched_root}"
    RESULT_VARIABLE morvane_patch_result
    OUTPUT_VARIABLE morvane_patch_output
    ERROR_VARIABLE morvane_patch_output)
if(NOT morvane_patch_result EQUAL 0)
    message(FATAL_ERROR
        "${morvane_client_patch} no longer applies to ${morvane_debian_client}/VST3/juce_VST3_Wrapper.cpp "
        "(has Debian's JUCE changed?). Re-make the patch against that file, or drop it if JUCE has mended "
        "these faults itself.\n${morvane_patch_output}")
endif()

# The wrapper includes its neighbours by relative path; those and its unity file stay Debian's.
file(CREATE_LINK "${morvane_debian_client}/utility" "${morvane_patched_client}/utility" SYMBOLIC)
file(COPY "${morvane_debian_client}/juce_audio_plugin_client_VST3.cpp" DESTINATION "${morvane_patched_client}")

get_target_property(morvane_vst3_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND morvane_vst3_client_sources "${morvane_debian_client}/juce_audio_plugin_client_VST3.cpp" morvane_index)
if(morvane_index EQUAL -1)
    message(FATAL_ERROR "JUCE's VST3 client target no longer lists juce_audio_plugin_client_VST3.cpp")
endif()
list(REMOVE_AT morvane_vst3_client_sources ${morvane_index})
list(INSERT morvane_vst3_client_sources ${morvane_index}
    "${morvane_patched_client}/juce_audio_plugin_client_VST3.cpp")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${morvane_vst3_client_sources}")
