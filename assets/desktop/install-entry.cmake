# Run at install time (see assets/CMakeLists.txt), when the prefix is final:
# writes the menu entry with the installed command's full path and installs
# it. Expects entry_in, entry_out, bindir (relative to the prefix or
# absolute) and datadir.
if(IS_ABSOLUTE "${bindir}")
  set(command "${bindir}/kwintop")
else()
  set(command "${CMAKE_INSTALL_PREFIX}/${bindir}/kwintop")
endif()
# A path with a space or another reserved character is quoted the way the
# desktop entry format asks: inside double quotes, with a backslash before
# " ` $ and \, every backslash then doubled once more as the entry's string
# escaping wants, and % written %%.
if(command MATCHES "[^A-Za-z0-9_./+-]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" command "${command}")
  string(REPLACE "\\" "\\\\" command "${command}")
  string(REPLACE "%" "%%" command "${command}")
  set(command "\"${command}\"")
endif()
set(KWINTOP_COMMAND "${command}")
configure_file("${entry_in}" "${entry_out}" @ONLY)
if(NOT IS_ABSOLUTE "${datadir}")
  set(datadir "${CMAKE_INSTALL_PREFIX}/${datadir}")
endif()
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${entry_out}")
