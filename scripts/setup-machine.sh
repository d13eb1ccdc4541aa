#!/usr/bin/env bash
# The machine-wide part of an installation, for the build whose folder is
# given: registers the system's filter modules (in the maker's common program
# folder beside the program) with the registration tool, by their absolute
# paths, and writes the device catalogue when there is none yet. Run as root:
# the registry store and the common data folder are the machine's. The
# platform's folder settings (LYRA_MACHINE_REGISTRY_DIR, LYRA_COMMON_DATA_DIR)
# point it at other places, as for a scratch machine.
set -euo pipefail
build="${1:?usage: setup-machine.sh <build folder>}"
bin="$(cd "$build/bin" && pwd)"
for module in mediafilters.so exportfilters.so; do
  if ! "$bin/lyra-regsvr" -s "$bin/Ombrelle/$module"; then
    echo "Could not register $bin/Ombrelle/$module." >&2
    exit 1
  fi
done
"$bin/lyra-targets"
