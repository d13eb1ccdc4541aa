#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time from its seeds;
# the readers of outside files that change most (the demux, the music
# library, the tag readers and the MP4 tag writer) get three times as long.
# Any crash, hang (a run over 10 s), leak or sanitizer report fails the run.
#   bash fuzz/run.sh build-fuzz [seconds per target]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-fuzz}"
seconds="${2:-30}"
bin="$build/bin"
for t in fuzz_xml_reader fuzz_binary_store fuzz_make_seeds fuzz_demux fuzz_tags fuzz_music_library fuzz_rtf \
  fuzz_mp4_tag_writer; do
  if [ ! -x "$bin/$t" ]; then
    echo "fuzz: $bin/$t is missing; build with CC=clang CXX=clang++ -DLYRA_FUZZ=ON" >&2
    exit 1
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/lyra-fuzz-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/xml" "$work/binary" "$work/demux" "$work/tags" "$work/library" "$work/rtf" "$work/mp4" "$work/artifacts"
cp fuzz/seeds/xml/* "$work/xml/"
"$bin/fuzz_make_seeds" "$work/binary" "$work/tags"
# Demux seeds: the start of a few containers (a mono WAV with 8 samples, the
# magic of an MP3 frame, OGG, FLAC and Matroska); the fuzzer grows the rest.
printf 'RIFF4\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\x10\0\0\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10' >"$work/demux/wav"
printf '\xff\xfb\x90\x64\0\0\0\0\0\0\0\0\0\0\0\0' >"$work/demux/mp3"
printf 'OggS\0\x02\0\0\0\0\0\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0\x01\x1e\x01vorbis' >"$work/demux/ogg"
printf 'fLaC\x80\0\0\x22\x10\0\x10\0' >"$work/demux/flac"
printf '\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\x82\x88matroska' >"$work/demux/mkv"
# A music library with one file track in a user playlist.
cat >"$work/library/one.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Tracks</key><dict><key>7</key><dict><key>Track ID</key><integer>7</integer>
<key>Name</key><string>A &amp; B</string><key>Total Time</key><integer>1000</integer>
<key>Track Type</key><string>File</string><key>Location</key><string>file://localhost/tmp/a%20b.mp3</string>
</dict></dict><key>Playlists</key><array><dict><key>Name</key><string>Library</string><key>Master</key><true/>
<key>Playlist Items</key><array><dict><key>Track ID</key><integer>7</integer></dict></array></dict>
<dict><key>Name</key><string>Road</string><key>Playlist Items</key><array><dict><key>Track ID</key>
<integer>7</integer></dict></array></dict></array></dict></plist>
XML
# A rich-text document with a font and a colour table and the escapes.
printf '{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc\\f0\\fs24 a {\\b b}\\cf1\\u8364? \\\x27e9\\par}' >"$work/rtf/doc.rtf"

 # Movies for the tag writer: a short one with its movie atom last, one with
# it first, one with user data of its own.
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000" -t 0.2 -c:a aac -b:a 16k "$work/mp4/last.mp4"
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000" -t 0.2 -c:a aac -b:a 16k -movflags +faststart \
  "$work/mp4/first.mp4"
ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=8000" -t 0.2 -c:a aac -b:a 16k \
  -metadata title=old "$work/mp4/tagged.m4a"

run() {
  local target="$1" corpus="$2" seconds="${3:-$seconds}"
  echo "fuzz: $target for ${seconds}s"
  "$bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$target-" "$corpus" 2>"$work/$target.log" || {
    tail -n 60 "$work/$target.log" >&2
    echo "fuzz: $target failed" >&2
    mkdir -p "$build/fuzz-artifacts"
    for a in "$work"/artifacts/*; do
      [ -e "$a" ] || continue
      cp "$a" "$build/fuzz-artifacts/"
      echo "fuzz: input kept as $build/fuzz-artifacts/$(basename "$a")" >&2
    done
    exit 1
  }
  grep -E '^(stat::number_of_executed_units|Done)' "$work/$target.log" || true
}

run fuzz_xml_reader "$work/xml"
run fuzz_binary_store "$work/binary"
run fuzz_demux "$work/demux" $((seconds * 3))
run fuzz_tags "$work/tags" $((seconds * 3))
run fuzz_music_library "$work/library" $((seconds * 3))
run fuzz_mp4_tag_writer "$work/mp4" $((seconds * 3))
run fuzz_rtf "$work/rtf"
echo "fuzz: all targets ran clean"
