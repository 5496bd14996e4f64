# How the deliverables reach users. On Linux: the install tree (`cmake --install`) and the .deb and .tar.gz
# CPack makes of it. On Windows: the NSIS installer and the zip (targets morvane_windows_installer and
# morvane_windows_zip). Each takes the README and the notices of every part compiled into the programs
# along: the Debian copyright file packaging/common/copyright, and on Windows a LICENSES folder assembled
# from packaging/common/components.txt.

set(morvane_packaging_dir "${CMAKE_SOURCE_DIR}/packaging")
set(morvane_bundle_dir "$<GENEX_EVAL:$<TARGET_PROPERTY:Morvane_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
set(morvane_copyright "${morvane_packaging_dir}/common/copyright")

if(WIN32 AND NOT MINGW)
    # The Windows packages carry the notices of the libraries the MinGW-w64 build links statically; another
    # compiler's build links others (its own runtime, JUCE's bundled image libraries), whose notices no list
    # here names.
    message(STATUS "The Windows installer and zip are made by the MinGW-w64 build only")
    return()
endif()

if(WIN32)
    # LICENSES: one file for each notice the list names for the Windows programs, its sources joined. A
    # part whose notice cannot be found stops the configuration.
    set(morvane_licences "${CMAKE_BINARY_DIR}/packaging/LICENSES")
    file(REMOVE_RECURSE "${morvane_licences}")
    file(STRINGS "${morvane_packaging_dir}/common/components.txt" morvane_components REGEX "^[^#].*[ \t][|][ \t]")
    foreach(line IN LISTS morvane_components)
        string(REGEX REPLACE "[ \t]+[|][ \t]+" ";" fields "${line}")
        list(TRANSFORM fields STRIP)
        list(GET fields 1 packages)
        list(GET fields 2 notice)
        list(GET fields 3 sources)
        if(NOT packages MATCHES "^(all|windows)$" OR EXISTS "${morvane_licences}/${notice}")
            continue()
        endif()
        string(REPLACE " " ";" sources "${sources}")
        set(text "")
        foreach(source IN LISTS sources)
            if(source MATCHES "^deps:(.*)")
                set(source "${MORVANE_WINDOWS_DEPS_PREFIX}/${CMAKE_MATCH_1}")
            elseif(NOT IS_ABSOLUTE "${source}")
                set(source "${CMAKE_SOURCE_DIR}/${source}")
            endif()
            if(NOT EXISTS "${source}")
                message(FATAL_ERROR "The notice ${notice} needs ${source}, which is not there")
            endif()
            file(READ "${source}" part)
            string(APPEND text "${part}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
        endforeach()
        file(WRITE "${morvane_licences}/${notice}" "${text}")
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${morvane_packaging_dir}/common/components.txt")
    file(GLOB morvane_licence_files "${morvane_licences}/*")

    find_program(MORVANE_MAKENSIS makensis)
    set(morvane_setup "${CMAKE_BINARY_DIR}/Morvane-${PROJECT_VERSION}-win64-setup.exe")
    set(morvane_zip "${CMAKE_BINARY_DIR}/Morvane-${PROJECT_VERSION}-win64.zip")

    # The installer's inputs, read by the script through -DINPUTS; the package checks build an earlier
    # version's installer from the same file.
    set(morvane_nsis_inputs "${CMAKE_BINARY_DIR}/packaging/installer-inputs.nsh")
    file(GENERATE OUTPUT "${morvane_nsis_inputs}" CONTENT
"!define BUNDLE \"${morvane_bundle_dir}\"
!define STANDALONE \"$<TARGET_FILE:Morvane_Standalone>\"
!define README \"${CMAKE_SOURCE_DIR}/README.md\"
!define LICENSES \"${morvane_licences}\"
!define GPL_TEXT \"${CMAKE_SOURCE_DIR}/LICENSE\"
")
    add_custom_command(OUTPUT "${morvane_setup}"
        COMMAND "${MORVANE_MAKENSIS}" -V2 -WX "-DVERSION=${PROJECT_VERSION}" "-DOUTFILE=${morvane_setup}"
                "-DINPUTS=${morvane_nsis_inputs}" "${morvane_packaging_dir}/windows/Morvane.nsi"
        DEPENDS Morvane_VST3 Morvane_Standalone "$<TARGET_FILE:Morvane_VST3>" "$<TARGET_FILE:Morvane_Standalone>"
                "${morvane_packaging_dir}/windows/Morvane.nsi" "${morvane_nsis_inputs}"
                "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_SOURCE_DIR}/LICENSE" ${morvane_licence_files}
        COMMENT "Building the Windows installer ${morvane_setup}"
        VERBATIM)
    add_custom_target(morvane_windows_installer DEPENDS "${morvane_setup}")

    # The zip holds what the installer installs, for installing by hand, at its top level.
    set(zip_stage "${CMAKE_BINARY_DIR}/packaging/zip")
    add_custom_command(OUTPUT "${morvane_zip}"
        COMMAND "${CMAKE_COMMAND}" -E rm -rf "${zip_stage}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${zip_stage}"
        COMMAND "${CMAKE_COMMAND}" -E copy_directory "${morvane_bundle_dir}" "${zip_stage}/Morvane.vst3"
        COMMAND "${CMAKE_COMMAND}" -E copy_directory "${morvane_licences}" "${zip_stage}/LICENSES"
        COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:Morvane_Standalone>" "${CMAKE_SOURCE_DIR}/README.md"
                "${zip_stage}"
        COMMAND "${CMAKE_COMMAND}" -E rm -f "${morvane_zip}"
        COMMAND "${CMAKE_COMMAND}" -E chdir "${zip_stage}" "${CMAKE_COMMAND}" -E tar cf "${morvane_zip}" --format=zip
                Morvane.vst3 Morvane.exe README.md LICENSES
        DEPENDS Morvane_VST3 Morvane_Standalone "$<TARGET_FILE:Morvane_VST3>" "$<TARGET_FILE:Morvane_Standalone>"
                "${CMAKE_SOURCE_DIR}/README.md" ${morvane_licence_files}
        COMMENT "Building the Windows zip ${morvane_zip}"
        VERBATIM)
    add_custom_target(morvane_windows_zip DEPENDS "${morvane_zip}")
    return()
endif()

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

# Where the Windows build fetches its libraries' sources from, read from apt's configuration.
if(MORVANE_BUILD_TESTS)
    add_test(NAME morvane_debian_archives COMMAND bash "${CMAKE_SOURCE_DIR}/tools/packaging/test-debian-archives.sh")
endif()

# The compressed documents lintian asks for, made with the options it wants (maximum compression, no time
# stamp): the Debian-format changelog and the manual page.
set(packaging_out "${CMAKE_BINARY_DIR}/packaging")
configure_file("${morvane_packaging_dir}/linux/changelog.in" "${packaging_out}/changelog" @ONLY)
set(gzipped_docs)
foreach(doc "${packaging_out}/changelog" "${morvane_packaging_dir}/linux/morvane.1")
    get_filename_component(name "${doc}" NAME)
    add_custom_command(OUTPUT "${packaging_out}/${name}.gz"
        COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" "${doc}" "${packaging_out}/${name}.gz"
        DEPENDS "${doc}"
        VERBATIM)
    list(APPEND gzipped_docs "${packaging_out}/${name}.gz")
endforeach()
add_custom_target(morvane_packaging_docs ALL DEPENDS ${gzipped_docs})

# The bundle where hosts look for system-wide VST3, the standalone program on the PATH.
install(DIRECTORY "${morvane_bundle_dir}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS)
install(PROGRAMS "$<TARGET_FILE:Morvane_Standalone>" DESTINATION bin RENAME morvane)
# Both are installed as files, which CMake's own --strip leaves alone: strip them here as dpkg's tools would.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(binary bin/morvane lib/vst3/Morvane.vst3/Contents/x86_64-linux/Morvane.so)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")
install(FILES "${morvane_packaging_dir}/linux/morvane.desktop" DESTINATION share/applications)
install(FILES "${morvane_packaging_dir}/linux/morvane.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${packaging_out}/morvane.1.gz" DESTINATION share/man/man1)
install(FILES "${morvane_copyright}" "${packaging_out}/changelog.gz" "${CMAKE_SOURCE_DIR}/README.md"
    DESTINATION share/doc/morvane)

set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VENDOR "${MORVANE_COMPANY_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "polyphonic synthesizer for dark sound design")
set(CPACK_PACKAGE_DESCRIPTION "Morvane is a polyphonic synthesizer for dark sound design by Kestrane: a VST3\n\
instrument plug-in, installed where hosts look for system-wide VST3 plug-ins,\n\
and a standalone program (morvane) that plays through ALSA or JACK.")
set(CPACK_PACKAGE_CONTACT "Kestrane <morvane@kestrane.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are read from the libraries the binaries link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The archive is named as the .deb, and holds the same usr/ tree under a folder of that name.
set(CPACK_PACKAGE_FILE_NAME "morvane_${PROJECT_VERSION}_amd64")
include(CPack)
