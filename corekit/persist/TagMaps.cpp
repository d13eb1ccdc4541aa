#include "corekit/persist/TagMaps.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "corekit/persist/StringBuffer.h"

CTextPair::CTextPair(const char* name, const char* value) {
  SetName(name);
  SetValue(value);
}

CTextPair::~CTextPair() = default;

void CTextPair::SetFourccName(LONG code) { SetName(UStringBuffer::TextFromFourcc(code)); }

LONG CTextPair::GetFourccName() { return UStringBuffer::FourccFromText(mName.c_str()); }

CLookupList::CLookupList(const CLookupList& other) { *this = other; }

CLookupList& CLookupList::operator=(const CLookupList& other) {
  if (this != &other) {
    Reset();
    for (int i = 0; i < other.GetLookupCount(); ++i) mPairs.Add(new CTextPair(*other.GetLookup(i)));
  }
  return *this;
}

CLookupList::~CLookupList() { Reset(); }

void CLookupList::AddLookup(const char* name, const char* value) {
  if (CTextPair* pair = Find(name)) {
    pair->SetValue(value);
    return;
  }
  mPairs.Add(new CTextPair(name, value));
}

void CLookupList::AddLookup(LONG code, const char* value) { AddLookup(UStringBuffer::TextFromFourcc(code), value); }

CTextPair* CLookupList::Find(const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < GetLookupCount(); ++i) {
    CTextPair* pair = GetLookup(i);
    if (std::strcmp(pair->GetName(), name) == 0) return pair;
  }
  return nullptr;
}

CTextPair* CLookupList::Find(LONG code) { return Find(UStringBuffer::TextFromFourcc(code)); }

CTextPair* CLookupList::FindByValue(const char* value) {
  if (!value) return nullptr;
  for (int i = 0; i < GetLookupCount(); ++i) {
    CTextPair* pair = GetLookup(i);
    if (std::strcmp(pair->GetValue(), value) == 0) return pair;
  }
  return nullptr;
}

char* CLookupList::GetValue(const char* name) {
  CTextPair* pair = Find(name);
  return pair ? pair->GetValue() : nullptr;
}

char* CLookupList::GetName(const char* value) {
  CTextPair* pair = FindByValue(value);
  return pair ? pair->GetName() : nullptr;
}

LONG CLookupList::GetFourcc(const char* value) {
  CTextPair* pair = FindByValue(value);
  return pair ? pair->GetFourccName() : 0;
}

int CLookupList::GetLookupCount() const { return mPairs.GetItemCount(); }

CTextPair* CLookupList::GetLookup(int index) const { return static_cast<CTextPair*>(mPairs.GetAt(index)); }

void CLookupList::Reset() {
  for (int i = GetLookupCount() - 1; i >= 0; --i) delete GetLookup(i);
  mPairs.RemoveAll();
}

