#!/usr/bin/env bash
# Creates the host locale every Wine process of the project runs with (ja_JP.UTF-8, see
# wine-env.sh); quick when it is there. It must exist before a Wine process starts with it.
set -euo pipefail
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  SUDO=; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
