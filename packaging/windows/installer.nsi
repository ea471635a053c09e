; The Windows x64 installer: the VST3 bundle into Common Files\VST3 and the CLAP module into
; Common Files\CLAP (the 64-bit folders, where every 64-bit host looks for every user's
; plug-ins), and an uninstaller in the system's list of installed programs.
; Silent with /S, for both the installer and the uninstaller. Installing over an older version
; replaces it: the old bundle goes first, so no file of it stays beside the new ones.
; The installer itself is a 32-bit program, so that on 32-bit Windows it starts and says why it
; stops instead of Windows refusing it with a message about the file's format.
;   makensis -DVERSION=<x.y.z> -DSTAGE=<folder> -DOUTFILE=<setup.exe> installer.nsi
; STAGE holds Morvane-Hollowave.vst3\, Morvane-Hollowave.clap, INSTALL.txt and LICENSE.txt.

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
!include LogicLib.nsh
!include x64.nsh

!define PRODUCT "Morvane Hollowave"
!define PUBLISHER "Morvane"
!define BUNDLE "Morvane-Hollowave.vst3"
!define MODULE "Morvane-Hollowave.clap"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane-Hollowave"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The uninstaller, the install note and the licence live here; the plug-ins where hosts look.
InstallDir "$PROGRAMFILES64\${PUBLISHER}\Hollowave"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer (VST3 and CLAP, Windows x64)"
VIAddVersionKey "LegalCopyright" "Copyright ${PUBLISHER}"

Page license
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${STAGE}/LICENSE.txt"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} is made for 64-bit Windows (x64) and its 64-bit hosts; this Windows is 32-bit. Nothing was installed." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  ; The 64-bit registry and folders, not the 32-bit views Windows gives a 32-bit program.
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Plug-ins"
  RMDir /r "$COMMONFILES64\VST3\${BUNDLE}"
  SetOutPath "$COMMONFILES64\VST3"
  File /r "${STAGE}/${BUNDLE}"
  SetOutPath "$COMMONFILES64\CLAP"
  File "${STAGE}/${MODULE}"

  SetOutPath "$INSTDIR"
  File "${STAGE}/INSTALL.txt" "${STAGE}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  RMDir /r "$COMMONFILES64\VST3\${BUNDLE}"
  Delete "$COMMONFILES64\CLAP\${MODULE}"
  ; The shared folders go only when nothing else is left in them.
  RMDir "$COMMONFILES64\VST3"
  RMDir "$COMMONFILES64\CLAP"
  Delete "$INSTDIR\INSTALL.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$PROGRAMFILES64\${PUBLISHER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
