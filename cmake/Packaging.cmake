# The Debian package of the panel: cpack in a Release build configured with
# -DCMAKE_INSTALL_PREFIX=/usr -DTIRNO_MAN_PAGES=ON (scripts/package.sh does exactly that)
# writes tirno_<version>_amd64.deb from the install rules of src/ and data/.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tirno)
# The package's Maintainer field. A release names the person or team who answers for it:
#   TIRNO_PACKAGE_MAINTAINER="Jane Doe <jane.doe@example.org>" ./scripts/package.sh
# Without one it names the project at an address that takes no mail (.invalid, RFC 2606).
set(TIRNO_PACKAGE_MAINTAINER "TIRNO <tirno@tirno.invalid>"
    CACHE STRING "The Debian package's Maintainer field: Name <address>")
set(CPACK_PACKAGE_VENDOR "TIRNO")
set(CPACK_PACKAGE_CONTACT "${TIRNO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Modbus RTU panel for a measuring instrument on a serial line")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
TIRNO is a desktop panel with which a technician connects to a measuring
instrument over a serial line (typically a USB/RS-485 adapter) to watch,
tune, configure and linearise it. The instrument is a Modbus RTU slave and
the panel its master: it polls one block of 50 holding registers
(function 3), shows the readings, status flags and settings, and sends
single-register writes (function 6) for the tuning commands, the settings
and the five-range linear correction.

The package also holds tirno-sim, a simulated instrument on a
pseudo-terminal that tirno --demo starts, with fault modes that spoil its
answers in chosen ways for robustness tests.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the libraries; the fonts are the ones the captions are drawn with
# (the Chinese captions need WenQuanYi Micro Hei, the rest Liberation Sans).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, fonts-liberation")
set(CPACK_STRIP_FILES ON)
# Debian wants the files in the archive owned by root and directories without group write.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
