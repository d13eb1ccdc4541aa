/*
 * Checks the library reader at two levels: location decoding and malformed input are tested by
 * direct calls, while discovery, kinds and rereading go through an application object made with
 * CoCreateInstance. For those the fixture writes a property list into a temporary home, and the
 * file has to be there before the object is created. From the application the tests walk to the
 * source, its playlists and their tracks, releasing each interface by hand. The library path
 * setting and the environment variable are shared by the whole process, so every test starts with
 * both cleared.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/com/com.h"
#include "platform/itunes/Library.h"
#include "platform/itunes/itunes.h"
#include "platform/itunes/testing/LibraryXml.h"
#include "platform/win32/testing/TempHome.h"

namespace {

using itunes::testing::LibraryXml;

// Takes ownership of the BSTR: the caller's pointer is dangling afterwards and may only be
// overwritten. Null gives an empty string, and SysFreeString accepts null too.
std::string Text(BSTR b) {
  std::string s = b ? com::Narrow(b) : std::string();
  SysFreeString(b);
  return s;
}

// A library file in a temporary home with a few real files for its tracks.
class LibraryTest : public ::testing::Test {
 protected:
  // The setting outranks the environment, which outranks the usual places, so both must be cleared
  // before a library in the temporary home can be found.
  void SetUp() override {
    itunes::SetLibraryPath("");
    ::unsetenv("LYRA_MUSIC_LIBRARY");
    // Kept outside home/Music, so the track files stay apart from the places searched for a
    // library.
    mFiles = mHome.Path("files");
    std::filesystem::create_directories(mFiles);
  }
  // The setting would otherwise outlive the fixture and still point into this test's home.
  void TearDown() override { itunes::SetLibraryPath(""); }

  // One byte is enough: whether a track is a file track depends on the path naming a regular file,
  // not on audio content. The unnamed stream closes at the end of its statement, so the file is
  // complete when the path is returned.
  std::string MakeFile(const std::string& name) {
    std::string path = mFiles + "/" + name;
    std::ofstream(path) << "x";
    return path;
  }
  // The default location is the first of the usual places. Parent folders are made here because
  // opening an ofstream does not create them.
  std::string WriteLibrary(const LibraryXml& xml,
                           const std::string& relative = "home/Music/iTunes/iTunes Music Library.xml") {
    std::string path = mHome.Path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(xml.Write(path));
    return path;
  }
  // The caller owns the returned reference. A failure yields null, and since ASSERT macros cannot
  // be used in a function returning a value, callers check the pointer themselves.
  IiTunes* Start() {
    IiTunes* app = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_iTunesApp, nullptr, CLSCTX_ALL, IID_IiTunes, reinterpret_cast<void**>(&app)),
              S_OK);
    return app;
  }

  win32::testing::TempHome mHome;
  std::string mFiles;
};

// Decoding happens once: "100%25.mp3" becomes "100%.mp3", and '+' is not a space. "%2.", "%zz" and
// a final '%' lack two hex digits, so the whole location is refused. An encoded '/' would turn
// part of a name into a separator and is refused like NUL, while a backslash, newline or tab
// passes through.
TEST_F(LibraryTest, LocationsDecodeStrictly) {
  struct Case {
    const char* url;
    const char* path;
  } cases[] = {
      {"file://localhost/home/u/Music/a%20b.mp3", "/home/u/Music/a b.mp3"},
      {"file:///home/u/Caf%C3%A9.m4a", "/home/u/Caf\xC3\xA9.m4a"},
      {"file://localhost/x/100%25.mp3", "/x/100%.mp3"},
      {"file://localhost/x/a+b.mp3", "/x/a+b.mp3"},
      {"file://otherhost/x/a.mp3", ""},
      {"http://localhost/x/a.mp3", ""},
      {"file://localhost/x/a%2.mp3", ""},
      {"file://localhost/x/a%zz.mp3", ""},
      {"file://localhost/x/a%00.mp3", ""},
      {"file://localhost/x/a%2Fb.mp3", ""},
      {"file://localhost/x/a%5Cb.mp3", "/x/a\\b.mp3"},
      {"file://localhost/x/a%0Ab%09c.mp3", "/x/a\nb\tc.mp3"},
      {"file://localhost/x/a%", ""},
      {"file://localhost", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(itunes::LocationToPath(c.url), c.path) << c.url;
}

// Adds sources from the lowest rank to the highest, so each step must override the one before:
// second usual place, first usual place, environment variable, setting.
TEST_F(LibraryTest, FoundAtTheUsualPlacesOrWhereTheSettingSays) {
  EXPECT_EQ(itunes::LibraryPath(), "");
  IiTunes* none = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_iTunesApp, nullptr, CLSCTX_ALL, IID_IiTunes, reinterpret_cast<void**>(&none)),
            CO_E_SERVER_EXEC_FAILURE);
  EXPECT_EQ(none, nullptr);

  // No tracks or playlists are needed, as only the file's presence matters here.
  LibraryXml xml;
  std::string second = WriteLibrary(xml, "home/Music/iTunes/iTunes Library.xml");
  EXPECT_EQ(itunes::LibraryPath(), second);
  std::string first = WriteLibrary(xml);
  EXPECT_EQ(itunes::LibraryPath(), first);
  ::setenv("LYRA_MUSIC_LIBRARY", "/elsewhere/lib.xml", 1);
  // The variable's path is returned although nothing was created there; only the usual places are
  // tested for existence.
  EXPECT_EQ(itunes::LibraryPath(), "/elsewhere/lib.xml");
  // Set while the variable still holds another path, which proves that the setting wins over it.
  itunes::SetLibraryPath(second);
  EXPECT_EQ(itunes::LibraryPath(), second);
  ::unsetenv("LYRA_MUSIC_LIBRARY");
}

TEST_F(LibraryTest, PlaylistsTracksAndKindsAsTheObjectsServeThem) {
  LibraryXml xml;
  // 215400 ms must come back as 215 whole seconds, and the '&' has to survive escaping and
  // parsing.
  int song = xml.AddFileTrack("Song & Dance", MakeFile("song one.mp3"), 215400, "First Album", "Band");
  // A negative time leaves the entry out, so get_Duration must fail rather than report zero.
  int noTime = xml.AddFileTrack("No Time", MakeFile("notime.m4a"), -1);
  // This path is never created, so the track is of type "File" but must not count as a file track.
  int missing = xml.AddFileTrack("Gone", mFiles + "/gone.mp3", 1000);
  int stream = xml.AddTrack("Radio",
                            "\t\t\t<key>Track Type</key><string>URL</string>\n"
                            "\t\t\t<key>Location</key><string>http://127.0.0.1:9/s</string>\n");
  ::mkfifo((mFiles + "/pipe.mp3").c_str(), 0600);
  // The FIFO exists but is not a regular file. Opening one for reading can block until a writer
  // appears, so its kind has to come from the file's type.
  int fifo = xml.AddFileTrack("Pipe", mFiles + "/pipe.mp3", 1000);
  xml.AddPlaylist("Library", {song, noTime, missing, stream, fifo}, "\t\t\t<key>Master</key><true/>\n");
  xml.AddPlaylist("Music", {song}, "\t\t\t<key>Distinguished Kind</key><integer>4</integer>\n");
  // Generated ids start at 1001 and 99999 belongs to no track, so six ids are listed and five
  // tracks are expected.
  xml.AddPlaylist("Road", {song, noTime, missing, stream, fifo, 99999});
  xml.AddPlaylist("Smart", {noTime}, "\t\t\t<key>Smart Info</key><data>AAAA</data>\n");
  xml.AddPlaylist("Folder", {song}, "\t\t\t<key>Folder</key><true/>\n");
  xml.AddPlaylist("Hidden", {song}, "\t\t\t<key>Visible</key><false/>\n");
  WriteLibrary(xml);

  IiTunes* app = Start();
  ASSERT_NE(app, nullptr);
  IITSource* source = nullptr;
  ASSERT_EQ(app->get_LibrarySource(&source), S_OK);
  IITPlaylistCollection* playlists = nullptr;
  ASSERT_EQ(source->get_Playlists(&playlists), S_OK);
  long count = 0;
  ASSERT_EQ(playlists->get_Count(&count), S_OK);
  // The file has its own master playlist, so none is added to the six written.
  ASSERT_EQ(count, 6);

  const std::pair<const char*, ITPlaylistKind> expected[] = {
      {"Library", ITPlaylistKindLibrary}, {"Music", ITPlaylistKindUnknown},  {"Road", ITPlaylistKindUser},
      {"Smart", ITPlaylistKindUser},      {"Folder", ITPlaylistKindUnknown}, {"Hidden", ITPlaylistKindUnknown}};
  // Collections count from 1 and the expected array from 0, hence i - 1.
  for (long i = 1; i <= count; ++i) {
    IITPlaylist* p = nullptr;
    ASSERT_EQ(playlists->get_Item(i, &p), S_OK);
    BSTR name = nullptr;
    ITPlaylistKind kind{};
    p->get_Name(&name);
    p->get_Kind(&kind);
    EXPECT_EQ(Text(name), expected[i - 1].first);
    EXPECT_EQ(kind, expected[i - 1].second) << i;
    // The user-playlist interface must be available exactly when the kind is User, so a caller may
    // rely on either test.
    IITUserPlaylist* user = nullptr;
    EXPECT_EQ(p->QueryInterface(IID_IITUserPlaylist, reinterpret_cast<void**>(&user)) == S_OK,
              kind == ITPlaylistKindUser);
    if (user) user->Release();
    p->Release();
  }
  // Starts as a non-null dummy to show that a failing get_Item clears the result; it is never
  // dereferenced.
  IITPlaylist* outside = reinterpret_cast<IITPlaylist*>(1);
  EXPECT_EQ(playlists->get_Item(0, &outside), E_INVALIDARG);
  EXPECT_EQ(outside, nullptr);
  EXPECT_EQ(playlists->get_Item(7, &outside), E_INVALIDARG);

  IITPlaylist* road = nullptr;
  BSTR roadName = com::AllocString("Road");
  ASSERT_EQ(playlists->get_ItemByName(roadName, &road), S_OK);
  SysFreeString(roadName);
  BSTR unknown = com::AllocString("No such list");
  IITPlaylist* none = nullptr;
  // S_FALSE is a success code, so SUCCEEDED() would accept it; callers have to look at the pointer
  // or compare with S_OK.
  EXPECT_EQ(playlists->get_ItemByName(unknown, &none), S_FALSE);
  EXPECT_EQ(none, nullptr);
  SysFreeString(unknown);

  IITTrackCollection* tracks = nullptr;
  ASSERT_EQ(road->get_Tracks(&tracks), S_OK);
  ASSERT_EQ(tracks->get_Count(&count), S_OK);
  EXPECT_EQ(count, 5);  // the id no track has is left out

  // In the order of the ids given to "Road", which the track collection must keep.
  struct Want {
    ITTrackKind kind;
    std::string location;
    long seconds;  // -1: no duration
  } want[] = {{ITTrackKindFile, mFiles + "/song one.mp3", 215},
              {ITTrackKindFile, mFiles + "/notime.m4a", -1},
              {ITTrackKindUnknown, "", 1},
              {ITTrackKindURL, "", -1},
              {ITTrackKindUnknown, "", 1}};
  for (long i = 1; i <= count; ++i) {
    IITTrack* t = nullptr;
    ASSERT_EQ(tracks->get_Item(i, &t), S_OK);
    ITTrackKind kind{};
    t->get_Kind(&kind);
    EXPECT_EQ(kind, want[i - 1].kind) << i;
    long seconds = -1;
    HRESULT hr = t->get_Duration(&seconds);
    // A failed call is mapped to -1 whatever it left in seconds, matching the table's mark for no
    // duration.
    EXPECT_EQ(SUCCEEDED(hr) ? seconds : -1, want[i - 1].seconds) << i;
    // Only file tracks offer this interface, so the location is read for them alone.
    IITFileOrCDTrack* file = nullptr;
    EXPECT_EQ(t->QueryInterface(IID_IITFileOrCDTrack, reinterpret_cast<void**>(&file)) == S_OK,
              want[i - 1].kind == ITTrackKindFile);
    if (file) {
      BSTR location = nullptr;
      EXPECT_EQ(file->get_Location(&location), S_OK);
      EXPECT_EQ(Text(location), want[i - 1].location);
      file->Release();
    }
    t->Release();
  }
  IITTrack* first = nullptr;
  ASSERT_EQ(tracks->get_Item(1, &first), S_OK);
  // Reused for three getters: Text frees each string, and the next getter overwrites the pointer.
  BSTR text = nullptr;
  first->get_Name(&text);
  EXPECT_EQ(Text(text), "Song & Dance");
  first->get_Album(&text);
  EXPECT_EQ(Text(text), "First Album");
  first->get_Artist(&text);
  EXPECT_EQ(Text(text), "Band");
  EXPECT_EQ(first->Delete(), E_NOTIMPL);
  first->Release();

  // The library playlist holds every track; nothing can be added to it.
  IITLibraryPlaylist* library = nullptr;
  ASSERT_EQ(app->get_LibraryPlaylist(&library), S_OK);
  IITTrackCollection* all = nullptr;
  ASSERT_EQ(library->get_Tracks(&all), S_OK);
  all->get_Count(&count);
  EXPECT_EQ(count, 5);
  // Names a file that exists, so the refusal cannot be blamed on a missing one. The same string
  // then serves as a playlist name.
  BSTR path = com::AllocString(mFiles + "/song one.mp3");
  IITOperationStatus* status = nullptr;
  EXPECT_EQ(library->AddFile(path, &status), E_NOTIMPL);
  EXPECT_EQ(status, nullptr);
  IITPlaylist* created = nullptr;
  EXPECT_EQ(app->CreatePlaylist(path, &created), E_NOTIMPL);
  SysFreeString(path);

  all->Release();
  library->Release();
  tracks->Release();
  road->Release();
  playlists->Release();
  source->Release();
  app->Release();
}

// The second application sees the rewritten file while the first, still alive, keeps serving the
// library it was created with.
TEST_F(LibraryTest, AChangedFileIsReadAgainAndOldObjectsKeepWhatTheyHad) {
  LibraryXml one;
  one.AddPlaylist("A", {});
  std::string path = WriteLibrary(one);
  IiTunes* first = Start();
  ASSERT_NE(first, nullptr);

  // One playlist more makes the file longer, so the change shows in its size even if both writes
  // get the same time stamp.
  LibraryXml two;
  two.AddPlaylist("A", {});
  two.AddPlaylist("B, a longer name", {});
  ASSERT_TRUE(two.Write(path));
  IiTunes* second = Start();
  ASSERT_NE(second, nullptr);

  auto count = [](IiTunes* app) {
    IITSource* s = nullptr;
    IITPlaylistCollection* c = nullptr;
    long n = -1;
    app->get_LibrarySource(&s);
    s->get_Playlists(&c);
    c->get_Count(&n);
    c->Release();
    s->Release();
    return n;
  };
  EXPECT_EQ(count(first), 2);  // the library playlist made for a file without one, and A
  // A and B, plus the library playlist added because neither is a master.
  EXPECT_EQ(count(second), 3);
  first->Release();
  second->Release();
}

TEST_F(LibraryTest, MalformedAndHostileFilesAreRefused) {
  // In turn: empty text, no XML, an array as root, a document cut off midway, a value where a key
  // belongs, and an external entity.
  const char* texts[] = {
      "",
      "not xml at all",
      "<plist><array/></plist>",
      "<plist version=\"1.0\"><dict><key>Tracks</key><dict><key>1</key><dict><key>Name</key>",
      "<plist><dict><key>Tracks</key><dict><key>1</key><dict><string>no key</string></dict></dict></dict></plist>",
      // An entity the document declares is never expanded.
      "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
      "<plist><dict><key>Tracks</key><dict><key>1</key><dict><key>Name</key><string>&e;</string></dict></dict>"
      "</dict></plist>",
  };
  for (const char* text : texts) {
    std::string error;
    EXPECT_EQ(itunes::ParseLibraryText(text, &error), nullptr) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // Repeated internal entities (the "laughs" form) do not blow up either.
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">";
  // Each entity refers ten times to the one before. With a at 10 characters, b would be 100 and j
  // 10^10 if expanded.
  for (char c = 'b'; c <= 'j'; ++c) {
    std::string refs;
    for (int i = 0; i < 10; ++i) refs += std::string("&") + static_cast<char>(c - 1) + ";";
    laughs += std::string("<!ENTITY ") + c + " \"" + refs + "\">";
  }
  laughs +=
      "]><plist><dict><key>Tracks</key><dict><key>1</key><dict><key>Name</key><string>&j;</string>"
      "</dict></dict></dict></plist>";
  std::shared_ptr<const itunes::Library> parsed = itunes::ParseLibraryText(laughs);
  // Refusing the text and keeping a short name are both accepted; only an expanded name fails.
  if (parsed) {
    ASSERT_EQ(parsed->tracks.size(), 1u);
    EXPECT_LT(parsed->tracks[0].name.size(), 1000u);
  }

  std::string error;
  EXPECT_EQ(itunes::ParseLibrary(mHome.Path("nothing.xml"), &error), nullptr);
  EXPECT_NE(error.find("does not exist"), std::string::npos);
  EXPECT_EQ(itunes::ParseLibrary(mHome.Root(), &error), nullptr);  // a folder
}

}  // namespace
