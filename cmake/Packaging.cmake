# `cpack -G DEB` in the build folder makes a Debian package of the client (executable, desktop
# entry, icon and language packs); dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME velmoraqx)
set(CPACK_PACKAGE_VENDOR "VelmoraQX")
set(CPACK_PACKAGE_CONTACT "${VQX_SUPPORT_MAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop client for the Quorvix chat service")
set(CPACK_PACKAGE_VERSION "${VQX_VERSION_TEXT}")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Spelling defaults to German; MP3 playback goes through GStreamer; Qt's own texts in German;
# the native platform of Wayland desktops.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "hunspell-de-de, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "German-language desktop chat client for the Quorvix chat service: rooms, private\n dialogs, friends, moderation, web mail, room list, quick buttons and an MP3 player.")
set(CPACK_STRIP_FILES ON)
include(CPack)
