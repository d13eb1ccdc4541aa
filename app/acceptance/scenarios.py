"""The scenarios: which built-in player, which playlists, which source files,
and what each file should become on the player.

A source is made by FFmpeg (names and tags carry non-ASCII text); a playlist
lists sources and says whether the run ticks it; a scenario names the player
(by name, or by what its audio rule writes) and its playlists. What each
source must become is its `expect` entry, checked by the functions at the
end, so that per-file checks can grow here without touching the driver.
"""

import filecmp
import json
import os
import subprocess
import xml.etree.ElementTree as ET
from dataclasses import dataclass
from urllib.parse import quote

# Splitter types of the catalogue's rules (what the writer produces), and what
# ffprobe reads of each writer's files: the container (its format name and, for
# the ISO family, the brands its major brand starts with), the extension and
# the codecs of the streams the rule writes.
SPLITTER_MP3, SPLITTER_3GP, SPLITTER_MPEG4 = 350, 630, 640
WRITTEN = {
    SPLITTER_MP3: {"format": "mp3", "brands": (), "extension": ".mp3", "audio": "mp3", "video": None},
    SPLITTER_3GP: {"format": "mov,mp4,m4a,3gp,3g2,mj2", "brands": ("3gp", "3g2"), "extension": ".3gp",
                   "audio": "aac", "video": "mpeg4"},
    SPLITTER_MPEG4: {"format": "mov,mp4,m4a,3gp,3g2,mj2", "brands": ("isom", "mp4", "M4V", "avc1"),
                     "extension": ".mp4", "audio": "aac", "video": "mpeg4"},
}
MEDIA_TYPE_VIDEO, MEDIA_TYPE_AUDIO = 1, 2


