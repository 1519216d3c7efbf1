# The one place where the build tells the platforms apart; everything else asks RACKWARD_PLATFORM,
# never APPLE. RACKWARD_PLATFORM names the folder of this build's native forms under src/platform:
# "linux" (the GTK and WebKitGTK window, the Secret Service, the desktop's Trash, the Debian
# package) or "macos" (the Keychain, the Trash script, Finder; no window shell yet, so a macOS
# build answers `rackward invoke` and says at start that it has no window).
if(APPLE)
  set(RACKWARD_PLATFORM macos)
else()
  set(RACKWARD_PLATFORM linux)
  pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0 gio-unix-2.0)
  pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
endif()
