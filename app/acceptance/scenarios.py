"""The scenarios: which built-in player, which playlists, which source files,
and what each file should become on the player.

A source is made by FFmpeg (names and tags carry non-ASCII text); a playlist
lists sources and says whether the run ticks it; a scenario names the player
(by name, or by what its audio rule writes) and its playlists. What each
source must become is its `expect` entry, checked by the functions at the
end, so that per-file checks can grow here without touching the driver.
"""

import json
import os
import subprocess
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field
from urllib.parse import quote

# Splitter types of the catalogue's rules (what the writer produces).
SPLITTER_MP3 = 350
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
    extra: dict = field(default_factory=dict)


_TONE = ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"]
_TONE_LOW = ["-f", "lavfi", "-i", "sine=frequency=330:sample_rate=44100"]
_CLIP = ["-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i",
         "sine=frequency=550:sample_rate=44100", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast",
         "-c:a", "aac", "-b:a", "96k", "-shortest"]

SOURCES = {
    "mp3": Source("Chansons/Été à Noël.mp3", _TONE + ["-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3"],
                  "audio", "Été à Noël", "Zoë Ångström", "Ünïcödé ♫"),
    "mp3-b": Source("Chansons/Straße nach Łódź.mp3", _TONE_LOW + ["-c:a", "libmp3lame", "-b:a", "160k"], "audio",
                    "Straße nach Łódź", "Jürgen Ñúñez", "Ünïcödé ♫"),
    "mp3-c": Source("Chansons/Señor Ørsted.mp3", _TONE + ["-c:a", "libmp3lame", "-b:a", "96k"], "audio",
                    "Señor Ørsted", "Jürgen Ñúñez"),
    "wav": Source("Chansons/Déjà vu – ça.wav", _TONE_LOW + ["-c:a", "pcm_s16le"], "audio", "Déjà vu – ça",
                  "Chloé Dvořák"),
    "mp4": Source("Vidéos/Caméra à Kraków.mp4", _CLIP, "video", "Caméra à Kraków", "Ærøskøbing Film"),
}

SCENARIOS = [
    # A player whose audio rule writes MP3: the MP3 is copied, the WAV converted.
    Scenario("mp3-player", audio_splitter=SPLITTER_MP3, playlists=[
        Playlist("Route du Soleil ☀", ["mp3", "wav"], True),
        Playlist("Inutilisée", ["mp3-c"], False),
        Playlist("Nuit à Kraków", ["mp3-b"], True),
    ]),
    # A player with a video rule: the clip goes to its video folder, the song
    # to its audio folder.
    Scenario("ipod-video", player="iPod", playlists=[
        Playlist("Clips d'été", ["mp4"], True),
        Playlist("Pas celle-ci", ["wav"], False),
        Playlist("Musique à emporter", ["mp3"], True),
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
            '<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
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
    """The stream kinds of a file as ffprobe reads it, None when it cannot."""
    result = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type,codec_name:"
                             "stream_disposition=attached_pic", "-of", "json", path], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=30)
    if result.returncode != 0:
        return None
    streams = json.loads(result.stdout or b"{}").get("streams", [])
    kinds = []
    for s in streams:
        if s.get("codec_type") == "video" and s.get("disposition", {}).get("attached_pic"):
            continue
        kinds.append(s.get("codec_type"))
    return kinds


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


def check_player(scenario, platform, volume, paths):
    """The faults of what the player holds: one line per ticked source that
    is missing or wrong, and per source of an unticked playlist only that
    reached it."""
    faults = []
    ticked = {k for p in scenario.playlists if p.ticked for k in p.sources}
    unticked = {k for p in scenario.playlists if not p.ticked for k in p.sources} - ticked
    for key in sorted(ticked):
        source = SOURCES[key]
        location = platform.location(source.kind)
        if not location:
            faults.append("%s: the player names no %s folder" % (source.path, source.kind))
            continue
        outputs = find_output(os.path.join(volume, location), paths[key])
        if not outputs:
            faults.append("%s: nothing made from it in %s/" % (source.path, location))
            continue
        if len(outputs) > 1:
            faults.append("%s: more than one file made from it: %s" % (source.path, outputs))
        kinds = probe(outputs[0])
        if kinds is None:
            faults.append("%s: ffprobe cannot open %s" % (source.path, outputs[0]))
        elif source.kind not in kinds or (source.kind == "audio" and "video" in kinds):
            faults.append("%s: %s has streams %s, not a %s file" % (source.path, outputs[0], kinds, source.kind))
    for key in sorted(unticked):
        source = SOURCES[key]
        for kind in ("audio", "video"):
            location = platform.location(kind)
            if location and find_output(os.path.join(volume, location), paths[key]):
                faults.append("%s: only in an unticked playlist, yet on the player" % source.path)
    return faults
