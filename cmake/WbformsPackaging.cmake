# Debian packages made by `cpack -G DEB` in the build tree, one per install component:
#   libwbforms0     the shared library and the two package modules
#   libwbforms-dev  headers, static library, link name, CMake package, pkg-config file
#   wbforms         the command (wbforms, wbforms-cgi), the designer, the man page
# dpkg-shlibdeps works out the shared libraries they depend on. Configure with
# -DCMAKE_INSTALL_PREFIX=/usr to get Debian's multiarch library directory.
set(CPACK_PACKAGE_NAME wbforms)
set(CPACK_PACKAGE_VENDOR "wbforms")
set(CPACK_PACKAGE_CONTACT "wbforms developers <wbforms@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web pages designed at pixel positions, rendered as HTML 3.2")
set(CPACK_COMPONENTS_ALL runtime development tools)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libwbforms${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_GENERATE_SHLIBS ON)
# The libraries load fontconfig, FreeType and libpng for the first picture (dlopen), which
# dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libfontconfig1, libfreetype6, libpng16-16")
# Previews ask for Arial, MS Sans Serif and Courier New: Liberation's faces have their metrics.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS fonts-liberation2)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "The shared C++ library of wbforms, and the package modules for designer hosts.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libwbforms-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The static library needs the development files of what it uses; so does wbforms.pc.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "libwbforms${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION}), libfontconfig-dev, libfreetype-dev, libpng-dev, pkgconf | pkg-config")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Headers, the static library, the CMake package and the pkg-config file of wbforms.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME wbforms)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION web)
# The command is linked statically, fontconfig included: it still reads fontconfig's settings.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS fontconfig-config)
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS fonts-liberation2)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
  "The wbforms command renders, serves (CGI, FastCGI), formats and previews form files; its designer lays them out in the browser.")

include(CPack)