namespace {

// A found text, or the empty scratch text.
char* OrEmpty(char* text) { return text ? text : UStringBuffer::Reserve(1); }

struct TagRow {
  const char* key;
  const char* friendlyName;
  const char* id3;
  const char* wm;
  DWORD qt;
  DWORD mp4;
};

// Rows in table order; a key that appears twice translates to its first row's names.
// The MPEG-4 item types are those players read: '\xA9ART' the artist, 'aART'
// the album artist, 'disk' the disc number.
const TagRow kTagRows[] = {
    {"TP1", "Artist", "TPE1", "Author", 0xA9617574, 0xA9415254},
    {"TCR", "Copyright", "TCOP", "Copyright", 0xA9637079, 0xA9637079},
    {"WCP", "Copyright URL", "WCOP", "CopyrightURL", 0, 0},
    {"COM", "Comments", "COMM", "Description", 0xA9636D74, 0xA9636D74},
    {"TT2", "Title", "TIT2", "Title", 0xA96E616D, 0xA96E616D},
    {"TP2", "Album Artist", "TPE2", "WM/AlbumArtist", 0xA9415254, 0x61415254},
    {"TAL", "Album Title", "TALB", "WM/AlbumTitle", 0xA9616C62, 0xA9616C62},
    {"WAF", "Audio File URL", "WOAF", "WM/AudioFileURL", 0xA975726C, 0xA975726C},
    {"WAS", "Audio Source URL", "WOAS", "WM/AudioSourceURL", 0, 0},
    {"WAR", "Arist URL", "WOAR", "WM/AuthorURL", 0, 0},
    {"COM", nullptr, nullptr, "WM/Comments", 0xA9646573, 0xA9646573},
    {"TCM", "Composer", "TCOM", "WM/Composer", 0xA9636F6D, 0xA9636F6D},
    {"TP3", "Conductor", "TPE3", "WM/Conductor", 0, 0},
    {"TT1", "Content Group", "TIT1", "WM/ContentGroupDescription", 0, 0},
    {"TCO", "Genre", "TCON", "WM/Genre", 0xA967656E, 0xA967656E},
    {"TCO", nullptr, nullptr, "WM/GenreID", 0x67656E72, 0x67656E72},
    {"TLA", "Language", "TLAN", "WM/Language", 0, 0},
    {"TOT", "Original Album", "TOAL", "WM/OriginalAlbumTitle", 0xA9737263, 0xA9737263},
    {"TOA", "Original Artist", "TOPE", "WM/OriginalArtist", 0xA96F7065, 0xA96F7065},
    {"TOF", "Original File", "TOFN", "WM/OriginalFilename", 0, 0},
    {"TOL", "Original Lyricist", "TOLY", "WM/OriginalLyricist", 0, 0},
    {"TOR", "Original Release Year", "TORY", "WM/OriginalReleaseYear", 0, 0},
    {"TPA", "Part of Set", "TPOS", "WM/PartOfSet", 0, 0x6469736B},
    {"TPB", "Publisher", "TPUB", "WM/Publisher", 0, 0},
    {"TRN", "Radio Station", "TRSN", "WM/RadioStationName", 0, 0},
    {"TRO", "Radio Station Owner", "TRSO", "WM/RadioStationOwner", 0, 0},
    {"TT3", "Sub Title", "TIT3", "WM/SubTitle", 0, 0},
    {"TRK", "Track Number", "TRCK", "WM/TrackNumber", 0xA974726B, 0x74726B6E},
    {"TXT", "Writer", "TEXT", "WM/Writer", 0xA9777274, 0xA9777274},
    {"TYE", "Year", "TYER", "WM/Year", 0xA9646179, 0xA9646179},
};

// The ID3v1 genres with their extensions, ids "0" to "125".
const char* const kGenreNames[] = {
    "Blues",
    "Classic Rock",
    "Country",
    "Dance",
    "Disco",
    "Funk",
    "Grunge",
    "Hip-Hop",
    "Jazz",
    "Metal",
    "New Age",
    "Oldies",
    "Other",
    "Pop",
    "R&B",
    "Rap",
    "Reggae",
    "Rock",
    "Techno",
    "Industrial",
    "Alternative",
    "Ska",
    "Death Metal",
    "Pranks",
    "Soundtrack",
    "Euro-Techno",
    "Ambient",
    "Trip-Hop",
    "Vocal",
    "Jazz+Funk",
    "Fusion",
    "Trance",
    "Classical",
    "Instrumental",
    "Acid",
    "House",
    "Game",
    "Sound Clip",
    "Gospel",
    "Noise",
    "AlternRock",
    "Bass",
    "Soul",
    "Punk",
    "Space",
    "Meditative",
    "Instrumental Pop",
    "Instrumental Rock",
    "Ethnic",
    "Gothic",
    "Darkwave",
    "Techno-Industrial",
    "Electronic",
    "Pop-Folk",
    "Eurodance",
    "Dream",
    "Southern Rock",
    "Comedy",
    "Cult",
    "Gangsta",
    "Top 40",
    "Christian Rap",
    "Pop/Funk",
    "Jungle",
    "Native American",
    "Cabaret",
    "New Wave",
    "Psychadelic",
    "Rave",
    "Showtunes",
    "Trailer",
    "Lo-Fi",
    "Tribal",
    "Acid Punk",
    "Acid Jazz",
    "Polka",
    "Retro",
    "Musical",
    "Rock & Roll",
    "Hard Rock",
    "Folk",
    "Folk-Rock",
    "National Folk",
    "Swing",
    "Fast Fusion",
    "Bebob",
    "Latin",
    "Revival",
    "Celtic",
    "Bluegrass",
    "Avantgarde",
    "Gothic Rock",
    "Progressive Rock",
    "Psychedelic Rock",
    "Symphonic Rock",
    "Slow Rock",
    "Big Band",
    "Chorus",
    "Easy Listening",
    "Acoustic",
    "Humour",
    "Speech",
    "Chanson",
    "Opera",
    "Chamber Music",
    "Sonata",
    "Symphony",
    "Booty Bass",
    "Primus",
    "Porn Groove",
    "Satire",
    "Slow Jam",
    "Club",
    "Tango",
    "Samba",
    "Folklore",
    "Ballad",
    "Power Ballad",
    "Rhythmic Soul",
    "Freestyle",
    "Duet",
    "Punk Rock",
    "Drum Solo",
    "Acapella",
    "Euro-House",
    "Dance Hall",
};
static_assert(sizeof(kGenreNames) / sizeof(kGenreNames[0]) == 126);

}  // namespace

