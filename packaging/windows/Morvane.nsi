; Morvane's Windows installer: shows the licence, then puts the VST3 bundle in the common VST3 folder,
; where every host looks; the standalone program, the README and the LICENSES folder (every part's notice)
; under Program Files with a Start-menu entry; and an entry in the list of installed programs. The uninstaller removes exactly those, and
; never the user's presets, which live in the roaming profile.
;
; Built by cmake/MorvanePackaging.cmake:
;   makensis -DVERSION=1.2.3 -DOUTFILE=setup.exe -DINPUTS=installer-inputs.nsh Morvane.nsi
; where INPUTS defines BUNDLE (the built Morvane.vst3 folder), STANDALONE, README, LICENSES (the folder of
; notices) and GPL_TEXT.

Unicode true
; The 64-bit stub: the program and the bundle are 64-bit, and so are the folders and registry view it uses.
Target amd64-unicode
!include "${INPUTS}"
!include LogicLib.nsh
!include FileFunc.nsh
!include MUI2.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane"
!define BUNDLE_DIR "$COMMONFILES64\VST3\Morvane.vst3"
!define MENU_DIR "$SMPROGRAMS\Kestrane"

Name "Morvane ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kestrane\Morvane"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
BrandingText "Kestrane Morvane ${VERSION}"
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Morvane"
VIAddVersionKey /LANG=0 "CompanyName" "Kestrane"
VIAddVersionKey /LANG=0 "FileDescription" "Morvane ${VERSION} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Kestrane"

; The GPL asks for no acceptance: the licence page informs, and goes on with Next.
!define MUI_LICENSEPAGE_TEXT_TOP "Morvane is free software, under the GNU General Public License version 3 or later."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "The notices of JUCE, the VST3 SDK, the caption font and the libraries built into Morvane are installed with it, in the LICENSES folder."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${GPL_TEXT}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext all
    SetRegView 64
    ; Over an earlier version, in the folder it chose.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

Section "Morvane"
    ; The bundle folder is Morvane's alone: an earlier version's goes first, whole, so that none of its
    ; files stays beside the new ones.
    RMDir /r "${BUNDLE_DIR}"
    SetOutPath "${BUNDLE_DIR}"
    File /r "${BUNDLE}/*"

    SetOutPath "$INSTDIR"
    File "${STANDALONE}"
    File "/oname=README.md" "${README}"
    ; The notices are Morvane's alone too: an earlier version's set goes first.
    RMDir /r "$INSTDIR\LICENSES"
    SetOutPath "$INSTDIR\LICENSES"
    File "${LICENSES}/*"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ; After SetOutPath $INSTDIR: the shortcut's working folder is the output folder of the moment.
    CreateDirectory "${MENU_DIR}"
    CreateShortCut "${MENU_DIR}\Morvane.lnk" "$INSTDIR\Morvane.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Morvane"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Kestrane"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Morvane.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KB, the program's folder and the bundle together.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "${BUNDLE_DIR}" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section "Uninstall"
    RMDir /r "${BUNDLE_DIR}"
    ; The VST3 folder and the publisher's folders only when nothing else is left in them.
    RMDir "$COMMONFILES64\VST3"

    Delete "${MENU_DIR}\Morvane.lnk"
    RMDir "${MENU_DIR}"

    Delete "$INSTDIR\Morvane.exe"
    Delete "$INSTDIR\README.md"
    RMDir /r "$INSTDIR\LICENSES"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\Kestrane"

    ; Last: once the entry has gone, so has everything else.
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
