#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Plenavox
# needs. Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config lld
  # the test build and the fuzz targets compile with clang (and its checkers' runtimes)
  clang libclang-rt-14-dev
  # the layout of the sources is checked before the build (scripts/check-format.sh)
  clang-format
  # libraries
  libwxgtk3.2-dev libwxgtk-media3.2-dev libwxgtk-webview3.2-dev
  # the quick view locks its web pages down through WebKitGTK and draws PDF pages with poppler
  libwebkit2gtk-4.0-dev libpoppler-glib-dev
  # old-style Windows metafiles are drawn through libwmf; media plays through GStreamer
  # (libwmf cannot start without its fonts, which it only recommends)
  libwmf-dev fonts-urw-base35 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  zlib1g-dev libbz2-dev libminizip-dev liblua5.1-0-dev libglib2.0-dev libsecret-1-dev libx11-dev
  # passwords kept in the settings file are sealed with libsodium
  libsodium-dev
  # CRC-32 through libdeflate, MD5 through nettle
  libdeflate-dev nettle-dev
  # lister plug-ins make GTK widgets that the program hosts
  libgtk-3-dev
  # the markup viewers' XML reader parses with expat
  libexpat1-dev
  # the update check fetches https addresses through libcurl
  libcurl4-openssl-dev
  # tests
  libgtest-dev libgmock-dev xvfb xauth xfonts-base gettext locales xclip
  libarchive-zip-perl xdg-utils zip libxml2-utils shared-mime-info
  python3-pyftpdlib curl xxd unzip
  # the update check's https test makes a certificate no authority signed
  openssl
  # the tools' user-path tests keep pictures of the screen (import)
  imagemagick
  # the start-up tests press keys on their display as a user would
  xdotool
  # the vector viewer's SVG is drawn by librsvg in its tests
  librsvg2-bin
  # commands typed at the prompt and the Terminal command run in the desktop's terminal
  # (x-terminal-emulator); a desktop without one gets xterm
  xterm
  # a private Secret Service for the stored-password tests
  gnome-keyring dbus
  # CPC disk images: blank images and conversions, and the CP/M file-system peer
  python3 libdsk-utils cpmtools
  # ISO 9660 peers: genisoimage (with isoinfo), xorriso (with osirrox), 7z
  genisoimage xorriso p7zip-full
  # read-only archive formats: their libraries and their peers
  libarchive-dev libmspack-dev libmsi-dev libgsf-1-dev
  arj gcab cabextract wixl msitools libgsf-bin unar
  # archive peers: zip/unzip/zipinfo, 7z (above), GNU tar, bsdtar, gzip, bzip2 (python3 above makes hostile fixtures)
  libarchive-tools tar gzip bzip2
  # table viewers: Access databases read through mdbtools; dBase peers (python3-dbf writes, python3-dbfread reads back)
  mdbtools-dev mdbtools python3-dbf python3-dbfread
  # the image viewer: its PNG handler's library, and the picture peers (netpbm, ImageMagick, pngcheck, gifsicle, djpeg)
  libpng-dev netpbm imagemagick pngcheck gifsicle libjpeg-turbo-progs libjpeg-dev
  # the editor's exports read back by their readers (unrtf; pdflatex with the Times fonts and the
  # CJK package's Chinese font; qpdf; pdfinfo and pdftotext); pygmentize for the export benchmark
  unrtf texlive-latex-base texlive-fonts-recommended latex-cjk-common latex-cjk-chinese-arphic-gbsn00lp qpdf
  poppler-utils python3-pygments
  # network folders are the desktop's GIO mounts: gvfs and its backends (smb, sftp, ftp, dav);
  # the tests mount a loopback FTP server through a gvfs daemon they start
  gvfs gvfs-backends
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The language chooser offers English (and each language with a catalogue)
# only where its locale exists: make the English ones.
for loc in en_GB en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd localedef -i "$loc" -f UTF-8 "$loc.UTF-8" || echo "could not make the $loc.UTF-8 locale"
  fi
done

# The Lua console's number test runs under a comma-decimal locale: make the
# German one.
if ! locale -a 2>/dev/null | grep -qi "^de_DE\.utf-\?8$"; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "could not make the de_DE.UTF-8 locale"
fi