CTagMaps* CTagMaps::sMaps = nullptr;

CTagMaps::CTagMaps() {
  for (const TagRow& row : kTagRows)
    AddTag(row.key, row.friendlyName, row.id3, row.wm, static_cast<LONG>(row.qt), static_cast<LONG>(row.mp4), nullptr);
  char id[16];
  int n = 0;
  for (const char* name : kGenreNames) {
    std::snprintf(id, sizeof id, "%d", n++);
    AddGenre(id, name);
  }
  AddGenre("RX", "Remix");
  AddGenre("CR", "Cover");
  if (!sMaps) sMaps = this;
}

CTagMaps::~CTagMaps() {
  if (sMaps == this) sMaps = nullptr;
}

CTagMaps& CTagMaps::Registered() {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  static CTagMaps own;
  if (!sMaps) sMaps = &own;
  return *sMaps;
}

char* CTagMaps::GetTagFromId3(const char* name) { return OrEmpty(mId3.GetValue(name)); }
char* CTagMaps::GetTagFromWm(const char* name) { return OrEmpty(mWm.GetValue(name)); }
char* CTagMaps::GetTagFromRm(const char* name) { return OrEmpty(mRm.GetValue(name)); }
char* CTagMaps::GetTagFromFriendly(const char* name) { return OrEmpty(mFriendly.GetValue(name)); }

char* CTagMaps::GetTagFromQt(LONG code) {
  CTextPair* pair = code ? mQt.Find(code) : nullptr;
  return OrEmpty(pair ? pair->GetValue() : nullptr);
}

char* CTagMaps::GetTagFromMp4(LONG code) {
  CTextPair* pair = code ? mMp4.Find(code) : nullptr;
  return OrEmpty(pair ? pair->GetValue() : nullptr);
}

char* CTagMaps::GetId3Text(const char* key) { return OrEmpty(mId3.GetName(key)); }
char* CTagMaps::GetWmText(const char* key) { return OrEmpty(mWm.GetName(key)); }
char* CTagMaps::GetRmText(const char* key) { return OrEmpty(mRm.GetName(key)); }
char* CTagMaps::GetFriendlyText(const char* key) { return OrEmpty(mFriendly.GetName(key)); }
LONG CTagMaps::GetQtTag(const char* key) { return mQt.GetFourcc(key); }
LONG CTagMaps::GetMp4Tag(const char* key) { return mMp4.GetFourcc(key); }

int CTagMaps::GetFriendlyCount() { return mFriendly.GetLookupCount(); }

char* CTagMaps::GetFriendly(int index) {
  CTextPair* pair = mFriendly.GetLookup(index);
  return OrEmpty(pair ? pair->GetName() : nullptr);
}

int CTagMaps::GetQtTagCount() { return mQt.GetLookupCount(); }
CTextPair* CTagMaps::GetQtTag(int index) { return mQt.GetLookup(index); }
int CTagMaps::GetMp4TagCount() { return mMp4.GetLookupCount(); }
CTextPair* CTagMaps::GetMp4Tag(int index) { return mMp4.GetLookup(index); }
int CTagMaps::GetGenreCount() { return mGenres.GetLookupCount(); }

char* CTagMaps::GetGenre(int index) {
  CTextPair* pair = mGenres.GetLookup(index);
  return OrEmpty(pair ? pair->GetValue() : nullptr);
}

char* CTagMaps::GetGenre(const char* id) { return OrEmpty(mGenres.GetValue(id)); }
char* CTagMaps::GetGenreId(const char* name) { return OrEmpty(mGenres.GetName(name)); }

void CTagMaps::AddTag(const char* key, const char* friendlyName, const char* id3, const char* wm, LONG qt, LONG mp4,
                      const char* rm) {
  if (!key) return;
  if (friendlyName) mFriendly.AddLookup(friendlyName, key);
  if (id3) mId3.AddLookup(id3, key);
  if (wm) mWm.AddLookup(wm, key);
  if (qt) mQt.AddLookup(qt, key);
  if (mp4) mMp4.AddLookup(mp4, key);
  if (rm) mRm.AddLookup(rm, key);
}

void CTagMaps::AddGenre(const char* id, const char* name) {
  if (id && name) mGenres.AddLookup(id, name);
}