@dataclass
class Source:
    path: str  # below the user's music folder
    ffmpeg: list  # input and codec arguments; the output path is appended
    kind: str  # "audio" or "video": the stream kind the player's copy must have
    title: str
    artist: str = ""
    album: str = ""
    seconds: float = 2.0
    fits: tuple = ()  # the writers (splitter types) whose files it already is: copied as it is

    def make(self, music):
        target = os.path.join(music, self.path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        tags = []
        for key, value in (("title", self.title), ("artist", self.artist), ("album", self.album)):
            if value:
                tags += ["-metadata", "%s=%s" % (key, value)]
        subprocess.run(["ffmpeg", "-v", "error", "-y"] + self.ffmpeg + ["-t", str(self.seconds)] + tags + [target],
                       check=True, timeout=60)
        return target


@dataclass
class Playlist:
    name: str
    sources: list  # keys of SOURCES
    ticked: bool


@dataclass
class Scenario:
    name: str
    playlists: list
    player: str = ""  # the platform's name in the catalogue
    audio_splitter: int = 0  # else: the first program-active platform whose audio rule writes this


_TONE = ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"]
_TONE_LOW = ["-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100"]
_CLIP = ["-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i",
         "sine=frequency=550:sample_rate=44100", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast",
         "-c:a", "aac", "-b:a", "96k", "-shortest"]
_CLIP_AVI = ["-f", "lavfi", "-i", "testsrc2=size=352x288:rate=25", "-f", "lavfi", "-i",
             "sine=frequency=660:sample_rate=44100", "-pix_fmt", "yuv420p", "-c:v", "mpeg4", "-q:v", "5",
             "-c:a", "libmp3lame", "-b:a", "128k", "-shortest"]

SOURCES = {
    "mp3": Source("Chansons/Été à Noël.mp3", _TONE + ["-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3"],
                  "audio", "Été à Noël", "Zoë Ångström", "Ünïcödé ♫", fits=(SPLITTER_MP3,)),
    "mp3-b": Source("Chansons/Straße nach Łódź.mp3", _TONE_LOW + ["-c:a", "libmp3lame", "-b:a", "160k"], "audio",
                    "Straße nach Łódź", "Jürgen Ñúñez", "Ünïcödé ♫", fits=(SPLITTER_MP3,)),
    "mp3-c": Source("Chansons/Señor Ørsted.mp3", _TONE + ["-c:a", "libmp3lame", "-b:a", "96k"], "audio",
                    "Señor Ørsted", "Jürgen Ñúñez", fits=(SPLITTER_MP3,)),
    "wav": Source("Chansons/Déjà vu – ça.wav", _TONE_LOW + ["-c:a", "pcm_s16le"], "audio", "Déjà vu – ça",
                  "Chloé Dvořák"),
    "mp4": Source("Vidéos/Caméra à Kraków.mp4", _CLIP, "video", "Caméra à Kraków", "Ærøskøbing Film"),
    "avi": Source("Vidéos/Fête foraine – Łeba.avi", _CLIP_AVI, "video", "Fête foraine – Łeba", "Ærøskøbing Film"),
}

SCENARIOS = [
    # A player whose audio rule writes MP3: the MP3s are copied, the WAV
    # converted, the clip written by its video rule (3GP) into its movies.
    Scenario("mp3-player", audio_splitter=SPLITTER_MP3, playlists=[
        Playlist("Route du Soleil ☀", ["mp3", "wav"], True),
        Playlist("Inutilisée", ["mp3-c"], False),
        Playlist("Nuit à Kraków", ["mp3-b", "mp4"], True),
    ]),
    # Another player, whose video rule writes MPEG-4: both clips go to its
    # video folder. Its audio rule writes Windows Media audio, which cannot
    # be written yet, so only the unticked playlist holds a song.
    Scenario("video-player", player="Archos", playlists=[
        Playlist("Clips d'été", ["mp4"], True),
        Playlist("Pas celle-ci", ["wav"], False),
        Playlist("Films à emporter", ["avi"], True),
    ]),
]


def by_name(name):
    for scenario in SCENARIOS:
        if scenario.name == name:
            return scenario
    raise KeyError(name)


# --- the music library file --------------------------------------------------


def _esc(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
            .replace("'", "&apos;"))


def file_url(path):
    return "file://localhost" + quote(path, safe="/-_.~")


def library_xml(scenario, paths):
    """The property list the music program exports: every source a file
    track, the master playlist, then the scenario's playlists in order."""
    ids = {}
    tracks = ""
    for n, key in enumerate(sorted({k for p in scenario.playlists for k in p.sources})):
        source = SOURCES[key]
        ids[key] = 1001 + n
        entries = "\t\t\t<key>Track ID</key><integer>%d</integer>\n" % ids[key]
        entries += "\t\t\t<key>Name</key><string>%s</string>\n" % _esc(source.title)
        if source.artist:
            entries += "\t\t\t<key>Artist</key><string>%s</string>\n" % _esc(source.artist)
        if source.album:
            entries += "\t\t\t<key>Album</key><string>%s</string>\n" % _esc(source.album)
        entries += "\t\t\t<key>Total Time</key><integer>%d</integer>\n" % int(source.seconds * 1000)
        entries += "\t\t\t<key>Track Type</key><string>File</string>\n"
        entries += "\t\t\t<key>Location</key><string>%s</string>\n" % _esc(file_url(paths[key]))
        tracks += "\t\t<key>%d</key>\n\t\t<dict>\n%s\t\t</dict>\n" % (ids[key], entries)

    def playlist(name, keys, extra=""):
        items = "".join("\t\t\t\t<dict><key>Track ID</key><integer>%d</integer></dict>\n" % ids[k] for k in keys)
        return ("\t\t<dict>\n\t\t\t<key>Name</key><string>%s</string>\n%s\t\t\t<key>Playlist Items</key>\n"
                "\t\t\t<array>\n%s\t\t\t</array>\n\t\t</dict>\n" % (_esc(name), extra, items))

    lists = playlist("Library", sorted(ids), "\t\t\t<key>Master</key><true/>\n")
    for p in scenario.playlists:
        lists += playlist(p.name, p.sources)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist SYSTEM "http://127.0.0.1:9/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n<dict>\n\t<key>Major Version</key><integer>1</integer>\n'
            '\t<key>Minor Version</key><integer>1</integer>\n\t<key>Tracks</key>\n\t<dict>\n' + tracks +
            '\t</dict>\n\t<key>Playlists</key>\n\t<array>\n' + lists + '\t</array>\n</dict>\n</plist>\n')


# --- the device catalogue ------------------------------------------------------


@dataclass
class Platform:
    name: str
    active: bool
    program_active: bool
    folders: dict  # "root", "video", "audio", "picture", "ringtone" -> folder ("" when none)
    rules: list  # (name, media type, splitter type)

    def audio_rule(self):
        return next((r for r in self.rules if r[1] == MEDIA_TYPE_AUDIO), None)

    def video_rule(self):
        return next((r for r in self.rules if r[1] == MEDIA_TYPE_VIDEO), None)

    def location(self, kind):
        """A folder of the player relative to its volume ('/'-separated)."""
        folder = self.folders.get(kind, "").replace("\\", "/").strip("/")
        if not folder:
            return ""
        root = self.folders.get("root", "").replace("\\", "/").strip("/")
        return root + "/" + folder if root else folder


def _text(node, tag, default=""):
    child = node.find(tag)
    return (child.text or "").strip() if child is not None and child.text else default


def read_catalogue(path):
    root = ET.parse(path).getroot()
    platforms = {}
    node = root.find("platforms")
    for i in range(int(_text(node, "count", "0"))):
        item = node.find("item_%d" % i)
        if item is None:
            continue
        folders = {kind: _text(item, tag) for kind, tag in (("root", "root_dir"), ("video", "video_dir"),
                                                             ("audio", "audio_dir"), ("picture", "picture_dir"),
                                                             ("ringtone", "ring_tone_dir"))}
        platforms[_text(item, "name")] = Platform(_text(item, "name"), _text(item, "active", "0") == "1",
                                                  _text(item, "lyrafold_ok", "0") == "1", folders, [])
    node = root.find("targets")
    for i in range(int(_text(node, "count", "0"))):
        item = node.find("item_%d" % i)
        if item is None or _text(item, "platform") not in platforms:
            continue
        platforms[_text(item, "platform")].rules.append(
            (_text(item, "name"), int(_text(item, "media_type", "0")), int(_text(item, "type", "0"))))
    return platforms


def choose_player(scenario, platforms):
    """The scenario's platform, or why there is none."""
    if scenario.player:
        platform = platforms.get(scenario.player)
        if platform is None:
            return None, "the catalogue has no platform %r" % scenario.player
        return platform, ""
    for platform in platforms.values():
        rule = platform.audio_rule()
        if platform.active and platform.program_active and rule and rule[2] == scenario.audio_splitter:
            return platform, ""
    return None, "no platform of the catalogue active for the program has an audio rule of type %d" % \
        scenario.audio_splitter


# --- what the player must hold -------------------------------------------------


def probe(path):
    """What ffprobe reads of a file: {"format", "brand", "streams": [(kind,
    codec)]} (cover pictures left out), None when it cannot read it."""
    result = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=format_name:format_tags=major_brand:"
                             "stream=codec_type,codec_name:stream_disposition=attached_pic", "-of", "json", path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    if result.returncode != 0:
        return None
    found = json.loads(result.stdout or b"{}")
    streams = [(s.get("codec_type"), s.get("codec_name")) for s in found.get("streams", [])
               if not (s.get("codec_type") == "video" and s.get("disposition", {}).get("attached_pic"))]
    container = found.get("format", {})
    return {"format": container.get("format_name", ""), "brand": container.get("tags", {}).get("major_brand", ""),
            "streams": streams}


def written_faults(path, kind, splitter):
    """What is wrong with `path` as a `kind` file written by the rule whose
    splitter type is `splitter`: [] when nothing."""
    read = probe(path)
    if read is None:
        return ["ffprobe cannot open it"]
    faults = []
    kinds = [k for k, _ in read["streams"]]
    if kind not in kinds or (kind == "audio" and "video" in kinds):
        faults.append("streams %s, not a %s file" % (read["streams"], kind))
    wanted = WRITTEN.get(splitter)
    if wanted is None:
        return faults + ["no expectation for the rule's writer %d" % splitter]
    if os.path.splitext(path)[1].lower() != wanted["extension"]:
        faults.append("not a %s file by its name" % wanted["extension"])
    if read["format"] != wanted["format"]:
        faults.append("container %r, not %r" % (read["format"], wanted["format"]))
    elif wanted["brands"] and not read["brand"].startswith(wanted["brands"]):
        faults.append("major brand %r, not one of %s" % (read["brand"], wanted["brands"]))
    for stream_kind in ("video", "audio"):
        codec = wanted[stream_kind]
        codecs = [c for k, c in read["streams"] if k == stream_kind]
        if codec and stream_kind in kinds and codec not in codecs:
            faults.append("%s codec %s, not %s" % (stream_kind, codecs, codec))
    return faults


def _stem(name):
    return os.path.splitext(name)[0]


def find_output(folder, source_path):
    """The file of the folder (searched through its subfolders) made from the
    source: the same stem, or the stem with a "_N" the writer adds."""
    stem = _stem(os.path.basename(source_path))
    found = []
    for top, _, names in os.walk(folder):
        for name in names:
            s = _stem(name)
            if s == stem or (s.startswith(stem + "_") and s[len(stem) + 1:].isdigit()):
                found.append(os.path.join(top, name))
    return sorted(found)


def expected_outputs(scenario, platform, volume, paths):
    """For each ticked source: (key, folder on the player, files made from
    it there)."""
    ticked = sorted({k for p in scenario.playlists if p.ticked for k in p.sources})
    out = []
    for key in ticked:
        location = platform.location(SOURCES[key].kind)
        folder = os.path.join(volume, location) if location else ""
        out.append((key, location, find_output(folder, paths[key]) if folder else []))
    return out


def check_player(scenario, platform, volume, paths):
    """The faults of what the player holds: one line per ticked source that
    is missing or wrong, and per source of an unticked playlist only that
    reached it."""
    faults = []
    ticked = {k for p in scenario.playlists if p.ticked for k in p.sources}
    unticked = {k for p in scenario.playlists if not p.ticked for k in p.sources} - ticked
    rules = {"video": platform.video_rule(), "audio": platform.audio_rule()}
    for key, location, outputs in expected_outputs(scenario, platform, volume, paths):
        source = SOURCES[key]
        if not location:
            faults.append("%s: the player names no %s folder" % (source.path, source.kind))
            continue
        if not outputs:
            faults.append("%s: nothing made from it in %s/" % (source.path, location))
            continue
        if len(outputs) > 1:
            faults.append("%s: more than one file made from it: %s" % (source.path, outputs))
        rule = rules[source.kind]
        if rule is None:
            faults.append("%s: the player has no %s rule" % (source.path, source.kind))
            continue
        faults += ["%s: %s: %s" % (source.path, os.path.relpath(outputs[0], volume), fault)
                   for fault in written_faults(outputs[0], source.kind, rule[2])]
        if rule[2] in source.fits and not filecmp.cmp(paths[key], outputs[0], shallow=False):
            faults.append("%s: already fits the %s rule, yet %s is not a copy of it" %
                          (source.path, rule[0], os.path.relpath(outputs[0], volume)))
    for key in sorted(unticked):
        source = SOURCES[key]
        for kind in ("audio", "video"):
            location = platform.location(kind)
            if location and find_output(os.path.join(volume, location), paths[key]):
                faults.append("%s: only in an unticked playlist, yet on the player" % source.path)
    return faults
