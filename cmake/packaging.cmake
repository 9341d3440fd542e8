# `cpack -G DEB` in the build folder: one Debian package holding what
# `cmake --install` installs (the programs, copylib_info, copylib, its headers,
# its CMake and pkg-config files and the interface document).
set(CPACK_PACKAGE_NAME copy-bench)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Memory-copy benchmark programs and the processor-dispatched copy library they measure")
set(CPACK_PACKAGE_DESCRIPTION
  "Three console programs time one memory-copy routine each in bytes per time-stamp tick; copylib_info prints what the copy library detects on the processor. copylib is a C library whose fast_copy is bound on its first call to the variant that suits the x86-64 processor; its headers, a CMake package (copylib::copylib) and a pkg-config file come with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "copy_bench developers")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The shared-library dependencies of what is packed, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
