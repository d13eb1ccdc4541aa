// Every persistent class of the engine's catalogues: type id and ancestry,
// registry, keys in order, copies and clones, setters and their change
// codes, and round trips through the binary store and the XML storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "catalog_test_support.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FilterTracker.h"
#include "platform/dshow/guids.h"

namespace {

// Differs from GUID_NULL, the id of a fresh entry, so SetId with it counts as a change and a lost
// id shows up in the saved bytes. MakeGuid runs while compiling, since the result initialises a
// constexpr.
constexpr GUID kSomeFilter = dshow::MakeGuid("0123ABCD-4567-89EF-0011-223344556677");

// One row of the table that drives the CatalogClasses tests. A test calls make for a fresh object,
// which it then owns and deletes through CPersistObject, and passes that object to fill when it
// needs saved values to compare. fill casts without a check, so make and fill of one row must
// agree on the class.
struct ClassCase {
  // Becomes the last part of the test name, so it must be unique in the table and hold nothing but
  // letters, digits and underscores.
  const char* name;
  std::function<CPersistObject*()> make;
  // A reference is enough here, because type_info objects live until the program ends.
  const std::type_info& type;
  LONG typeId;
  // Ids of the ancestors to which IsInstanceOf must also answer true. The object's own id stays
  // out of this list, as typeId covers it.
  std::vector<LONG> alsoAnswers;
  // The keys expected from OwnKeys, in the order in which they are saved. Keys of a base class
  // come before those of the derived class.
  std::vector<std::string> keys;
  // Gives every saved field a value other than its default.
  std::function<void(CPersistObject*)> fill;
};

// Takes the base class pointer, so the codec and capture device rows can use it for the part they
// inherit. A fresh entry has an empty name, a null id and a false virtual flag, and each value
// here differs from that.
void FillDevice(CDxDeviceInfo* d) {
  d->SetDisplayName("Camera");
  d->SetDeviceName("@device:pnp:\\\\?\\usb#1");
  d->SetId(kSomeFilter);
  d->SetVirtual(true);
}

// Also runs on video and audio codecs, so its values must differ from the defaults of those
// classes too, not just from those of CCodecInfo.
void FillCodec(CCodecInfo* c) {
  FillDevice(c);
  c->SetFormat(FourCC("mp4v"));
  c->SetSkipped(true);
  // Load is true on a fresh codec, so false is the value that proves it was saved.
  c->SetLoad(false);
  c->SetTested(true);
  // 6 differs from the three defaults: 0 for CCodecInfo, 1 for CVideoCodecInfo and 2 for
  // CAudioCodecInfo. 0 would not do for audio, because an audio codec loads a stored 0 as 2 and
  // its round trip would no longer match.
  c->SetEncoderControl(6);
  // One record is true and one is false. The false one is kept as a record as well, so the formats
  // list has two items to carry through the round trips.
  c->SetSupported(kSplitterAvi, true);
  c->SetSupported(kSplitterMpeg4, false);
}

// Adds two paths that part at the sample rate, the higher rate first. The list is kept in
// ascending order, so 22050 is saved ahead of 44100 although it was added later.
void FillAudioCodec(CAudioCodecInfo* c) {
  FillCodec(c);
  c->AddSetting(44100, 2, 16, 128000, 4);
  c->AddSetting(22050, 1, 8, 64000, 2);
}

// Expected keys of CDxDeviceInfo, and the start of the list for the classes derived from it. It
// has to stand above kCodecKeys, which is built from it: objects at namespace scope in one source
// file are initialised from top to bottom.
const std::vector<std::string> kDeviceKeys = {"obj ver", "device", "name", "filter id", "virtual"};

// Appends own to base and returns the result. Both are taken by value, so the shared lists passed
// in stay unchanged and can be extended again by other rows.
std::vector<std::string> Keys(std::vector<std::string> base, std::vector<std::string> own) {
  base.insert(base.end(), own.begin(), own.end());
  return base;
}

const std::vector<std::string> kCodecKeys =
    Keys(kDeviceKeys, {"format", "skipped", "load", "tested", "encoder", "formats"});

// Builds the table anew on each call. To cover another class, add a row whose fill moves its saved
// fields off their defaults. The list of keys has to follow the order of saving, since KeysInOrder
// compares whole vectors.
std::vector<ClassCase> Cases() {
  return {
      {"CDxDeviceInfo",
       [] { return new CDxDeviceInfo; },
       typeid(CDxDeviceInfo),
       FourCC("dxdi"),
       {},
       kDeviceKeys,
       [](CPersistObject* o) { FillDevice(static_cast<CDxDeviceInfo*>(o)); }},
      {"CFilterCheck",
       [] { return new CFilterCheck; },
       typeid(CFilterCheck),
       FourCC("fick"),
       {},
       {"obj ver", "id", "installed"},
       [](CPersistObject* o) {
         auto* c = static_cast<CFilterCheck*>(o);
         // The id and the flag are set separately, and both are saved under keys of their own.
         c->SetId(kSomeFilter);
         c->SetInstalled(true);
       }},
      {"CMuxInfo",
       [] { return new CMuxInfo; },
       typeid(CMuxInfo),
       FourCC("muxi"),
       {},
       {"obj ver", "format", "supported"},
       [](CPersistObject* o) {
         auto* m = static_cast<CMuxInfo*>(o);
         m->SetSplitterType(kSplitterMpeg4);
         m->SetSupported(true);
       }},
      {"CCodecInfo",
       [] { return new CCodecInfo; },
       typeid(CCodecInfo),
       FourCC("codc"),
       {FourCC("dxdi")},
       kCodecKeys,
       [](CPersistObject* o) { FillCodec(static_cast<CCodecInfo*>(o)); }},
      {"CVideoCodecInfo",
       [] { return new CVideoCodecInfo; },
       typeid(CVideoCodecInfo),
       FourCC("vcci"),
       {FourCC("codc"), FourCC("dxdi")},
       Keys(kCodecKeys, {"block", "about", "settings", "sizes"}),
       [](CPersistObject* o) {
         auto* v = static_cast<CVideoCodecInfo*>(o);
         // Fills the inherited part first. The setters below then cover the four keys that
         // CVideoCodecInfo adds: block, about, settings and sizes.
         FillCodec(v);
         v->SetBlockSize(16);
         v->SetHasAbout(true);
         v->SetHasSettings(true);
         // AddResolution returns the size entry, so its bitrate can be set in the same statement.
         // The larger size is added first although the list sorts by width, and the two entries
         // set different bitrate limits, so a mix-up of the entries or of the limits changes the
         // saved bytes.
         v->AddResolution(352, 288)->SetMaxBitrate(1150000);
         v->AddResolution(320, 240)->SetMinBitrate(64000);
       }},
      {"CVideoCodecSize",
       [] { return new CVideoCodecSize; },
       typeid(CVideoCodecSize),
       FourCC("vcsz"),
       {},
       {"obj ver", "width", "height", "min bitrate", "max bitrate"},
       [](CPersistObject* o) {
         auto* s = static_cast<CVideoCodecSize*>(o);
         // The four values differ from one another, so two swapped fields would show in the
         // comparison of keys with values after a load.
         s->SetWidth(720);
         s->SetHeight(576);
         s->SetMinBitrate(1000000);
         s->SetMaxBitrate(7000000);
       }},
      {"CAudioCodecInfo",
       [] { return new CAudioCodecInfo; },
       typeid(CAudioCodecInfo),
       FourCC("acif"),
       {FourCC("codc"), FourCC("dxdi")},
       Keys(kCodecKeys, {"sample rates"}),
       [](CPersistObject* o) { FillAudioCodec(static_cast<CAudioCodecInfo*>(o)); }},
      {"CAudioCodecSampleRate",
       [] { return new CAudioCodecSampleRate; },
       typeid(CAudioCodecSampleRate),
       FourCC("acsa"),
       {},
       {"obj ver", "sample rate", "channels"},
       [](CPersistObject* o) {
         auto* r = static_cast<CAudioCodecSampleRate*>(o);
         r->SetSampleRate(32000);
         // AddSetting takes one leading argument fewer at each level down the tree. A codec takes
         // rate, channels, bits, bitrate and alignment; a sample rate starts at channels, a
         // channel at bits, and a sample size takes just bitrate and alignment.
         r->AddSetting(2, 16, 128000, 4);
       }},
      {"CAudioCodecChannel",
       [] { return new CAudioCodecChannel; },
       typeid(CAudioCodecChannel),
       FourCC("acch"),
       {},
       {"obj ver", "channel", "bits per sample"},
       [](CPersistObject* o) {
         auto* c = static_cast<CAudioCodecChannel*>(o);
         // A fresh channel entry holds 16, so 2 is a real change.
         c->SetChannel(2);
         c->AddSetting(24, 256000, 6);
       }},
      {"CAudioCodecBitsPerSample",
       [] { return new CAudioCodecBitsPerSample; },
       typeid(CAudioCodecBitsPerSample),
       FourCC("acbs"),
       {},
       {"obj ver", "bits per sample", "bitrates"},
       [](CPersistObject* o) {
         auto* b = static_cast<CAudioCodecBitsPerSample*>(o);
         b->SetBitsPerSample(8);
         // 64000 goes in before 32000, but bitrates are kept in ascending order, so 32000 is the
         // first item saved. The alignments 1 and 2 tie each item to its own bitrate.
         b->AddSetting(64000, 1);
         b->AddSetting(32000, 2);
       }},
      {"CAudioCodecBitrate",
       [] { return new CAudioCodecBitrate; },
       typeid(CAudioCodecBitrate),
       FourCC("abra"),
       {},
       {"obj ver", "bitrate", "block align"},
       [](CPersistObject* o) {
         auto* b = static_cast<CAudioCodecBitrate*>(o);
         b->SetBitrate(192000);
         b->SetBlockAlign(4);
       }},
      {"CCaptureDevice2",
       [] { return new CCaptureDevice2; },
       typeid(CCaptureDevice2),
       FourCC("cap2"),
       {FourCC("dxdi")},
       kDeviceKeys,
       [](CPersistObject* o) { FillDevice(static_cast<CDxDeviceInfo*>(o)); }},
      {"CVideoCaptureDevice2",
       [] { return new CVideoCaptureDevice2; },
       typeid(CVideoCaptureDevice2),
       FourCC("vcpd"),
       {FourCC("cap2"), FourCC("dxdi")},
       Keys(kDeviceKeys, {"stream", "dv", "more", "sizes"}),
       [](CPersistObject* o) {
         auto* d = static_cast<CVideoCaptureDevice2*>(o);
         // The device part comes first, then the three flags and the sizes, which are what the
         // stream, dv, more and sizes keys stand for in this row.
         FillDevice(d);
         d->SetHasStream(true);
         d->SetIsDv(true);
         d->SetHasMore(true);
         // The three settings make two sizes: 640 by 480 with the rates 15 and 29.97, and 320 by
         // 240 with the rate 30. This gives the nested lists more than one item at two levels.
         d->AddSetting(640, 480, 29.97, kColorYuy2);
         d->AddSetting(640, 480, 15, kColorRgb24);
         d->AddSetting(320, 240, 30, kColorI420);
       }},
      {"CVideoCaptureSize2",
       [] { return new CVideoCaptureSize2; },
       typeid(CVideoCaptureSize2),
       FourCC("vcs2"),
       {},
       {"obj ver", "width", "height", "frame rates"},
       [](CPersistObject* o) {
         auto* s = static_cast<CVideoCaptureSize2*>(o);
         s->SetWidth(1280);
         s->SetHeight(720);
         // Builds the frame rate entry and puts the colour in it, so the frame rates list is not
         // empty when it is saved.
         s->AddSetting(25, kColorUyvy);
       }},
      {"CVideoCaptureFrameRate2",
       [] { return new CVideoCaptureFrameRate2; },
       typeid(CVideoCaptureFrameRate2),
       FourCC("vcf2"),
       {},
       {"obj ver", "frame rate", "colors"},
       [](CPersistObject* o) {
         auto* r = static_cast<CVideoCaptureFrameRate2*>(o);
         // 29.97 has no exact binary form. The text in the XML storage therefore needs enough
         // digits to give back the same double, or the comparison of saved bytes fails.
         r->SetFrameRate(29.97);
         r->Add(kColorYuy2);
         r->Add(kColorRgb32);
       }},
      {"CAudioCaptureDevice2",
       [] { return new CAudioCaptureDevice2; },
       typeid(CAudioCaptureDevice2),
       FourCC("aca2"),
       {FourCC("cap2"), FourCC("dxdi")},
       Keys(kDeviceKeys, {"ports"}),
       [](CPersistObject* o) {
         auto* d = static_cast<CAudioCaptureDevice2*>(o);
         FillDevice(d);
         // Connectors are sorted by name, so Line In is saved ahead of Microphone in spite of the
         // order here.
         d->Add("Microphone");
         d->Add("Line In");
       }},
      {"CAudioCaptureConnector2",
       [] { return new CAudioCaptureConnector2; },
       typeid(CAudioCaptureConnector2),
       FourCC("acc2"),
       {FourCC("name")},
       {"obj ver", "name"},
       [](CPersistObject* o) { static_cast<CAudioCaptureConnector2*>(o)->SetName("CD Audio"); }},
      {"CCodecsInfo",
       [] { return new CCodecsInfo; },
       typeid(CCodecsInfo),
       FourCC("cdcs"),
       {},
       {"obj ver", "codecs"},
       [](CPersistObject* o) {
         // The entry is a CVideoCodecInfo in a list of general codecs. A load must recreate that
         // derived class from its stored type, since a plain CCodecInfo would not save the block,
         // about, settings and sizes keys again.
         auto* c = new CVideoCodecInfo;
         FillCodec(c);
         // Nothing here deletes the entry after this call, so the catalogue has to own it from now
         // on.
         static_cast<CCodecsInfo*>(o)->AddCodecInfo(c);
       }},
      {"CVideoCodecsInfo",
       [] { return new CVideoCodecsInfo(false); },
       typeid(CVideoCodecsInfo),
       FourCC("vxsi"),
       {FourCC("cdcs")},
       {"obj ver", "codecs"},
       [](CPersistObject* o) {
         auto* c = static_cast<CVideoCodecsInfo*>(o);
         // Add returns the new entry while it is already in the catalogue. FillCodec then works on
         // it in place and replaces its names with the ones from FillDevice.
         FillCodec(c->Add("XviD MPEG-4 Codec", "@device:cm:xvid"));
         // This entry keeps its other fields at their defaults, so the list holds one full codec
         // and one nearly empty one with a single size.
         c->Add("DivX Pro 5.1.1 Codec", "@device:cm:divx")->AddResolution(640, 480);
       }},
      {"CAudioCodecsInfo",
       [] { return new CAudioCodecsInfo(false); },
       typeid(CAudioCodecsInfo),
       FourCC("axsi"),
       {FourCC("cdcs")},
       {"obj ver", "codecs"},
       [](CPersistObject* o) {
         FillAudioCodec(static_cast<CAudioCodecsInfo*>(o)->Add("MPEG Layer-3", "@device:cm:mp3"));
       }},
      {"CDevicesInfo",
       [] { return new CDevicesInfo; },
       typeid(CDevicesInfo),
       FourCC("cdif"),
       {},
       {"obj ver", "devices"},
       [](CPersistObject* o) {
         // As with the codecs, a derived device goes into the general list, and its stream, dv,
         // more and sizes keys are lost if a load creates a plain CDxDeviceInfo instead.
         auto* d = new CVideoCaptureDevice2;
         FillDevice(d);
         static_cast<CDevicesInfo*>(o)->AddDeviceInfo(d);
       }},
      {"CVideoDevicesInfo",
       [] { return new CVideoDevicesInfo; },
       typeid(CVideoDevicesInfo),
       FourCC("vdsi"),
       {FourCC("cdif")},
       {"obj ver", "devices"},
       [](CPersistObject* o) {
         auto* d = static_cast<CVideoDevicesInfo*>(o);
         // The two entries share their first argument and differ in the second. One gets a size
         // and the other a flag, so they also differ in what they save.
         d->Add("Camera", "@device:one")->AddSetting(640, 480, 30, kColorYuy2);
         d->Add("Camera", "@device:two")->SetIsDv(true);
       }},
      {"CAudioDevicesInfo",
       [] { return new CAudioDevicesInfo; },
       typeid(CAudioDevicesInfo),
       FourCC("adsi"),
       {FourCC("cdif")},
       {"obj ver", "devices"},
       [](CPersistObject* o) { static_cast<CAudioDevicesInfo*>(o)->Add("Sound Card", "@device:snd")->Add("Line In"); }},
      {"CTvCodecOption",
       [] { return new CTvCodecOption; },
       typeid(CTvCodecOption),
       FourCC("tvop"),
       {},
       {"obj ver", "tv", "sizes", "sample rates"},
       [](CPersistObject* o) {
         auto* t = static_cast<CTvCodecOption*>(o);
         // A fresh option holds kTvNtsc, so PAL is the value that shows a change. Two video and
         // two audio settings follow, which fill both lists with more than one item.
         t->SetTvType(kTvPal);
         t->AddVideoSetting(720, 576, 1000000, 7000000);
         t->AddVideoSetting(352, 288, 256000, 2500000);
         t->AddAudioSetting(48000, 2, 16, 192000);
         t->AddAudioSetting(44100, 2, 16, 224000);
       }},
  };
}

// Has no state of its own. Each TEST_P below runs once per row of Cases and makes its own objects
// from that row, so the rows don't affect one another.
class CatalogClasses : public ::testing::TestWithParam<ClassCase> {};

// Checks the ids in both directions: the own id and the ancestors must be answered, the neighbours
// must not. Then the registry is asked for the same id and must produce the same class.
TEST_P(CatalogClasses, TypeIdAncestryAndRegistry) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> object(c.make());
  EXPECT_EQ(object->GetObjectType(), c.typeId);
  EXPECT_TRUE(object->IsInstanceOf(c.typeId));
  // Ids are four characters packed into a number, so the failure message prints them in
  // hexadecimal, where each pair of digits is one character.
  for (LONG id : c.alsoAnswers) EXPECT_TRUE(object->IsInstanceOf(id)) << std::hex << id;
  // Ids of the neighbouring classes that are not ancestors are not answered.
  for (LONG id : {FourCC("dxdi"), FourCC("codc"), FourCC("cap2"), FourCC("name"), FourCC("cdcs"), FourCC("cdif"),
                  FourCC("list")}) {
    // Skips the ids that this class answers rightly. For CVideoCodecInfo those are dxdi and codc,
    // which leaves cap2, name, cdcs, cdif and list to be refused.
    bool listed = id == c.typeId || std::find(c.alsoAnswers.begin(), c.alsoAnswers.end(), id) != c.alsoAnswers.end();
    if (!listed) {
      EXPECT_FALSE(object->IsInstanceOf(id)) << std::hex << id;
    }
  }
  // Creates the object from the id alone, as a list does when it loads a stored item. Some rows
  // pass an argument to the constructor in make, but just the class is compared here, not the
  // contents.
  std::unique_ptr<CPersistObject> made(CMetaClassController::CreateOne(c.typeId));
  ASSERT_NE(made, nullptr);
  // typeid of a dereferenced pointer gives the class of the object itself, not CPersistObject. It
  // throws on a null pointer, which is why the ASSERT stands before it.
  EXPECT_EQ(typeid(*made), c.type);
}

TEST_P(CatalogClasses, KeysInOrder) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> object(c.make());
  // Filling first gives the lists some items. The expected keys still name just the list, such as
  // sizes, and not the keys of the items inside it.
  c.fill(object.get());
  EXPECT_EQ(catalog_test::OwnKeys(*object), c.keys);
}

// Objects are compared through the bytes they save, so one test serves all the classes without
// knowing their fields. What a class does not save, such as the activated state, is not seen here
// and has tests of its own.
TEST_P(CatalogClasses, CloneAndRoundTripsKeepEveryField) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> object(c.make());
  // Taken before fill runs. These bytes serve twice: to show that fill changed something, and as
  // the expected state after the clone is reset.
  std::vector<unsigned char> defaults = catalog_test::Stream(*object);
  c.fill(object.get());
  std::vector<unsigned char> filled = catalog_test::Stream(*object);
  // Stops here if fill had no effect. Otherwise the later comparisons would hold even for a Load
  // that reads nothing, because a fresh target already has the default bytes.
  ASSERT_NE(filled, defaults);

  std::unique_ptr<CPersistObject> clone(object->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(typeid(*clone), c.type);
  EXPECT_EQ(catalog_test::Stream(*clone), filled);
  // The clone shares nothing: resetting it leaves the source as it was.
  std::unique_ptr<CPersistObject> fresh(c.make());
  // Saves a default object and loads it over the filled clone. Load must replace the old contents,
  // not add to them: a cloned video codec with two sizes has to end up with none to match the
  // default bytes.
  CPersistStorage empty;
  fresh->Save("object", empty);
  ULONG n = 0;
  // The pointer comes from the storage called empty and n receives the length. That storage stays
  // in scope until after the Load below.
  unsigned char* bytes = empty.GetData(n);
  CPersistStorage in;
  in.SetData(bytes, n);
  clone->Load("object", in);
  EXPECT_EQ(catalog_test::Stream(*clone), defaults);
  // The source still has its filled bytes, so no list item was shared with the clone that has just
  // been emptied.
  EXPECT_EQ(catalog_test::Stream(*object), filled);

  // The target starts from the defaults, so matching bytes can come from nothing but the stream.
  std::unique_ptr<CPersistObject> fromBinary(c.make());
  ASSERT_TRUE(BinaryRoundTrip(*object, *fromBinary));
  EXPECT_EQ(catalog_test::Stream(*fromBinary), filled);

  // Set up before the XML round trip, which is given it as an argument, and kept until the end of
  // the test.
  win32::testing::TempHome home;
  std::unique_ptr<CPersistObject> fromXml(c.make());
  ASSERT_TRUE(catalog_test::XmlRoundTrip(home, *object, *fromXml));
  EXPECT_EQ(catalog_test::Stream(*fromXml), filled);
}

// The lambda names each test after its row, for example All/CatalogClasses.KeysInOrder/CMuxInfo,
// so a failure shows the class and not just an index.
INSTANTIATE_TEST_SUITE_P(All, CatalogClasses, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

// One row for one setter. set applies a fixed value to an object from make and passes on the
// setter's own result, so the test can call it twice with the same value.
struct SetterCase {
  // Used as part of the test name and so unique in the table. That is why there is a CaptureWidth
  // beside Width and a VideoEncoderControl beside EncoderControl.
  const char* name;
  std::function<CPersistObject*()> make;
  std::function<bool(CPersistObject*)> set;
  // The change code that a listener must receive from this setter.
  LONG code;
};

// Wraps a lambda on the concrete class T into a row that works on CPersistObject. T cannot be
// deduced and has to be written out, while F is deduced from the lambda. T needs a default
// constructor. The cast back to T is sound because make in the same row creates exactly a T.
template <typename T, typename F>
SetterCase Setter(const char* name, LONG code, F set) {
  return {name, [] { return new T; }, [set](CPersistObject* o) { return set(static_cast<T*>(o)); }, code};
}

std::vector<SetterCase> SetterCases() {
  // Each value must differ from the default of its field, or the first call would return false:
  // hence false for Load and 8 for BitsPerSample, whose default is 16. The codes are not always
  // the type id plus a step in the order of the setters, so take them from the class. The
  // CVideoCodecSize codes are in hexadecimal since they count on from vcsz, whose last letter z is
  // followed by characters that are not letters.
  return {
      Setter<CDxDeviceInfo>("DisplayName", FourCC("dxdj"), [](CDxDeviceInfo* o) { return o->SetDisplayName("a"); }),
      Setter<CDxDeviceInfo>("DeviceName", FourCC("dxdi"), [](CDxDeviceInfo* o) { return o->SetDeviceName("b"); }),
      Setter<CDxDeviceInfo>("Id", FourCC("dxdk"), [](CDxDeviceInfo* o) { return o->SetId(kSomeFilter); }),
      Setter<CDxDeviceInfo>("Virtual", FourCC("dxdl"), [](CDxDeviceInfo* o) { return o->SetVirtual(true); }),
      Setter<CDxDeviceInfo>("Activate", FourCC("dxdm"), [](CDxDeviceInfo* o) { return o->Activate(true); }),
      Setter<CMuxInfo>("SplitterType", FourCC("muxi"), [](CMuxInfo* o) { return o->SetSplitterType(kSplitterMp3); }),
      Setter<CMuxInfo>("Supported", FourCC("muxj"), [](CMuxInfo* o) { return o->SetSupported(true); }),
      Setter<CCodecInfo>("Format", FourCC("codg"), [](CCodecInfo* o) { return o->SetFormat(7); }),
      Setter<CCodecInfo>("Skipped", FourCC("codc"), [](CCodecInfo* o) { return o->SetSkipped(true); }),
      Setter<CCodecInfo>("Load", FourCC("code"), [](CCodecInfo* o) { return o->SetLoad(false); }),
      Setter<CCodecInfo>("Tested", FourCC("codd"), [](CCodecInfo* o) { return o->SetTested(true); }),
      Setter<CCodecInfo>("EncoderControl", FourCC("codf"), [](CCodecInfo* o) { return o->SetEncoderControl(2); }),
      Setter<CVideoCodecInfo>("BlockSize", FourCC("vcci"), [](CVideoCodecInfo* o) { return o->SetBlockSize(8); }),
      Setter<CVideoCodecInfo>("HasAbout", FourCC("vccj"), [](CVideoCodecInfo* o) { return o->SetHasAbout(true); }),
      Setter<CVideoCodecInfo>("HasSettings", FourCC("vcck"),
                              [](CVideoCodecInfo* o) { return o->SetHasSettings(true); }),
      Setter<CVideoCodecInfo>("VideoEncoderControl", FourCC("codf"),
                              [](CVideoCodecInfo* o) { return o->SetEncoderControl(6); }),
      Setter<CVideoCodecSize>("Width", 0x7663737A, [](CVideoCodecSize* o) { return o->SetWidth(320); }),
      Setter<CVideoCodecSize>("Height", 0x7663737B, [](CVideoCodecSize* o) { return o->SetHeight(240); }),
      Setter<CVideoCodecSize>("MinBitrate", 0x7663737C, [](CVideoCodecSize* o) { return o->SetMinBitrate(1); }),
      Setter<CVideoCodecSize>("MaxBitrate", 0x7663737D, [](CVideoCodecSize* o) { return o->SetMaxBitrate(2); }),
      Setter<CAudioCodecSampleRate>("SampleRate", FourCC("acsa"),
                                    [](CAudioCodecSampleRate* o) { return o->SetSampleRate(44100); }),
      Setter<CAudioCodecChannel>("Channel", FourCC("acch"), [](CAudioCodecChannel* o) { return o->SetChannel(2); }),
      Setter<CAudioCodecBitsPerSample>("BitsPerSample", FourCC("acbs"),
                                       [](CAudioCodecBitsPerSample* o) { return o->SetBitsPerSample(8); }),
      Setter<CAudioCodecBitrate>("Bitrate", FourCC("abra"), [](CAudioCodecBitrate* o) { return o->SetBitrate(8000); }),
      Setter<CAudioCodecBitrate>("BlockAlign", FourCC("abrb"),
                                 [](CAudioCodecBitrate* o) { return o->SetBlockAlign(2); }),
      Setter<CVideoCaptureDevice2>("HasStream", FourCC("vcpd"),
                                   [](CVideoCaptureDevice2* o) { return o->SetHasStream(true); }),
      Setter<CVideoCaptureDevice2>("IsDv", FourCC("vcpe"), [](CVideoCaptureDevice2* o) { return o->SetIsDv(true); }),
      Setter<CVideoCaptureDevice2>("HasMore", FourCC("vcpf"),
                                   [](CVideoCaptureDevice2* o) { return o->SetHasMore(true); }),
      Setter<CVideoCaptureSize2>("CaptureWidth", FourCC("vcs2"),
                                 [](CVideoCaptureSize2* o) { return o->SetWidth(640); }),
      Setter<CVideoCaptureSize2>("CaptureHeight", FourCC("vcs3"),
                                 [](CVideoCaptureSize2* o) { return o->SetHeight(480); }),
      Setter<CVideoCaptureFrameRate2>("FrameRate", FourCC("vcf4"),
                                      [](CVideoCaptureFrameRate2* o) { return o->SetFrameRate(25); }),
      Setter<CAudioCaptureConnector2>("ConnectorName", FourCC("namf"),
                                      [](CAudioCaptureConnector2* o) { return o->SetName("Line In"); }),
      Setter<CTvCodecOption>("TvType", FourCC("tvop"), [](CTvCodecOption* o) { return o->SetTvType(kTvPal); }),
  };
}

class CatalogSetters : public ::testing::TestWithParam<SetterCase> {};

// Calls the setter twice with one value. The first call must return true and announce exactly one
// code; the second must return false and announce nothing.
TEST_P(CatalogSetters, ChangeAnnouncesItsCodeOnceAndRepeatNothing) {
  const SetterCase& c = GetParam();
  std::unique_ptr<CPersistObject> object(c.make());
  // Attached before the first call, so it sees that change. It is declared after object and is
  // therefore destroyed before it.
  catalog_test::Log log(*object);
  EXPECT_TRUE(c.set(object.get()));
  EXPECT_EQ(log.codes, std::vector<LONG>{c.code});
  // The field already holds this value, so the setter has nothing to do. Callers can rely on the
  // result to tell whether anything changed.
  EXPECT_FALSE(c.set(object.get()));
  EXPECT_EQ(log.codes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(All, CatalogSetters, ::testing::ValuesIn(SetterCases()),
                         [](const ::testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

// The fill functions and the setter table rely on these values being different from theirs. After
// changing a default, check those tables as well.
TEST(CatalogDefaults, FreshEntriesHoldTheirDefaults) {
  CVideoCodecInfo video;
  EXPECT_TRUE(video.GetDisplayName().IsEmpty());
  EXPECT_EQ(video.GetId(), GUID_NULL);
  EXPECT_FALSE(video.GetVirtual());
  EXPECT_FALSE(video.IsActivated());
  EXPECT_TRUE(video.GetLoad());
  EXPECT_FALSE(video.GetSkipped());
  EXPECT_FALSE(video.GetTested());
  // The encoder control depends on the class: 1 for video, 0 for the base class and 2 for audio.
  EXPECT_EQ(video.GetEncoderControl(), 1);
  EXPECT_EQ(video.GetBlockSize(), 0);
  EXPECT_EQ(CCodecInfo().GetEncoderControl(), 0);
  EXPECT_EQ(CAudioCodecInfo().GetEncoderControl(), 2);
  // The entries of the audio tree start from values of their own. A new sample rate holds 48000,
  // whereas the flat CAudioCompressorSetting below starts at 22050.
  EXPECT_EQ(CAudioCodecSampleRate().GetSampleRate(), 48000u);
  EXPECT_EQ(CAudioCodecChannel().GetChannel(), 16);
  EXPECT_EQ(CAudioCodecBitsPerSample().GetBitsPerSample(), 16);
  EXPECT_EQ(CAudioCodecBitrate().GetBitrate(), 0u);
  EXPECT_EQ(CTvCodecOption().GetTvType(), kTvNtsc);
  EXPECT_EQ(CVideoCaptureFrameRate2().GetFrameRate(), 0.0);
  CAudioCompressorSetting setting;
  EXPECT_EQ(setting.GetSampleRate(), 22050u);
  EXPECT_EQ(setting.GetChannelCount(), 2);
  EXPECT_EQ(setting.GetBitsPerSample(), 16);
  EXPECT_EQ(setting.GetBitrate(), 0u);
  EXPECT_EQ(setting.GetBlockSize(), 0);
}

// Covers what the comparison of saved bytes in the clone test cannot see: state that is copied but
// not saved, and listeners that must stay behind.
TEST(CatalogCopies, CopyConstructorsAreDeepAndTakeNoListeners) {
  CAudioCodecInfo source;
  FillAudioCodec(&source);
  // Done before the log is attached, so this change is not in the log and the check for an empty
  // log below holds.
  source.Activate(true);
  catalog_test::Log log(source);
  CAudioCodecInfo copy(source);
  EXPECT_EQ(catalog_test::Stream(copy), catalog_test::Stream(source));
  EXPECT_TRUE(copy.IsActivated());
  // Walks the copied tree down to one bitrate and changes its alignment from 4 to 9. If any node
  // on that path were shared, the source would read 9 too.
  copy.Find(44100)->Find(2)->Find(16)->Find(128000)->SetBlockAlign(9);
  copy.SetSupported(kSplitterAvi, false);
  EXPECT_EQ(source.Find(44100)->Find(2)->Find(16)->Find(128000)->GetBlockAlign(), 4);
  EXPECT_TRUE(source.IsSupported(kSplitterAvi));
  // The two changes to the copy would have reached this log if the copy had taken over the
  // source's listeners.
  EXPECT_TRUE(log.codes.empty());

  CVideoCaptureDevice2 device;
  // The temporary state is expected to carry over to the copy, like the activated state above.
  device.SetTempActivated(true);
  device.AddSetting(640, 480, 30, kColorYuy2);
  CVideoCaptureDevice2 deviceCopy(device);
  EXPECT_TRUE(deviceCopy.GetTempActivated());
  // Adds a second colour three levels down in the copy. The source must still count one.
  deviceCopy.Find(640, 480)->Find(30)->Add(kColorRgb24);
  EXPECT_EQ(device.Find(640, 480)->Find(30)->GetColorCount(), 1);
}

TEST(CatalogNames, LongNamesAreCutOnACharacterBoundary) {
  CDxDeviceInfo info;
  // The name is 254 + 2 + 4 = 260 bytes long. A plain cut after 255 bytes would keep the first
  // half of the two-byte character, so the whole character is dropped and 254 bytes remain.
  std::string name = std::string(254, 'a') + "\xC3\xA9" + "tail";  // 'é' straddles byte 255
  EXPECT_TRUE(info.SetDisplayName(name.c_str()));
  EXPECT_EQ(info.GetDisplayName().GetLength(), 254);
  CDxDeviceInfo back;
  // The shortened name must come back unchanged, so storing it must not cut it again.
  ASSERT_TRUE(BinaryRoundTrip(info, back));
  EXPECT_EQ(back.GetDisplayName(), info.GetDisplayName());
}

}  // namespace
