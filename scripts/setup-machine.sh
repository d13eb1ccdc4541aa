#!/usr/bin/env bash
# The machine-wide part of an installation for the build whose folder is
# given, as the install step runs it for an installed program: lyra-setup
# registers the system's filter modules (in the maker's common program folder
# beside the program) by their absolute paths, records the shell folders
# through the installer's support library and writes the device catalogue
# when there is none yet. The platform's folder settings
# (LYRA_MACHINE_REGISTRY_DIR, LYRA_COMMON_DATA_DIR) point it at other places,
# as for a scratch machine; by default they are the machine's (/var/lib), so
# run it as root then. `--uninstall` after the folder removes those records.
set -euo pipefail
build="${1:?usage: setup-machine.sh <build folder> [--uninstall]}"
shift
bin="$(cd "$build/bin" && pwd)"
exec "$bin/lyra-setup" "$@"
