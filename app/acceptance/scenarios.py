"""The scenarios: which built-in player, which playlists, which source files,
and what each file must end as.

A source is a row of the table SOURCES: a file made by the test (FFmpeg, or
bytes written here for the broken ones) whose names and tags carry non-ASCII
text. Every row ends, on a given player, as exactly one of:

- "copied": the player holds a byte-identical copy (the file already is what
  the player's rule writes, bitrate included);
- "converted": the player holds a file that the rule's writer made, checked
  against the rule read from the catalogue the program ships (container,
  codecs, frame size within the rule's bounds with the source's display
  aspect kept within 2% (by the picture between its bars where the rule has
  one frame size), the rule's bitrate caps over the whole file, sample rate
  and channels within the rule, the source's duration within 0.1 s, the
  source's title, artist and album where the writer keeps names; a PSP movie
  under its numbered name with its thumbnail beside it);
- "dialog": a row of the failed-files dialog ("Unable to add files") names it
  and nothing of it reaches the player;
- "summary": the end summary lists it as "<path>: <cause>" and nothing of it
  reaches the player.

A playlist lists sources and says whether the run ticks it; a scenario names
the player (by name, or by what its audio and video rules write), its
playlists, and what the run does besides one sync (a cancel, a full volume, a
second sync).
"""

import filecmp
import json
import os
import re
import subprocess
import xml.etree.ElementTree as ET
from dataclasses import dataclass, field
from urllib.parse import quote

# Splitter types of the catalogue's rules (what the writer produces), and what
# ffprobe reads of each writer's files: the container (its format name and, for
# the ISO family, the brands its major brand starts with), the extension and
# the codecs of the streams the rule writes. A rule whose writer is not here
# cannot be written by the program: its files end in the summary.
SPLITTER_MP3, SPLITTER_3GP, SPLITTER_MPEG4, SPLITTER_WMV, SPLITTER_PSP = 350, 630, 640, 200, 2022
WRITTEN = {
    SPLITTER_MP3: {"format": "mp3", "brands": (), "extension": ".mp3", "audio": "mp3", "video": None,
                   "tags": True},
    # The players here write only their sound through the Windows Media rule.
    SPLITTER_WMV: {"format": "asf", "brands": (), "extension": ".wma", "audio": "wmav2", "video": None,
                   "tags": True},
    SPLITTER_3GP: {"format": "mov,mp4,m4a,3gp,3g2,mj2", "brands": ("3gp", "3g2"), "extension": ".3gp",
                   "audio": "aac", "video": "mpeg4", "tags": True},
    SPLITTER_MPEG4: {"format": "mov,mp4,m4a,3gp,3g2,mj2", "brands": ("isom", "mp4", "M4V", "avc1"),
                     "extension": ".mp4", "audio": "aac", "video": "mpeg4", "tags": True},
    # The PSP's own movies: numbered names in its one video folder, each with
    # its thumbnail beside it (see PSP_MOVIE). Its writer takes no names: the
    # player lists its movies by number and thumbnail.
    SPLITTER_PSP: {"format": "mov,mp4,m4a,3gp,3g2,mj2", "brands": ("MSNV",), "extension": ".mp4", "audio": "aac",
                   "video": "mpeg4", "tags": False},
}
# The names the PSP lists: "M4V" and a number from 10001 on, the batch's order;
# the thumbnail beside each movie is a JPEG picture of this size.
PSP_MOVIE = re.compile(r"^M4V(\d+)\.MP4$")
PSP_THUMBNAIL = ".THM", "mjpeg", (120, 90)
MEDIA_TYPE_VIDEO, MEDIA_TYPE_AUDIO = 1, 2

# The causes of the end summary's lines, and its first line.
SUMMARY_HEAD = "The following files are not converted:"
CAUSE_UNREADABLE = "the file could not be read"
CAUSE_VANISHED = "the file vanished"
CAUSE_FULL = "not enough space on the player"
CAUSE_UNWRITABLE = "the player's folder cannot be written"
CAUSE_NO_ENCODER = "no encoder for the player's rule"
CAUSE_CANCELLED = "cancelled"
CAUSE_SKIPPED = "skipped"
CAUSE_FAILED = "the conversion failed"
CAUSES = (CAUSE_UNREADABLE, CAUSE_VANISHED, CAUSE_FULL, CAUSE_UNWRITABLE, CAUSE_NO_ENCODER, CAUSE_CANCELLED,
          CAUSE_SKIPPED, CAUSE_FAILED)
FAILED_FILES_TITLE = "Unable to add files"
# What follows the file lines when some cause is not known.
HINTS = ("Please make sure", "1. The input files exist;",
         "2. The output directory path is a valid complete path with drive letter; and",
         "3. Your codec settings are valid.")

DURATION_TOLERANCE = 0.1  # seconds
ASPECT_TOLERANCE = 0.02  # relative


# --- making the sources --------------------------------------------------------


def _ffmpeg(target, args, seconds, tags):
    meta = []
    for key, value in tags.items():
        meta += ["-metadata", "%s=%s" % (key, value)]
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + args + ["-t", str(seconds)] + meta + [target], check=True,
                   timeout=120)


def _random_bytes(target, size, seed):
    # Deterministic noise: the same bytes every run.
    state, out = seed, bytearray()
    while len(out) < size:
        state = (state * 6364136223846793005 + 1442695040888963407) & (2 ** 64 - 1)
        out += state.to_bytes(8, "little")
    with open(target, "wb") as f:
        f.write(bytes(out[:size]))


