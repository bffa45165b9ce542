; The Windows installer of ORLO'S SNAKE 3: per user, no administrator rights; tools/make_installer.sh builds it.
;
; tools/make_installer.sh defines:
;   VERSION    the game's version ("3.2")
;   VI_VERSION the same as four numbers ("3.2.0.0")
;   PUBLISHER  who publishes it (LICENSE's copyright holder)
;   COPYRIGHT  LICENSE's copyright line
;   ICON       the game's .ico
;   FILES      an include that defines the macros SNAKE3_INSTALL_FILES and
;              SNAKE3_REMOVE_FILES: every file the installer puts in
;              $INSTDIR, each named once, and the folders they make
;   OUTFILE    where the installer is written
;
; The installer puts the portable zip's files into
; %LOCALAPPDATA%\Programs\snake3, adds a Start menu shortcut, registers
; the uninstaller in Apps & features and opens replay files (.s3r) with the
; game (all under HKCU). The uninstaller removes those files by name and
; those keys, and nothing else: the player's settings in %APPDATA%\snake3,
; anything else found in the install folder, and a .s3r that another program
; has taken since, stay.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all
SetCompressor /SOLID lzma
; The files keep the times they were given (one fixed time), so that two
; builds of one commit are the same bytes.
SetDateSave on
CRCCheck on

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define NAME "ORLO'S SNAKE 3"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\snake3"
!define SHORTCUT "$SMPROGRAMS\${NAME}.lnk"
; The replay files' type: the extension, and the type it opens as.
!define CLASSES "Software\Classes"
!define REPLAY_PROGID "OrlosSnake3.Replay"
; SHChangeNotify's SHCNE_ASSOCCHANGED: Explorer reads the file types again.
!define SHCNE_ASSOCCHANGED 0x08000000

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\snake3"
; Installing again goes where the last install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VI_VERSION}"
VIFileVersion "${VI_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${NAME} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COPYRIGHT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\snake3.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Play ${NAME} now"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!include "${FILES}"

Section "${NAME}" SectionGame
    SectionIn RO
    !insertmacro SNAKE3_INSTALL_FILES
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The shortcut starts the game in its own folder, with its icon.
    SetOutPath "$INSTDIR"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\snake3.exe" "" "$INSTDIR\snake3.exe" 0 SW_SHOWNORMAL "" "${NAME}"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\snake3.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KB: the game's files, and the uninstaller (some 116 KB).
    SectionGetSize ${SectionGame} $0
    IntOp $0 $0 + 116
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; A double-click on a replay plays it in the game.
    WriteRegStr HKCU "${CLASSES}\.s3r" "" "${REPLAY_PROGID}"
    WriteRegStr HKCU "${CLASSES}\.s3r\OpenWithProgids" "${REPLAY_PROGID}" ""
    WriteRegStr HKCU "${CLASSES}\${REPLAY_PROGID}" "" "${NAME} replay"
    WriteRegStr HKCU "${CLASSES}\${REPLAY_PROGID}\DefaultIcon" "" "$INSTDIR\snake3.exe,0"
    WriteRegStr HKCU "${CLASSES}\${REPLAY_PROGID}\shell\open\command" "" '"$INSTDIR\snake3.exe" "%1"'
    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    Delete "${SHORTCUT}"
    !insertmacro SNAKE3_REMOVE_FILES
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: whatever else is in it stays, and so does it.
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"

    ; The replay type, and .s3r unless another program has taken it since.
    DeleteRegKey HKCU "${CLASSES}\${REPLAY_PROGID}"
    DeleteRegValue HKCU "${CLASSES}\.s3r\OpenWithProgids" "${REPLAY_PROGID}"
    DeleteRegKey /ifempty HKCU "${CLASSES}\.s3r\OpenWithProgids"
    ReadRegStr $0 HKCU "${CLASSES}\.s3r" ""
    ${If} $0 == "${REPLAY_PROGID}"
        DeleteRegValue HKCU "${CLASSES}\.s3r" ""
    ${EndIf}
    DeleteRegKey /ifempty HKCU "${CLASSES}\.s3r"
    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd
