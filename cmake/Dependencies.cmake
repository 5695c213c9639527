# Imported targets for the Debian libraries the program uses. Each wx target
# carries only the components it names, so a test links what it needs.
find_package(PkgConfig REQUIRED)

# pvx_wx_target(<name> <components...>) -> INTERFACE target wx::<name>
function(pvx_wx_target name)
  set(wxWidgets_USE_UNICODE ON)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
  add_library(wx_${name} INTERFACE)
  target_include_directories(wx_${name} SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(wx_${name} INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(wx_${name} INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(wx_${name} INTERFACE ${wxWidgets_LIBRARIES})
  add_library(wx::${name} ALIAS wx_${name})
endfunction()

pvx_wx_target(base base)
pvx_wx_target(core core base)
pvx_wx_target(net net base)
pvx_wx_target(xml xml base)
pvx_wx_target(gui core base adv html xrc xml aui)
pvx_wx_target(webview webview core base)
pvx_wx_target(media media core base)
pvx_wx_target(stc stc core base)
pvx_wx_target(all webview stc media aui xrc html adv xml net core base)

pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
# Passwords kept in the settings file are sealed with libsodium (Argon2id,
# XSalsa20-Poly1305).
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
# CRC-32 through libdeflate (carry-less multiply where the processor has it),
# MD5 through nettle.
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
# Lister plug-ins make GTK widgets that the program hosts.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
# The global hot key grabs keys on the X11 root window.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# Zip archives are read and written with minizip over our own byte-I/O tables.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(Threads REQUIRED)
# Read-only archive formats: RAR through libarchive, cabinets through
# libmspack, installer packages through libmsi, compound files through libgsf.
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(MSPACK REQUIRED IMPORTED_TARGET libmspack)
pkg_check_modules(LIBMSI REQUIRED IMPORTED_TARGET libmsi-1.0)
pkg_check_modules(GSF REQUIRED IMPORTED_TARGET libgsf-1)
# Access databases of the table viewer are read through mdbtools.
pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb)
# The quick view: web pages through WebKitGTK (locked down through its own
# settings), PDF pages through poppler.
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.0)
pkg_check_modules(POPPLER REQUIRED IMPORTED_TARGET poppler-glib)
# Old-style Windows metafiles are drawn through libwmf (enhanced ones by our
# own record player).
pkg_check_modules(LIBWMF REQUIRED IMPORTED_TARGET libwmf)
# The update check fetches https addresses through libcurl, which checks the
# server's certificate (the toolkit's web request has no backend in Debian's
# build).
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)

if(PVX_TESTS)
  find_package(GTest REQUIRED)
endif()
# The program's own PNG handler (formats/pnghandler.cpp) and JPEG reader
# (formats/jpeghandler.cpp).
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
# The Lua console and its calculator library run on Debian's Lua 5.1.
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
# The markup viewers' XML reader parses with expat itself, with its guard
# against entity amplification and without external entities
# (formats/xmlparse.cpp).
pkg_check_modules(EXPAT REQUIRED IMPORTED_TARGET expat)
# An enhanced metafile's clip paths go to cairo under the toolkit's graphics
# context, which is cairo's on GTK.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
