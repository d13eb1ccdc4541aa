#!/usr/bin/env bash
# Time from start to the main window of the shipped program, and the
# processor time it took by then, on a scratch machine set up the way
# scripts/start.sh sets one up (modules registered, device catalogue written),
# with a player volume carrying the first offered player's folders and a
# music library.
#
#   bash bench/startup/start_time.sh <build folder> [runs]
#
# Needs Xvfb and xdotool (scripts/deps.sh installs them). Prints one line per
# run and the median.
set -euo pipefail
build="$(cd "${1:?usage: start_time.sh <build folder> [runs]}" && pwd)"
runs="${2:-7}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$scratch"' EXIT

export HOME="$scratch/home" LYRA_MACHINE_REGISTRY_DIR="$scratch/machine" LYRA_COMMON_DATA_DIR="$scratch/common"
export LYRA_MOUNT_TABLE="$scratch/mounts" LYRA_USER_MOUNT_FOLDERS="$scratch/media"
mkdir -p "$HOME/Music/iTunes" "$scratch/media/PLAYER"
printf '/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 %s vfat rw 0 0\n' "$scratch/media/PLAYER" > "$LYRA_MOUNT_TABLE"
bash "$here/scripts/setup-machine.sh" "$build" > /dev/null
# The player's folders, as the catalogue names them.
python3 - "$LYRA_COMMON_DATA_DIR" "$scratch/media/PLAYER" <<'PY'
import glob, os, sys, xml.etree.ElementTree as ET
catalogue = glob.glob(os.path.join(sys.argv[1], "*", "Targets.xml"))[0]
for item in ET.parse(catalogue).getroot().find("platforms"):
    if item.findtext("lyrafold_ok") == "1":
        for key in ("video_dir", "audio_dir"):
            folder = item.findtext(key)
            if folder:
                os.makedirs(os.path.join(sys.argv[2], folder.replace("\\", "/")), exist_ok=True)
        break
PY
cat > "$HOME/Music/iTunes/iTunes Music Library.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Tracks</key><dict></dict><key>Playlists</key><array>
<dict><key>Name</key><string>Road</string><key>Playlist Items</key><array></array></dict>
</array></dict></plist>
XML

display=":$((200 + RANDOM % 500))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation > /dev/null 2>&1 && break; sleep 0.1; done
# A window manager, so that a run ends as a user ends it (Alt+F4).
openbox > /dev/null 2>&1 &
sleep 0.5

ticks="$(getconf CLK_TCK)"
results=()
for run in $(seq 0 "$runs"); do
  start=$(date +%s%N)
  "$build/bin/Lyrafold" > /dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --pid "$pid" --name '^Ombrelle Lyrafold' > /dev/null 2>&1; do
    sleep 0.01
    if [ $(( ($(date +%s%N) - start) / 1000000 )) -gt 30000 ]; then echo "no main window in 30 s" >&2; exit 1; fi
  done
  wall=$(( ($(date +%s%N) - start) / 1000000 ))
  read -r utime stime < <(awk '{print $14, $15}' "/proc/$pid/stat")
  cpu=$(( (utime + stime) * 1000 / ticks ))
  xdotool search --onlyvisible --pid "$pid" --name '^Ombrelle Lyrafold' windowactivate --sync key alt+F4 > /dev/null 2>&1 || true
  kill "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  # The first run writes the per-user documents; it is not counted.
  if [ "$run" -gt 0 ]; then
    echo "run $run: main window after $wall ms, $cpu ms of processor time"
    results+=("$wall $cpu")
  fi
done
printf '%s\n' "${results[@]}" | sort -n | awk '{w[NR]=$1; c[NR]=$2} END {m=int((NR+1)/2); print "median: " w[m] " ms to the main window"}'
printf '%s\n' "${results[@]}" | sort -n -k2 | awk '{c[NR]=$2} END {m=int((NR+1)/2); print "median: " c[m] " ms of processor time"}'
