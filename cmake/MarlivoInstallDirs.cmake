# Where `cmake --install` and the Debian package put things, relative to the prefix, and the
# paths the installed programs use to find each other relative to their own folder (so that a
# tree installed under any prefix works, and the build tree keeps working as it is).
#
#   bin/marlivo-player, bin/marlivo-installer (a link into the installer's application bundle)
#   lib/marlivo-player/libtoolbox.so               the platform layer, private to the product
#   lib/marlivo-player/plug-ins/Marlivo.bundle     the system plug-in folder
#   lib/marlivo-player/MarlivoInstaller.app        the per-user installer
#   share/marlivo-player/demo                      the demo library
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man1
#
# The library folder is the product's own (Debian keeps private libraries in /usr/lib/PACKAGE),
# never the multiarch one, so the relative paths below hold for every prefix.
set(MARLIVO_APP_ID "org.marlivo.player")
set(MARLIVO_INSTALL_BINDIR bin)
set(MARLIVO_INSTALL_PKGLIBDIR lib/marlivo-player)
set(MARLIVO_INSTALL_PLUGINSDIR ${MARLIVO_INSTALL_PKGLIBDIR}/plug-ins)
set(MARLIVO_INSTALL_APPDIR ${MARLIVO_INSTALL_PKGLIBDIR}/MarlivoInstaller.app)
set(MARLIVO_INSTALL_DATADIR share/marlivo-player)

# marlivo_relative(OUT FROM TO): the path from install folder FROM to install folder TO.
function(marlivo_relative out from to)
  file(RELATIVE_PATH rel /${from} /${to})
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

# The player looks for the system plug-in folder and the demo library from its own folder; the
# script runner, inside the installer's bundle, for the player of the same prefix.
marlivo_relative(MARLIVO_PLUGINS_FROM_BINDIR ${MARLIVO_INSTALL_BINDIR} ${MARLIVO_INSTALL_PLUGINSDIR})
marlivo_relative(MARLIVO_DEMO_FROM_BINDIR ${MARLIVO_INSTALL_BINDIR} ${MARLIVO_INSTALL_DATADIR}/demo)
marlivo_relative(MARLIVO_BINDIR_FROM_APP ${MARLIVO_INSTALL_APPDIR}/Contents/Linux ${MARLIVO_INSTALL_BINDIR})
