# What `cmake --install` puts where, in three components that are also the Debian packages
# (cmake/WbformsPackaging.cmake): runtime (the shared libraries), development (headers, static
# library, CMake package, pkg-config file) and tools (the command, the designer, the man page).
include(CMakePackageConfigHelpers)

set(WBFORMS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/wbforms)

install(TARGETS wbforms_shared wbforms EXPORT wbforms-targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# Stripping (cmake --install --strip, and the Debian packages) leaves an archive's symbols alone;
# its debug information, most of its size, goes as in Debian's own development packages.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:wbforms>\")
  endif()" COMPONENT development)
# The package modules a designer host loads by name: no SONAME, no link name.
install(TARGETS wbforms40 wbforms30
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/wbforms ${PROJECT_BINARY_DIR}/include/wbforms
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development
  FILES_MATCHING PATTERN "*.h")

install(EXPORT wbforms-targets NAMESPACE wbforms:: DESTINATION ${WBFORMS_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/wbforms-config.cmake.in
  ${PROJECT_BINARY_DIR}/wbforms-config.cmake INSTALL_DESTINATION ${WBFORMS_CMAKE_DIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/wbforms-config-version.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/wbforms-config.cmake
              ${PROJECT_BINARY_DIR}/wbforms-config-version.cmake
  DESTINATION ${WBFORMS_CMAKE_DIR} COMPONENT development)

# The pkg-config file finds the prefix from its own place, so that the same file serves an
# installation anywhere (a temporary prefix, the Debian packages under /usr).
file(RELATIVE_PATH WBFORMS_PC_TO_PREFIX
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" WBFORMS_PC_TO_PREFIX "${WBFORMS_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wbforms.pc.in ${PROJECT_BINARY_DIR}/wbforms.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/wbforms.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

install(TARGETS wbforms_command RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
# wbforms-cgi is a symbolic link to wbforms, installed as the link it is in the build tree.
install(PROGRAMS $<TARGET_FILE_DIR:wbforms_command>/wbforms-cgi
  DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
if(WBFORMS_BUILD_DESIGNER)
  # Its user interface is built into the program: nothing else to install.
  install(TARGETS wbforms_design RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
endif()
configure_file(${PROJECT_SOURCE_DIR}/tools/wbforms.1.in ${PROJECT_BINARY_DIR}/wbforms.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/wbforms.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
