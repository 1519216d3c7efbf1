# What `make install` puts on a Linux system: the executable and its modules, the desktop entry, the icons in the
# hicolor theme and the AppStream metainfo; and the Debian package built from the same rules.
include(GNUInstallDirs)

# The build-time helper that scales the logo for the icon theme.
add_subdirectory(tools/scale_icon)

set(rackward_icon_sizes 16 22 24 32 48 64 128)
set(rackward_logo ${PROJECT_SOURCE_DIR}/ui/src/assets/logo.png)
set(rackward_desktop_folder ${CMAKE_BINARY_DIR}/desktop)

configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/rackward.desktop.in
  ${rackward_desktop_folder}/${RACKWARD_APPLICATION_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/rackward.metainfo.xml.in
  ${rackward_desktop_folder}/${RACKWARD_APPLICATION_ID}.metainfo.xml @ONLY)

set(rackward_icons)
foreach(size IN LISTS rackward_icon_sizes)
  set(icon ${rackward_desktop_folder}/icons/${size}/${RACKWARD_APPLICATION_ID}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${rackward_desktop_folder}/icons/${size}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:scale_icon> ${rackward_logo} ${icon} ${size}
    DEPENDS scale_icon ${rackward_logo}
    COMMENT "Scaling the icon to ${size} pixels"
    VERBATIM)
  list(APPEND rackward_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${rackward_icons})

install(TARGETS rackward RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS rackward_window rackward_network rackward_desktop LIBRARY DESTINATION ${RACKWARD_MODULE_FOLDER})
install(FILES ${rackward_desktop_folder}/${RACKWARD_APPLICATION_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${rackward_desktop_folder}/${RACKWARD_APPLICATION_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# `make uninstall`: removes what the last install wrote, as its manifest lists it.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)

# The Debian package: `cpack -G DEB` in a build folder. Its dependencies are the shared libraries
# that the executable links, as dpkg-shlibdeps finds them.
set(CPACK_PACKAGE_NAME rackward)
set(CPACK_PACKAGE_VENDOR "Rackward")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Audio plug-in inventory and reinstall assistant")
set(CPACK_PACKAGE_DESCRIPTION
  "Rackward finds the VST3, VST and CLAP plug-ins on a computer, works out who made each one,\nshows them as a library grouped by vendor, and walks through reinstalling them on a new computer.")
set(CPACK_PACKAGE_CONTACT "Rackward <support@rackward.app>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${RACKWARD_SITE_URL})
include(CPack)
