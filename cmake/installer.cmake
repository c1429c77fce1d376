# The Windows installer (packaging/windows/installer.nsi), built with makensis on the build
# machine. apphuelle_installer(TARGET PROGRAMM AUSGABE [LOADER dll] [DEPENDS ...]) adds a
# target of the default build that writes the installer AUSGABE around the executable
# PROGRAMM, with the WebView2Loader.dll LOADER beside it when one is given. Warnings of
# makensis are errors, as the compiler's are.
function(apphuelle_installer ziel programm ausgabe)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "LOADER" "DEPENDS")
  find_program(MAKENSIS makensis REQUIRED)
  set(skript ${PROJECT_SOURCE_DIR}/packaging/windows/installer.nsi)
  set(symbol ${PROJECT_SOURCE_DIR}/icons/icon.ico)
  # The pages' pictures, made from the icon by scripts/icons.py.
  set(seite ${PROJECT_SOURCE_DIR}/icons/installer-seite.bmp)
  set(kopf ${PROJECT_SOURCE_DIR}/icons/installer-kopf.bmp)
  # The program without its debug information, as the Debian package has it; the build
  # folder keeps the full one. The loader stays as given: Microsoft's is signed.
  set(gestrippt ${CMAKE_CURRENT_BINARY_DIR}/${ziel}/programm.exe)
  set(defines -DVERSION=${PROJECT_VERSION} -DPROGRAMM=${gestrippt} -DSYMBOL=${symbol}
              -DSEITE=${seite} -DKOPF=${kopf} -DAUSGABE=${ausgabe})
  if(arg_LOADER)
    list(APPEND defines -DLOADER=${arg_LOADER})
  endif()
  add_custom_command(
    OUTPUT ${ausgabe}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${ziel}
    COMMAND ${CMAKE_STRIP} -o ${gestrippt} ${programm}
    COMMAND ${MAKENSIS} -V2 -WX ${defines} ${skript}
    DEPENDS ${skript} ${symbol} ${seite} ${kopf} ${programm} ${arg_LOADER} ${arg_DEPENDS}
    COMMENT "Windows installer ${ausgabe}"
    VERBATIM)
  add_custom_target(${ziel} ALL DEPENDS ${ausgabe})
endfunction()