@dataclass
class Source:
    path: str  # below the user's music folder
    kind: str  # "audio" or "video": the stream kind the player's copy must have
    ffmpeg: list = field(default_factory=list)  # input and codec arguments; the output path is appended
    title: str = ""
    artist: str = ""
    album: str = ""
    seconds: float = 1.5
    fits: tuple = ()  # the writers (splitter types) whose files it already is: copied as it is
    broken: str = ""  # how an odd file is made: "empty", "noise", "tag-claims-256MB", "truncated", "id3v1"
    outcome: str = ""  # "" (by the player's rule), "dialog" or "unreadable"
    note: str = ""  # what the row stands for, in the results

    def make(self, music):
        target = os.path.join(music, self.path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        tags = {k: v for k, v in (("title", self.title), ("artist", self.artist), ("album", self.album)) if v}
        if self.broken == "empty":
            open(target, "wb").close()
        elif self.broken == "noise":
            _random_bytes(target, 96 * 1024, len(self.path))
        elif self.broken == "tag-claims-256MB":
            # An ID3v2.3 header whose (syncsafe) size says 256 MB, then 8 KB.
            with open(target, "wb") as f:
                f.write(b"ID3\x03\x00\x00\x7f\x7f\x7f\x7f")
            with open(target + ".tail", "wb"):
                pass
            _random_bytes(target + ".tail", 8192, 7)
            with open(target, "ab") as f, open(target + ".tail", "rb") as tail:
                f.write(tail.read())
            os.remove(target + ".tail")
        elif self.broken == "truncated":
            # Its index first (as a streaming server has it), then half of its
            # data: the file opens, and its read ends early.
            _ffmpeg(target + ".whole.mp4", self.ffmpeg + ["-movflags", "+faststart"], self.seconds, tags)
            with open(target + ".whole.mp4", "rb") as f:
                data = f.read()
            with open(target, "wb") as f:
                f.write(data[:len(data) // 2])
            os.remove(target + ".whole.mp4")
        elif self.broken == "id3v1":
            # No ID3v2 tag; the 128 bytes of an ID3v1 tag at the end.
            _ffmpeg(target, self.ffmpeg + ["-id3v2_version", "0", "-write_xing", "0"], self.seconds, {})
            with open(target, "ab") as f:
                f.write(b"TAG" + b"".join(tags.get(k, "").encode("latin-1")[:30].ljust(30, b"\0")
                                          for k in ("title", "artist", "album")) +
                        b"2024" + b"\0" * 28 + b"\0\x01\x0c")
        else:
            _ffmpeg(target, self.ffmpeg, self.seconds, tags)
        return target


def _tone(rate=44100, freq=440, channels=1):
    return ["-f", "lavfi", "-i", "sine=frequency=%d:sample_rate=%d" % (freq, rate), "-ac", str(channels)]


def _picture(size, rate=25, pattern="testsrc"):
    return ["-f", "lavfi", "-i", "%s=size=%s:rate=%s" % (pattern, size, rate)]


_COVER = ["-f", "lavfi", "-i", "color=c=orange:size=64x64", "-map", "0:a", "-map", "1:v", "-c:v", "mjpeg",
          "-frames:v", "1", "-metadata:s:v", "title=Album cover", "-metadata:s:v", "comment=Cover (front)"]
_H264 = ["-pix_fmt", "yuv420p", "-c:v", "libx264", "-preset", "ultrafast"]
_AAC = ["-c:a", "aac", "-b:a", "96k"]


def _clip(size, rate=25, video=_H264, audio=_AAC, audio_rate=44100, extra=()):
    return (_picture(size, rate) + ["-f", "lavfi", "-i", "sine=frequency=550:sample_rate=%d" % audio_rate] +
            list(video) + list(audio) + ["-shortest"] + list(extra))


A = "audio"
V = "video"
SOURCES = {
    # MP3s: already what an MP3 rule writes.
    "mp3-v23-cover": Source("Chansons/Été à Noël.mp3", A, _tone() + _COVER + ["-c:a", "libmp3lame", "-b:a", "128k",
                            "-id3v2_version", "3"], "Été à Noël", "Zoë Ångström", "Ünïcödé ♫",
                            fits=(SPLITTER_MP3,), note="MP3, ID3v2.3 with a cover"),
    "mp3-v24": Source("Chansons/Straße nach Łódź.mp3", A, _tone(freq=330) + ["-c:a", "libmp3lame", "-b:a", "160k",
                      "-id3v2_version", "4"], "Straße nach Łódź", "Jürgen Ñúñez", "Ünïcödé ♫", fits=(SPLITTER_MP3,),
                      note="MP3, ID3v2.4 UTF-8"),
    "mp3-v1": Source("Chansons/Señor Ørsted v1.mp3", A, _tone() + ["-c:a", "libmp3lame", "-b:a", "96k"],
                     "Señor Ørsted", "Jürgen Nuñez", "Vieilles étiquettes", fits=(SPLITTER_MP3,), broken="id3v1",
                     note="MP3, ID3v1 only (Latin-1)"),
    "mp3-vbr": Source("Chansons/Søndag på Ærø (VBR).mp3", A, _tone(channels=2) + ["-c:a", "libmp3lame", "-q:a", "4"],
                      "Søndag på Ærø", "Åse Østergård", fits=(SPLITTER_MP3,), note="MP3, VBR"),
    "mp3-unticked": Source("Chansons/Señor Ørsted.mp3", A, _tone() + ["-c:a", "libmp3lame", "-b:a", "96k"],
                           "Señor Ørsted", "Jürgen Ñúñez", fits=(SPLITTER_MP3,), note="MP3 only in an unticked list"),
    # Other audio: converted by the rule.
    "m4a-aac": Source("Chansons/Œuvre für Ängste.m4a", A, _tone()[:4] + _COVER[:-4] +
                      ["-disposition:v", "attached_pic", "-ac", "2", "-c:a", "aac", "-b:a", "128k"], "Œuvre für Ängste",
                      "Björk Guðmundsdóttir", "Ísland", note="AAC M4A with a cover"),
    "m4a-alac": Source("Chansons/Ἀλφάβητο.m4a", A, _tone(channels=2) + ["-c:a", "alac"], "Ἀλφάβητο",
                       "Σωκράτης", "Ελληνικά", note="ALAC M4A"),
    "wav-8-mono": Source('Chansons/Ça "chante" à 100%.wav', A, _tone(rate=22050) + ["-c:a", "pcm_u8"],
                         'Ça "chante" à 100%', "Chloé Dvořák", note="WAV 8-bit mono, name with quotes and %"),
    "wav-16-stereo": Source("Chansons/Déjà vu – ça.wav", A, _tone(freq=330, channels=2) + ["-c:a", "pcm_s16le"],
                            "Déjà vu – ça", "Chloé Dvořák", note="WAV 16-bit stereo"),
    "wav-16-mono": Source("Chansons/Mañana mono.wav", A, _tone(freq=500) + ["-c:a", "pcm_s16le"], "Mañana mono",
                          "Chloé Dvořák", note="WAV 16-bit mono"),
    "wav-24-stereo": Source("Chansons/Žluťoučký kůň.wav", A, _tone(rate=48000, channels=2) + ["-c:a", "pcm_s24le"],
                            "Žluťoučký kůň", "Dvořák", note="WAV 24-bit stereo"),
    "wav-24-mono": Source("Chansons/Ölüdeniz 24.wav", A, _tone(rate=48000, freq=600) + ["-c:a", "pcm_s24le"],
                          "Ölüdeniz", "Dvořák", note="WAV 24-bit mono"),
    "aiff": Source("Chansons/L'âme sœur.aiff", A, _tone(channels=2) + ["-c:a", "pcm_s16be", "-write_id3v2", "1"],
                   "L'âme sœur", "Hélène Ségara", "Cœur", note="AIFF"),
    "flac": Source("Chansons/Hörspiel 96k.flac", A, _tone(rate=96000, channels=2) +
                   ["-c:a", "flac", "-sample_fmt", "s32", "-bits_per_raw_sample", "24"], "Hörspiel 96k",
                   "Grüße aus Köln", "Hochauflösung", note="FLAC 96 kHz 24-bit"),
    "ogg": Source("Chansons/Kuusi – Årstid.ogg", A, _tone(channels=2) + ["-c:a", "libvorbis", "-q:a", "3"],
                  "Kuusi – Årstid", "Väinö Äijälä", "Suomi", note="Ogg Vorbis"),
    "wma": Source("Chansons/Ça plane pour moi.wma", A, _tone(channels=2) + ["-c:a", "wmav2", "-b:a", "128k"],
                  "Ça plane pour moi", "Plastic Bertrand", "Belgique", note="WMA"),
    # Broken or protected audio: listed before the sync starts.
    "m4p": Source("Chansons/Protégé.m4p", A, broken="noise", outcome="dialog", note="protected .m4p"),
    "mp3-empty": Source("Chansons/Vide à 0 octet.mp3", A, broken="empty", outcome="dialog",
                        note="zero-length .mp3"),
    "mp3-noise": Source("Chansons/Bruit aléatoire.mp3", A, broken="noise", outcome="dialog",
                        note="random bytes as .mp3"),
    "m4a-noise": Source("Chansons/Rauschen.m4a", A, broken="noise", outcome="dialog", note="random bytes as .m4a"),
    "mp3-big-tag": Source("Chansons/Étiquette géante.mp3", A, broken="tag-claims-256MB", outcome="dialog",
                          note="MP3 whose tag claims 256 MB"),
    # Video: converted by the rule.
    "mp4-4x3": Source("Vidéos/Caméra à Kraków.mp4", V, _clip("320x240"), "Caméra à Kraków", "Ærøskøbing Film",
                      "Ciné ☆", seconds=2.0, note="H.264/AAC MP4 4:3"),
    "mp4-16x9": Source("Vidéos/Großstadt 16×9.mp4", V, _clip("640x360"), "Großstadt 16×9", "Ærøskøbing Film",
                       seconds=2.0, note="H.264/AAC MP4 16:9"),
    "mp4-720p": Source("Vidéos/Mañana en Córdoba 720p.mp4", V, _clip("1280x720"), "Mañana en Córdoba",
                       "Ærøskøbing Film", seconds=2.0, note="H.264/AAC MP4 1280x720"),
    "mpeg2-pal": Source("Vidéos/Fußball PAL.mpg", V, _clip("720x576", video=["-pix_fmt", "yuv420p", "-c:v",
                        "mpeg2video", "-b:v", "3M", "-aspect", "4:3"], audio=["-c:a", "mp2", "-b:a", "192k"],
                        audio_rate=48000), seconds=2.0, note="anamorphic PAL MPEG-2 (720x576 at 16:15)"),
    "dv-pal": Source("Vidéos/Hochzeit DV.dv", V, _clip("720x576", video=["-pix_fmt", "yuv420p", "-c:v", "dvvideo",
                     "-aspect", "4:3"], audio=["-c:a", "pcm_s16le", "-ac", "2"], audio_rate=48000, extra=["-f", "dv"]),
                     seconds=2.0, note="anamorphic PAL DV (720x576 at 16:15)"),
    "3gp": Source("Vidéos/Téléphone.3gp", V, _clip("176x144", rate=15, video=["-c:v", "h263"],
                  audio=["-c:a", "aac", "-ac", "1", "-b:a", "32k"], audio_rate=22050), "Téléphone", "Zoë",
                  seconds=2.0, note="3GP (H.263/AAC)"),
    "mkv": Source("Vidéos/Schön – Matroska.mkv", V, _clip("320x240", audio=["-c:a", "libvorbis", "-q:a", "3"]),
                  "Schön – Matroska", "Ærøskøbing Film", seconds=2.0, note="MKV (H.264/Vorbis)"),
    "flv": Source("Vidéos/Flèche.flv", V, _clip("320x240", video=["-c:v", "flv"], audio=["-c:a", "libmp3lame",
                  "-b:a", "96k"]), "Flèche", "Ærøskøbing Film", seconds=2.0, note="FLV (Sorenson/MP3)"),
    "wmv": Source("Vidéos/Fenêtre.wmv", V, _clip("320x240", video=["-c:v", "wmv2", "-b:v", "500k"],
                  audio=["-c:a", "wmav2", "-b:a", "96k"]), "Fenêtre", "Ærøskøbing Film", "Ciné ☆", seconds=2.0,
                  note="WMV (WMV8/WMA)"),
    "avi-xvid": Source("Vidéos/Fête foraine – Łeba.avi", V, _clip("352x288", video=["-pix_fmt", "yuv420p", "-c:v",
                       "libxvid", "-q:v", "5"], audio=["-c:a", "libmp3lame", "-b:a", "128k"]), "Fête foraine – Łeba",
                       "Ærøskøbing Film", seconds=2.0, note="XviD AVI"),
    "mov-mjpeg": Source("Vidéos/Caméra photo.mov", V, _clip("320x240", video=["-pix_fmt", "yuvj420p", "-c:v",
                        "mjpeg", "-q:v", "5"], audio=["-c:a", "pcm_s16le"]), "Caméra photo", "Ærøskøbing Film",
                        seconds=2.0, note="MJPEG MOV"),
    "h264-2x2": Source("Vidéos/Minuscule 2×2.mp4", V, _clip("2x2"), "Minuscule", seconds=2.0, note="2x2 H.264"),
    # Broken video.
    "mp4-truncated": Source("Vidéos/Coupé à moitié.mp4", V, _clip("320x240"), "Coupé", seconds=2.0,
                            broken="truncated", outcome="unreadable", note="MP4 cut at half its length"),
    "mp4-noise": Source("Vidéos/Chaos.mp4", V, broken="noise", outcome="dialog", note="random bytes as .mp4"),
    # Longer sources for a cancel and for a full player.
    "long-1": Source("Longs/Première – longue.mp4", V, _clip("1280x720"), "Première", seconds=8.0, note="8 s 720p"),
    "long-2": Source("Longs/Deuxième – longue.mp4", V, _clip("1280x720"), "Deuxième", seconds=8.0, note="8 s 720p"),
    "long-3": Source("Longs/Troisième – longue.mp4", V, _clip("1280x720"), "Troisième", seconds=8.0, note="8 s 720p"),
    "long-4": Source("Longs/Quatrième – longue.mp4", V, _clip("1280x720"), "Quatrième", seconds=8.0, note="8 s 720p"),
    "long-5": Source("Longs/Cinquième – longue.mp4", V, _clip("1280x720"), "Cinquième", seconds=8.0, note="8 s 720p"),
    "mp3-big": Source("Longs/Grand fleuve.mp3", A, _tone(channels=2) + ["-c:a", "libmp3lame", "-b:a", "192k"],
                      "Grand fleuve", "Zoë", seconds=40.0, fits=(SPLITTER_MP3,), note="40 s MP3 (about 1 MB)"),
    "wav-big": Source("Longs/Longue attente.wav", A, _tone(channels=2) + ["-c:a", "pcm_s16le"], "Longue attente",
                      "Zoë", seconds=120.0, note="120 s WAV"),
    # Two sources of one name in two folders, told apart by their length.
    "same-name-mov": Source("Caméra/Été/camera.mov", V, _clip("320x240", video=["-pix_fmt", "yuvj420p", "-c:v",
                            "mjpeg", "-q:v", "5"], audio=["-c:a", "pcm_s16le"]), "camera (MOV)", seconds=1.0,
                            note="camera.mov, 1 s"),
    "same-name-dv": Source("Caméra/Hiver/camera.dv", V, _clip("720x576", video=["-pix_fmt", "yuv420p", "-c:v",
                           "dvvideo", "-aspect", "4:3"], audio=["-c:a", "pcm_s16le", "-ac", "2"], audio_rate=48000,
                           extra=["-f", "dv"]), seconds=2.0, note="camera.dv, 2 s"),
}

AUDIO_TABLE = ["mp3-v23-cover", "mp3-v24", "mp3-v1", "mp3-vbr", "m4a-aac", "m4a-alac", "wav-8-mono", "wav-16-stereo",
               "wav-16-mono", "wav-24-stereo", "wav-24-mono", "aiff", "flac", "ogg", "wma"]
BROKEN_AUDIO = ["m4p", "mp3-empty", "mp3-noise", "m4a-noise", "mp3-big-tag"]
VIDEO_TABLE = ["mp4-4x3", "mp4-16x9", "mp4-720p", "mpeg2-pal", "dv-pal", "3gp", "mkv", "flv", "wmv", "avi-xvid",
               "mov-mjpeg", "h264-2x2"]  # the last one runs on its own
BROKEN_VIDEO = ["mp4-truncated", "mp4-noise"]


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
    video_splitter: int = 0  # and, when given, whose video rule writes this
    tour: bool = False  # opens and closes every dialog of the main window first
    cancel_at: int = 0  # presses Cancel once "Converting N out of M files..." shows this N
    close_at: int = 0  # closes the program with Escape on its main window once that N shows
    full_volume_mb: int = 0  # the player is a tmpfs of this size, filled to FULL_SHARE
    second_sync: bool = False  # syncs again after the user put a file of their own into the music folder
    full: tuple = ()  # the rows that cannot fit the full volume


FULL_SHARE = 0.98
USER_FILE = "added-by-user.txt"

SCENARIOS = [
    # A player whose audio rule writes MP3 and whose video rule writes the
    # PSP's numbered movies: every audio source of the table, the broken ones,
    # and some video. A source in two ticked playlists is made once; an
    # unticked playlist's song stays home.
    Scenario("mp3-player", audio_splitter=SPLITTER_MP3, video_splitter=SPLITTER_PSP, tour=True, playlists=[
        Playlist("Route du Soleil ☀", AUDIO_TABLE[:8] + BROKEN_AUDIO[:3], True),
        Playlist("Inutilisée", ["mp3-unticked"], False),
        Playlist("Nuit à Kraków", ["wav-16-stereo"] + AUDIO_TABLE[8:] + BROKEN_AUDIO[3:] +
                 ["mp4-4x3", "mpeg2-pal", "3gp"], True),
    ]),
    # A player whose video rule writes MPEG-4: every video source of the
    # table. Its audio rule writes Windows Media audio, which the program
    # cannot write: its songs end in the summary.
    Scenario("video-player", player="Archos", playlists=[
        Playlist("Clips d'été", VIDEO_TABLE[:6] + BROKEN_VIDEO, True),
        Playlist("Pas celle-ci", ["wav-16-mono"], False),
        Playlist("Films à emporter", VIDEO_TABLE[6:-1] + ["mp3-v24", "wav-16-stereo"], True),
    ]),
    # A picture of 2x2 pixels, on its own: a decoder that writes past a
    # narrow picture's buffer ends the program, and with it every other row.
    Scenario("tiny-picture", player="Archos", playlists=[
        Playlist("Minuscule", ["h264-2x2", "mp4-4x3"], True),
    ]),
    # Cancel pressed during the second conversion of five.
    Scenario("cancel", player="Archos", cancel_at=2, playlists=[
        Playlist("Longs métrages", ["long-1", "long-2", "long-3", "long-4", "long-5"], True),
    ]),
    # The program closed with Escape on its main window during the second
    # conversion of five: it ends, and the player holds only whole files.
    Scenario("close-mid-sync", player="Archos", close_at=2, playlists=[
        Playlist("Longs métrages", ["long-1", "long-2", "long-3", "long-4", "long-5"], True),
    ]),
    # A 20 MB player filled to 98%: the small files fit, the big ones not.
    Scenario("full-player", audio_splitter=SPLITTER_MP3, full_volume_mb=20, full=("mp3-big", "wav-big"), playlists=[
        Playlist("Trop grand", ["mp3-v24", "mp3-big", "wav-16-mono", "wav-big"], True),
    ]),
    # A player synced twice: the same names, the user's own file kept. Its
    # video rule writes 3GP, whose files keep their sources' names (the PSP
    # numbers its movies afresh on every sync).
    Scenario("second-sync", audio_splitter=SPLITTER_MP3, video_splitter=SPLITTER_3GP, second_sync=True, playlists=[
        Playlist("Deux fois", ["mp3-v23-cover", "wav-16-stereo", "mp4-16x9", "same-name-mov", "same-name-dv"], True),
    ]),
]


def by_name(name):
    for scenario in SCENARIOS:
        if scenario.name == name:
            return scenario
    raise KeyError(name)


def ticked_keys(scenario):
    """The ticked sources in batch order (playlists in order, each once)."""
    out = []
    for p in scenario.playlists:
        for key in p.sources if p.ticked else []:
            if key not in out:
                out.append(key)
    return out


def all_keys(scenario):
    return sorted({k for p in scenario.playlists for k in p.sources})


# --- the music library file --------------------------------------------------


def _esc(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
            .replace("'", "&apos;"))


def file_url(path):
    return "file://localhost" + quote(path, safe="/-_.~")


def library_xml(scenario, paths):
    """The property list the music program exports: every source a file
    track, the master playlist, then the scenario's playlists in order. The
    library's names of a track are the row's tags (its file name without a
    title); its total time is the row's length."""
    ids = {}
    tracks = ""
    for n, key in enumerate(all_keys(scenario)):
        source = SOURCES[key]
        ids[key] = 1001 + n
        entries = "\t\t\t<key>Track ID</key><integer>%d</integer>\n" % ids[key]
        entries += "\t\t\t<key>Name</key><string>%s</string>\n" % _esc(
            source.title or os.path.splitext(os.path.basename(source.path))[0])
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
class Rule:
    """A conversion rule of the catalogue: its maximum and minimum outputs."""
    name: str
    media_type: int
    splitter: int
    max_bitrate: int  # the whole file, bits per second
    video_bitrate: int  # the maximum video output's bitrate
    max_size: tuple  # (width, height) of the maximum video output
    min_size: tuple
    max_pixels: int
    min_pixels: int
    rates: tuple  # (min, max) sample rate
    channels: tuple  # (min, max)
    discrete_audio: bool


@dataclass
class Platform:
    name: str
    active: bool
    program_active: bool
    folders: dict  # "root", "video", "audio", "picture", "ringtone" -> folder ("" when none)
    rules: list  # [Rule]

    def audio_rule(self):
        return next((r for r in self.rules if r.media_type == MEDIA_TYPE_AUDIO), None)

    def video_rule(self):
        return next((r for r in self.rules if r.media_type == MEDIA_TYPE_VIDEO), None)

    def rule(self, kind):
        return self.video_rule() if kind == V else self.audio_rule()

    def location(self, kind):
        """A folder of the player relative to its volume ('/'-separated)."""
        folder = self.folders.get(kind, "").replace("\\", "/").strip("/")
        if not folder:
            return ""
        root = self.folders.get("root", "").replace("\\", "/").strip("/")
        return root + "/" + folder if root else folder


def _text(node, tag, default=""):
    child = node.find(tag) if node is not None else None
    return (child.text or "").strip() if child is not None and child.text else default


def _int(node, tag):
    try:
        return int(float(_text(node, tag, "0")))
    except ValueError:
        return 0


def _rule(item):
    max_size = (_int(item, "video/info/width"), _int(item, "video/info/height"))
    min_size = (_int(item, "min_video_output/info/width"), _int(item, "min_video_output/info/height"))
    return Rule(_text(item, "name"), _int(item, "media_type"), _int(item, "type"), _int(item, "max_bitrate"),
                _int(item, "video/bitrate"), max_size, min_size,
                _int(item, "max_video_pixels") or max_size[0] * max_size[1],
                _int(item, "min_video_pixels") or min_size[0] * min_size[1],
                (_int(item, "min_audio_output/info/sample_rate"), _int(item, "audio/info/sample_rate")),
                (_int(item, "min_audio_output/info/channel"), _int(item, "audio/info/channel")),
                _text(item, "discrete_audio", "0") == "1")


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
        if _text(item, "active", "1") == "1":
            platforms[_text(item, "platform")].rules.append(_rule(item))
    return platforms


def choose_player(scenario, platforms):
    """The scenario's platform, or why there is none."""
    if scenario.player:
        platform = platforms.get(scenario.player)
        if platform is None:
            return None, "the catalogue has no platform %r" % scenario.player
        return platform, ""
    for platform in platforms.values():
        rule, video = platform.audio_rule(), platform.video_rule()
        if platform.active and platform.program_active and rule and rule.splitter == scenario.audio_splitter and (
                not scenario.video_splitter or (video and video.splitter == scenario.video_splitter)):
            return platform, ""
    return None, "no platform of the catalogue active for the program has an audio rule of type %d%s" % (
        scenario.audio_splitter, " and a video rule of type %d" % scenario.video_splitter if scenario.video_splitter
        else "")


# --- what each row must end as -------------------------------------------------


def expectation(key, platform):
    """(outcome, cause): "copied", "converted", "dialog" or "summary" with
    the summary's cause."""
    source = SOURCES[key]
    if source.outcome == "dialog":
        return "dialog", ""
    if source.outcome == "unreadable":
        return "summary", CAUSE_UNREADABLE
    rule = platform.rule(source.kind)
    if source.kind == A and SPLITTER_MP3 in source.fits and rule is not None:
        return "copied", ""  # an MP3 goes to any player's music folder as it is
    if rule is None or rule.splitter not in WRITTEN:
        return "summary", CAUSE_NO_ENCODER
    return ("copied" if rule.splitter in source.fits else "converted"), ""


def describe(outcome, cause):
    if outcome == "summary":
        return "listed in the summary as %r" % cause
    if outcome == "dialog":
        return "listed in the %r dialog" % FAILED_FILES_TITLE
    return outcome


# --- ffprobe ----------------------------------------------------------------------


def probe(path):
    """What ffprobe reads of a file: {"format", "brand", "duration", "size",
    "tags", "streams": [{...}]} (cover pictures apart in "covers"), None when
    it cannot read it."""
    result = subprocess.run(["ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", path],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    if result.returncode != 0:
        return None
    found = json.loads(result.stdout or b"{}")
    container = found.get("format", {})
    streams, covers = [], []
    for s in found.get("streams", []):
        if s.get("codec_type") == "video" and s.get("disposition", {}).get("attached_pic"):
            covers.append(s)
        else:
            streams.append(s)

    def number(value, default=0.0):
        try:
            return float(value)
        except (TypeError, ValueError):
            return default
    tags = {k.lower(): v for k, v in container.get("tags", {}).items()}
    for s in streams:  # some containers keep the names on the stream
        for k, v in s.get("tags", {}).items():
            tags.setdefault(k.lower(), v)
    return {"format": container.get("format_name", ""), "brand": container.get("tags", {}).get("major_brand", ""),
            "duration": number(container.get("duration")), "size": int(number(container.get("size"))),
            "bit_rate": number(container.get("bit_rate")), "tags": tags, "streams": streams, "covers": covers,
            "number": number}


def _stream(read, kind):
    return next((s for s in read["streams"] if s.get("codec_type") == kind), None)


def _ratio(text):
    m = re.match(r"^(\d+):(\d+)$", text or "")
    if not m or int(m.group(1)) == 0 or int(m.group(2)) == 0:
        return 1.0
    return int(m.group(1)) / int(m.group(2))


def display_aspect(stream):
    return stream["width"] * _ratio(stream.get("sample_aspect_ratio")) / stream["height"]


def _duration(read, stream=None):
    number = read["number"]
    if stream is not None and number(stream.get("duration")) > 0:
        return number(stream.get("duration"))
    return read["duration"]


def converted_faults(output, source_read, kind, rule):
    """What is wrong with `output` as the file the rule made of a source read
    as `source_read`: [] when nothing."""
    read = probe(output)
    if read is None:
        return ["ffprobe cannot open it"]
    faults = []
    kinds = [s.get("codec_type") for s in read["streams"]]
    if kind not in kinds or (kind == A and V in kinds):
        faults.append("streams %s, not a %s file" % (kinds, kind))
    wanted = WRITTEN[rule.splitter]
    if os.path.splitext(output)[1].lower() != wanted["extension"]:
        faults.append("not a %s file by its name" % wanted["extension"])
    if read["format"] != wanted["format"]:
        faults.append("container %r, not %r" % (read["format"], wanted["format"]))
    elif wanted["brands"] and not read["brand"].startswith(wanted["brands"]):
        faults.append("major brand %r, not one of %s" % (read["brand"], wanted["brands"]))
    for stream_kind in (V, A):
        codecs = [s.get("codec_name") for s in read["streams"] if s.get("codec_type") == stream_kind]
        if wanted[stream_kind] and codecs and wanted[stream_kind] not in codecs:
            faults.append("%s codec %s, not %s" % (stream_kind, codecs, wanted[stream_kind]))
    number = read["number"]
    # Length, whole-file bitrate.
    length = read["duration"]
    if abs(length - source_read["duration"]) > DURATION_TOLERANCE:
        faults.append("lasts %.3f s, the source %.3f s" % (length, source_read["duration"]))
    if length > 0 and read["size"] > 0:
        rate = read["size"] * 8 / length
        if rule.max_bitrate and rate > rule.max_bitrate:
            faults.append("%d bit/s over the whole file, above the rule's cap of %d" % (rate, rule.max_bitrate))
    # The picture.
    video, source_video = _stream(read, V), _stream(source_read, V)
    if kind == V and video is not None:
        w, h = video.get("width", 0), video.get("height", 0)
        (max_w, max_h), (min_w, min_h) = rule.max_size, rule.min_size
        if w > max_w or h > max_h or w * h > rule.max_pixels:
            faults.append("%dx%d, beyond the rule's %dx%d and %d pixels" % (w, h, max_w, max_h, rule.max_pixels))
        if w * h < rule.min_pixels:
            faults.append("%dx%d, below the rule's %d pixels" % (w, h, rule.min_pixels))
        if source_video is not None and w and h:
            want, got = display_aspect(source_video), display_aspect(video)
            shown = "%dx%d" % (w, h)
            if rule.max_size == rule.min_size:
                # A frame of one size only: the picture keeps its aspect
                # inside it, between bars.
                pw, ph = picture_size(output, (w, h))
                got, shown = got * pw / w * h / ph, "a picture of %dx%d in %dx%d" % (pw, ph, w, h)
            if abs(got - want) > ASPECT_TOLERANCE * want:
                faults.append("display aspect %.4f (%s, sample aspect %s), the source's %.4f (%dx%d at %s)" % (
                    got, shown, video.get("sample_aspect_ratio", "1:1"), want, source_video["width"],
                    source_video["height"], source_video.get("sample_aspect_ratio", "1:1")))
        vrate = number(video.get("bit_rate"))
        cap = min(c for c in (rule.video_bitrate, rule.max_bitrate) if c) if (rule.video_bitrate or
                                                                                rule.max_bitrate) else 0
        if cap and vrate > cap:
            faults.append("video at %d bit/s, above the rule's %d" % (vrate, cap))
    # The sound.
    audio, source_audio = _stream(read, A), _stream(source_read, A)
    if audio is None and source_audio is not None:
        faults.append("no sound, though the source has some")
    if audio is not None:
        rate, channels = int(number(audio.get("sample_rate"))), int(audio.get("channels", 0))
        low, high = rule.rates
        if (high and rate > high) or (low and rate < low) or (rule.discrete_audio and rate not in rule.rates):
            faults.append("sampled at %d Hz, outside the rule's %d..%d%s" % (rate, low, high,
                                                                             " (only those two)" if
                                                                             rule.discrete_audio else ""))
        low, high = rule.channels
        if (high and channels > high) or (low and channels < low):
            faults.append("%d channels, outside the rule's %d..%d" % (channels, low, high))
        if source_audio is not None:
            wanted_channels = max(low, min(high or 99, int(source_audio.get("channels", 0))))
            if channels != wanted_channels:
                faults.append("%d channels from a source of %s" % (channels, source_audio.get("channels")))
    # The names the source carries.
    for tag in ("title", "artist", "album") if wanted["tags"] else ():
        want = source_read["tags"].get(tag, "")
        if want and read["tags"].get(tag, "") != want:
            faults.append("%s %r, the source's %r" % (tag, read["tags"].get(tag, ""), want))
    if wanted["tags"] and source_read["covers"] and not read["covers"]:
        faults.append("no cover, though the source has one")
    if rule.splitter == SPLITTER_PSP:
        faults += psp_thumbnail_faults(output)
    return faults


def psp_thumbnail_faults(movie):
    """What is wrong with the thumbnail the PSP lists beside a movie."""
    extension, codec, size = PSP_THUMBNAIL
    thumbnail = os.path.splitext(movie)[0] + extension
    if not os.path.exists(thumbnail):
        return ["no thumbnail %s beside it" % os.path.basename(thumbnail)]
    read = probe(thumbnail)
    pictures = [s for s in (read["streams"] + read["covers"] if read else []) if s.get("codec_type") == V]
    if len(pictures) != 1:
        return ["its thumbnail holds %d pictures, not one" % len(pictures)]
    found = (pictures[0].get("codec_name"), (pictures[0].get("width"), pictures[0].get("height")))
    if found != (codec, size):
        return ["its thumbnail is %s %sx%s, not %s %dx%d" % (found[0], found[1][0], found[1][1], codec, size[0],
                                                             size[1])]
    return []


def picture_size(path, frame):
    """The size of the picture inside the frames of a movie, the black bars
    around it taken off (the largest over the whole movie)."""
    result = subprocess.run(["ffmpeg", "-v", "info", "-nostats", "-i", path, "-an", "-vf",
                             "cropdetect=limit=24:round=2:reset=0", "-f", "null", "-"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=60)
    found = re.findall(r"crop=(\d+):(\d+):\d+:\d+", result.stderr.decode("utf-8", "replace"))
    return (int(found[-1][0]), int(found[-1][1])) if found else frame


# --- finding what was made of a source ------------------------------------------

_FAT_BAD = set('"*:<>?\\|')


def _stem(name):
    return os.path.splitext(name)[0]


def _stem_pattern(stem):
    # Characters a FAT volume cannot hold may be written as another one.
    body = "".join("." if c in _FAT_BAD else re.escape(c) for c in stem)
    return re.compile(r"^%s(_\d+)?$" % body)


def find_output(folder, source_path):
    """The files of the folder (searched through its subfolders) whose stem
    is the source's, or the source's with the "_N" the writer adds."""
    pattern = _stem_pattern(_stem(os.path.basename(source_path)))
    found = []
    for top, _, names in os.walk(folder):
        for name in names:
            if pattern.match(_stem(name)):
                found.append(os.path.join(top, name))
    return sorted(found)


def psp_movies(folder):
    """The PSP's movies in its video folder, by their numbers."""
    names = os.listdir(folder) if os.path.isdir(folder) else []
    numbered = sorted((int(m.group(1)), name) for name in names for m in [PSP_MOVIE.match(name)] if m)
    return [os.path.join(folder, name) for _, name in numbered]


def psp_output(scenario, platform, folder, key):
    """The PSP's movie made of a source: the movies are numbered in the
    batch's order, so the n-th of the ticked videos the player gets is the
    n-th movie by its number."""
    made = [k for k in ticked_keys(scenario) if SOURCES[k].kind == V and
            expectation(k, platform)[0] in ("copied", "converted")]
    movies = psp_movies(folder)
    rank = made.index(key) if key in made else -1
    return [movies[rank]] if 0 <= rank < len(movies) else []


def outputs_of(scenario, platform, volume, paths, key, durations):
    """The files on the player made of a source. Sources of one stem are
    told apart by their length."""
    source = SOURCES[key]
    location = platform.location(source.kind)
    if not location:
        return []
    rule = platform.rule(source.kind)
    if rule is not None and rule.splitter == SPLITTER_PSP:
        return psp_output(scenario, platform, os.path.join(volume, location), key)
    found = find_output(os.path.join(volume, location), paths[key])
    stem = _stem(os.path.basename(source.path))
    if any(k != key and _stem(os.path.basename(SOURCES[k].path)) == stem for k in all_keys(scenario)):
        def length(path):
            read = probe(path)
            return read["duration"] if read else -1.0
        found = [f for f in found if abs(length(f) - durations[key]) <= DURATION_TOLERANCE]
    return found


def expected_present(scenario, platform, volume, paths, durations):
    """True once every row expected on the player has a file there."""
    for key in ticked_keys(scenario):
        if expectation(key, platform)[0] in ("copied", "converted") and not outputs_of(
                scenario, platform, volume, paths, key, durations):
            return False
    return True


def temporaries(volume):
    """Hidden or temporary files on the player (a writer's leftovers)."""
    left = []
    for top, _, names in os.walk(volume):
        for name in names:
            if name.startswith(".") or name.endswith((".tmp", ".part")):
                left.append(os.path.relpath(os.path.join(top, name), volume))
    return sorted(left)


# --- judging a run ---------------------------------------------------------------------


def _squeeze(text):
    return "".join(text.split())


def parse_summary(texts, paths):
    """The end summary's file lines "<path>: <cause>", for the sources'
    `paths`: {path: cause} ("" for a path listed without a known cause),
    and what else it says besides its head and the hints. A message box
    wraps long lines at its own width, so the texts are compared with their
    white space taken out."""
    text = _squeeze("\n".join(texts))
    files, others = {}, []
    if _squeeze(SUMMARY_HEAD) not in text:
        return files, others
    text = text.replace(_squeeze(SUMMARY_HEAD), "", 1)
    for path in sorted(paths, key=len, reverse=True):
        needle = _squeeze(path)
        at = text.find(needle + ":")
        if at < 0:
            continue
        rest = text[at + len(needle) + 1:]
        cause = next((c for c in sorted(CAUSES, key=len, reverse=True) if rest.startswith(_squeeze(c))), "")
        files[path] = cause
        text = text[:at] + text[at + len(needle) + 1 + len(_squeeze(cause)):]
    for path in sorted(paths, key=len, reverse=True):
        needle = _squeeze(path)
        if path not in files and needle in text:
            files[path] = ""
            text = text.replace(needle, "", 1)
    hints = _squeeze("\n".join(HINTS))
    if hints in text:
        text = text.replace(hints, "", 1)
        if CAUSE_FAILED not in files.values():
            others.append("the hints (%r...), though no line's cause is %r" % (HINTS[0], CAUSE_FAILED))
    if text:
        others.append("text of no known file: %r" % text)
    return files, others


@dataclass
class Seen:
    """What a sync showed: the failed-files dialog's rows (each the texts of
    its cells) with the descriptions read when each was selected, the
    summary's file lines, every box's texts, and a cancel."""
    dialog_rows: list = field(default_factory=list)
    descriptions: dict = field(default_factory=dict)  # row index -> text
    summary: dict = field(default_factory=dict)  # path -> cause
    summary_others: list = field(default_factory=list)
    boxes: list = field(default_factory=list)  # (title, texts)
    cancel_pressed_at: float = 0.0
    cancel_text: str = ""
    ended_after_cancel: float = -1.0
    listed: int = 0


def dialog_row_of(rows, path):
    """The index of the failed-files row naming `path` (its full path, or its
    file name), else -1."""
    name = os.path.basename(path)
    for i, cells in enumerate(rows):
        if path in cells:
            return i
    for i, cells in enumerate(rows):
        if name in cells:
            return i
    return -1


def judge(scenario, platform, volume, paths, seen, durations, reads):
    """One result per row: [(key, expected text, found text, faults)], and
    the faults of the run that belong to no row."""
    results, general = [], []
    ticked = ticked_keys(scenario)
    unticked = [k for k in all_keys(scenario) if k not in ticked]
    cancelled = {p for p, c in seen.summary.items() if c == CAUSE_CANCELLED}
    for key in ticked:
        source = SOURCES[key]
        path = paths[key]
        outcome, cause = expectation(key, platform)
        if scenario.cancel_at and outcome == "converted" and path in cancelled:
            outcome, cause = "summary", CAUSE_CANCELLED  # after the cancel: this or a later item
        if key in scenario.full:
            outcome, cause = "summary", CAUSE_FULL
        expected = describe(outcome, cause)
        outputs = outputs_of(scenario, platform, volume, paths, key, durations)
        in_summary = seen.summary.get(path)
        listed = path in seen.summary
        row = dialog_row_of(seen.dialog_rows, path)
        found, faults = [], []
        if outputs:
            found.append("on the player as %s" % ", ".join(os.path.relpath(o, volume) for o in outputs))
        if listed:
            found.append("in the summary as %r" % in_summary if in_summary else "in the summary with no cause")
        if row >= 0:
            found.append("in the %r dialog" % FAILED_FILES_TITLE)
        rule = platform.rule(source.kind)
        if outcome in ("copied", "converted"):
            if not outputs:
                faults.append("nothing made of it in %s/" % platform.location(source.kind))
            elif len(outputs) > 1:
                faults.append("more than one file made of it")
            if listed:
                faults.append("yet listed in the summary")
            if row >= 0:
                faults.append("yet listed in the failed-files dialog")
            if outputs and outcome == "copied" and not filecmp.cmp(path, outputs[0], shallow=False):
                faults.append("%s is not a byte-identical copy" % os.path.relpath(outputs[0], volume))
            elif outputs and outcome == "converted":
                if filecmp.cmp(path, outputs[0], shallow=False):
                    faults.append("copied as it is, though it does not fit the rule %r" % rule.name)
                else:
                    faults += ["%s: %s" % (os.path.relpath(outputs[0], volume), f)
                               for f in converted_faults(outputs[0], reads[key], source.kind, rule)]
        else:
            if outputs:
                faults.append("yet a file made of it is on the player")
            if outcome == "summary" and in_summary != cause:
                faults.append("the summary lists it as %r" % in_summary if in_summary else
                              "the summary lists it with no known cause" if path in seen.summary else
                              "the summary does not list it")
            if outcome == "dialog":
                if row < 0:
                    faults.append("no row of the failed-files dialog names it")
                else:
                    text = seen.descriptions.get(row, "")
                    if os.path.basename(path) not in text:
                        faults.append("its row's description %r does not name it" % text)
                if listed:
                    faults.append("yet also in the summary")
        results.append((key, expected, "; ".join(found) or "nothing anywhere", faults))
    for key in unticked:
        source = SOURCES[key]
        outputs = outputs_of(scenario, platform, volume, paths, key, durations)
        faults = ["only in an unticked playlist, yet on the player"] if outputs else []
        if paths[key] in seen.summary or dialog_row_of(seen.dialog_rows, paths[key]) >= 0:
            faults.append("only in an unticked playlist, yet listed")
        results.append((key, "left at home (unticked)", "on the player" if outputs else "left at home", faults))
    known = {paths[k] for k in all_keys(scenario)}
    for line in seen.summary_others:
        general.append("the summary holds %s" % line)
    for i, cells in enumerate(seen.dialog_rows):
        if not any(dialog_row_of([cells], paths[k]) == 0 for k in all_keys(scenario)):
            general.append("the failed-files dialog lists %s, which is no source of the scenario" % cells)
    for title, texts in seen.boxes:
        if not any(SUMMARY_HEAD in t for t in texts):
            general.append("the box %r: %s" % (title, " ".join(" ".join(texts).split())))
    left = temporaries(volume)
    if left:
        general.append("temporaries left on the player: %s" % left)
    return results, general
