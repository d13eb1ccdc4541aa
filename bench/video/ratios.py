#!/usr/bin/env python3
"""Ratios of the fastest repetitions in one bench_video JSON run:
ours / libyuv and ours / libswscale for every case."""
import json
import sys

NAMES = [
    "YUY2 720x576 -> 480x272 RGB24",
    "I420 720x576 -> 320x240 RGB32",
    "RGB24 640x480 -> YUY2",
    "I420 1280x720 -> 480x272 I420",
    "RGB24 1920x1080 -> YUY2",
    "RGB24 1920x1080 -> I420",
    "I420 1920x1080 -> RGB32",
]

report = json.load(open(sys.argv[1]) if len(sys.argv) > 1 else sys.stdin)
runs = report["benchmarks"]
print("Instruction set:", report.get("context", {}).get("instruction set", "not stated"))
best = {}
for b in runs:
    if b.get("aggregate_name") != "min":
        continue
    family, *args = b["run_name"].split("/")
    key = tuple(int(a) for a in args if a.isdigit())
    best[(family,) + (key if len(key) > 1 else key[:1])] = b["real_time"]

print("| path | ours (us) | libyuv (us) | libswscale (us) | ours / libyuv | ours / libswscale |")
print("|---|---|---|---|---|---|")
for i, name in enumerate(NAMES):
    o, y, s = (best.get((f, i)) for f in ("BM_Ours", "BM_Libyuv", "BM_Swscale"))
    if o is None or y is None or s is None:
        continue
    print(f"| {name} | {o:.0f} | {y:.0f} | {s:.0f} | {o / y:.2f} | {o / s:.2f} |")

# The opaque RGB32 rows of a 1920x1080 picture against libyuv's I420ToARGB
# (case 6): written in one pass, filled first then kept, and kept alone; then
# the same of 640x480 pictures into buffers that have left the caches.
y = best.get(("BM_Libyuv", 6))
kinds = ["opaque rows, one pass", "opaque rows, filled then kept", "rows kept, no fill"]
for i, name in enumerate(kinds):
    o = best.get(("BM_OursOpaque", i, 0))
    if o is not None and y is not None:
        print(f"| I420 1920x1080 -> RGB32, {name} | {o:.0f} | {y:.0f} | | {o / y:.2f} | |")
for i, name in enumerate(kinds):
    o = best.get(("BM_OursOpaque", i, 1))
    if o is not None:
        print(f"| I420 640x480 -> RGB32 in 14 buffers, {name} | {o:.0f} | | | | |")
