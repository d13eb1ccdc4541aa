// Start-up, memory, FSSpec records and the component table.
#include <atomic>
#include <cstring>
#include <new>

#include "platform/quicktime/internal.h"
#include "platform/quicktime/version.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

std::atomic<int> gUsers{0};
// Each thread has its own error. NewHandle and SetHandleSize clear it on entry, so MemError tells
// of the last of those two calls made on the same thread. DisposeHandle and GetHandleSize leave it
// alone.
thread_local OSErr gMemError = noErr;

struct HandleBlock {
  char* data;  // first: a Handle points here
  int32_t size;
};

// The cast works because data is the block's first member, so both share one address. That address
// stays fixed for the handle's life while data itself may move. Pass only handles that came from
// NewHandle.
HandleBlock* Block(Handle handle) { return reinterpret_cast<HandleBlock*>(handle); }

}  // namespace

OSErr InitializeQTML(int32_t) { return noErr; }
void TerminateQTML() {}

OSErr EnterMovies() {
  ++gUsers;
  return noErr;
}

void ExitMovies() {
  // An exit with no matching EnterMovies is ignored at zero.
  if (gUsers > 0) --gUsers;
}

namespace {
std::atomic<int32_t> gReportedVersion{0};
}  // namespace

int32_t quicktime::Version() {
  // One load serves both the test and the result, so a concurrent SetReportedVersion cannot change
  // the value between them. Zero means that no version was set and selects kRuntimeVersion.
  const int32_t reported = gReportedVersion.load();
  return reported ? reported : kRuntimeVersion;
}

void quicktime::SetReportedVersion(int32_t version) { gReportedVersion = version; }

OSErr Gestalt(OSType selector, int32_t* response) {
  if (!response) return paramErr;
  if (selector != QtFourCC("qtim")) return -5551;  // gestaltUndefSelectorErr
  *response = quicktime::Version();
  return noErr;
}

// The handle is the address of the block's data pointer, so callers reach the bytes through
// *handle. The caller owns the result and releases it with DisposeHandle.
Handle NewHandle(int32_t size) {
  gMemError = noErr;
  if (size < 0) return gMemError = paramErr, nullptr;
  auto* block = new (std::nothrow) HandleBlock{nullptr, 0};
  if (!block) return gMemError = memFullErr, nullptr;
  // A size of 0 still asks for one byte, since malloc(0) may return null and would then pass for a
  // lack of memory. The recorded size stays 0.
  block->data = static_cast<char*>(std::malloc(size_t(size ? size : 1)));
  if (!block->data) {
    delete block;
    return gMemError = memFullErr, nullptr;
  }
  block->size = size;
  return &block->data;
}

Handle NewHandleClear(int32_t size) {
  Handle handle = NewHandle(size);
  // A negative size never gets here, because NewHandle returned null for it.
  if (handle) std::memset(*handle, 0, size_t(size));
  return handle;
}

void DisposeHandle(Handle handle) {
  if (!handle) return;
  // The data pointer lives inside the block, so the data has to be freed before the block is
  // deleted.
  std::free(Block(handle)->data);
  delete Block(handle);
}

int32_t GetHandleSize(Handle handle) { return handle ? Block(handle)->size : 0; }

// The handle keeps its value across a resize, but a pointer read earlier from *handle may be stale
// afterwards. Bytes gained by growing are not cleared.
void SetHandleSize(Handle handle, int32_t size) {
  gMemError = noErr;
  if (!handle || size < 0) return void(gMemError = paramErr);
  char* grown = static_cast<char*>(std::realloc(Block(handle)->data, size_t(size ? size : 1)));
  // A failed realloc leaves the old memory in place, so the handle keeps its former data and size.
  if (!grown) return void(gMemError = memFullErr);
  Block(handle)->data = grown;
  Block(handle)->size = size;
}

// In this file only SetHandleSize moves a handle's data, and only when called, so there is nothing
// to lock.
void HLock(Handle) {}
void HUnlock(Handle) {}
OSErr MemError() { return gMemError; }

OSErr QTDisposeAtomContainer(QTAtomContainer container) {
  DisposeHandle(container);
  return noErr;
}

// The path is a Pascal string: a length byte, then the text. The bytes 3, 'a', 'b', 'c' store
// "abc". The file system is not consulted, so noErr says only that the path is not empty.
OSErr FSMakeFSSpec(int16_t vRefNum, int32_t dirID, const unsigned char* pascalPath, FSSpec* fileSpec) {
  if (!pascalPath || !fileSpec) return paramErr;
  // Clearing the record first ends the copied path with a zero and makes an empty path show up as
  // path[0] == 0, which the last line turns into fnfErr.
  std::memset(fileSpec, 0, sizeof(*fileSpec));
  fileSpec->vRefNum = vRefNum;
  fileSpec->parID = dirID;
  std::memcpy(fileSpec->path, pascalPath + 1, pascalPath[0]);
  return fileSpec->path[0] ? noErr : fnfErr;
}

// An alias here is just the target's path with a closing zero, so "/a" gives a 3-byte handle. The
// caller owns it.
OSErr NewAliasMinimal(const FSSpec* target, AliasHandle* alias) {
  if (!target || !alias) return paramErr;
  // Stopping one short of the field's end bounds the scan even if the path has no terminator.
  const size_t length = strnlen(target->path, sizeof(target->path) - 1);
  *alias = NewHandleClear(int32_t(length + 1));
  if (!*alias) return memFullErr;
  std::memcpy(**alias, target->path, length);
  return noErr;
}

// The type is written before the alias is made, so it is set even when NewAliasMinimal rejects a
// null argument or runs out of memory.
OSErr QTNewDataReferenceFromFSSpec(const FSSpec* file, uint32_t, Handle* dataRef, OSType* dataRefType) {
  if (!dataRefType) return paramErr;
  *dataRefType = QtFourCC("alis");
  return NewAliasMinimal(file, dataRef);
}

int32_t GetScriptManagerVariable(int16_t selector) { return selector == smRegionCode ? 0 : 0; }

// The exporter table.
namespace quicktime {
namespace {

constexpr OSType kAnyMaker = 0;
// Component records hold pointers to these rows, so the table must live as long as the program.
// Its order is the order in which FindNextComponent lists the exporters.
const ExporterKind kExporters[] = {
    {QtFourCC("mpg4"), kAnyMaker, "mp4", "mpeg4", nullptr, "aac", 0, 0, 800000, 128000, 0},
    {QtFourCC("M4V "), kAnyMaker, "ipod", "libx264", "baseline", "aac", 640, 480, 1500000, 128000, 0},
    {QtFourCC("M4VH"), kAnyMaker, "ipod", "libx264", "main", "aac", 1280, 720, 5000000, 160000, 0},
    {QtFourCC("M4VP"), kAnyMaker, "ipod", "libx264", "baseline", "aac", 640, 480, 1500000, 128000, 0},
    {QtFourCC("MooV"), kAnyMaker, "mov", "libx264", "main", "aac", 0, 0, 2000000, 128000, 0},
    {QtFourCC("3gpp"), kAnyMaker, "3gp", "mpeg4", nullptr, "aac", 352, 288, 256000, 64000, 0},
    {QtFourCC("VfW "), kAnyMaker, "avi", "mpeg4", nullptr, "pcm_s16le", 0, 0, 2000000, 0, 0},
    {QtFourCC("dvc!"), kAnyMaker, "dv", "dvvideo", nullptr, "pcm_s16le", 720, 576, 0, 0, 48000},
    {QtFourCC("AIFF"), QtFourCC("soun"), "aiff", nullptr, nullptr, "pcm_s16be", 0, 0, 0, 0, 0},
};
constexpr OSType kImageDecompressorType = QtFourCC("imdc");

// The exporters, then one image decompressor per compression type FFmpeg
// decodes here.
const std::vector<ComponentRecord>& Records() {
  // The list is built once, on the first call, and must not change after that: each Component
  // handed out is a pointer into this vector, and a reallocation would leave it dangling.
  static const std::vector<ComponentRecord> records = [] {
    std::vector<ComponentRecord> all;
    for (const ExporterKind& kind : kExporters) all.push_back({&kind});
    // A decompressor's record has a null kind, which is how Describe, OpenComponent and
    // GetComponentPublicResource tell it from an exporter. Types without a decoder in the linked
    // FFmpeg are left out, so the list's length depends on that library.
    for (OSType type : VideoCompressions())
      if (avcodec_find_decoder(AVCodecID(VideoCodecOf(type)))) all.push_back({nullptr, type});
    return all;
  }();
  return records;
}

constexpr OSType kMovieExportType = QtFourCC("spit");
constexpr OSType kAppleMaker = QtFourCC("appl");

void Describe(const ComponentRecord& record, ComponentDescription* description) {
  if (!record.kind) {
    description->componentType = kImageDecompressorType;
    description->componentSubType = record.decompresses;
    description->componentManufacturer = kAppleMaker;
    description->componentFlags = 0;
    description->componentFlagsMask = 0;
    return;
  }
  description->componentType = kMovieExportType;
  description->componentSubType = record.kind->subtype;
  // A zero manufacturer in the table is reported as 'appl', so a search that names that maker
  // still finds the row. The 'AIFF' row reports its own 'soun'.
  description->componentManufacturer = record.kind->manufacturer ? record.kind->manufacturer : kAppleMaker;
  description->componentFlags = canMovieExportFromProcedures;
  description->componentFlagsMask = 0;
}

}  // namespace

const ExporterKind* FindExporter(OSType subtype) {
  for (const ExporterKind& kind : kExporters)
    if (kind.subtype == subtype) return &kind;
  return nullptr;
}

}  // namespace quicktime

// To list all matches, pass null first and then each result in turn, until null comes back. The
// description is only read, so the same one serves for every call.
Component FindNextComponent(Component previous, ComponentDescription* looking) {
  using namespace quicktime;
  if (!looking) return nullptr;
  const std::vector<ComponentRecord>& records = Records();
  size_t start = 0;
  // The subtraction gives the index of the previous record, so index 2 resumes at 3. The previous
  // component must therefore be one that this function returned.
  if (previous) start = size_t(previous - records.data()) + 1;
  for (size_t i = start; i < records.size(); ++i) {
    ComponentDescription d;
    Describe(records[i], &d);
    // A zero in the type, subtype or manufacturer asked for matches anything.
    if (looking->componentType && looking->componentType != d.componentType) continue;
    if (looking->componentSubType && looking->componentSubType != d.componentSubType) continue;
    if (looking->componentManufacturer && looking->componentManufacturer != d.componentManufacturer) continue;
    // Only the bits in the caller's mask are compared. A mask of 0 makes both sides 0 and accepts
    // every record; setting canMovieExportFromProcedures in both mask and flags leaves just the
    // exporters.
    if ((d.componentFlags & looking->componentFlagsMask) != (looking->componentFlags & looking->componentFlagsMask))
      continue;
    return const_cast<Component>(&records[i]);
  }
  return nullptr;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description) {
  if (!component || !description) return paramErr;
  quicktime::Describe(*component, description);
  return noErr;
}

OSErr GetComponentPublicResource(Component component, OSType resourceType, int16_t resourceId, Handle* resource) {
  if (!component || !resource) return paramErr;
  *resource = nullptr;
  // The one resource served is 'cpix' number 1 of a decompressor. It is an array of 32-bit pixel
  // formats in the machine's own byte order, in a handle that the caller must dispose of. On any
  // failure past the argument check the result is null.
  if (component->kind || resourceType != QtFourCC("cpix") || resourceId != 1) return resNotFound;
  const std::vector<uint32_t>& formats = quicktime::RenderedPixelFormats();
  Handle h = NewHandle(int32_t(formats.size() * sizeof(uint32_t)));
  if (!h) return memFullErr;
  std::memcpy(*h, formats.data(), formats.size() * sizeof(uint32_t));
  *resource = h;
  return noErr;
}

ComponentInstance OpenComponent(Component component) {
  // Only the exporters are opened here; decompressing is the renderer's.
  if (!component || !component->kind) return nullptr;
  // The instance borrows its kind from the static exporter table, so CloseComponent deletes only
  // the instance.
  auto* instance = new (std::nothrow) ComponentInstanceRecord;
  if (instance) instance->kind = component->kind;
  return instance;
}

OSErr CloseComponent(ComponentInstance instance) {
  if (!instance) return badComponentInstance;
  delete instance;
  return noErr;
}

// Settings as this runtime serialises them: "LQTX", a version, then the
// numbers of QtExportSettingsValues, all big-endian 32-bit.
namespace {

constexpr OSType kSettingsMark = QtFourCC("LQTX");
constexpr int32_t kSettingsVersion = 2;  // 1: without the codecs and the file type
// This must equal the number of entries in Field. It also sets the size of a written block: 8 + 4
// * 10 = 48 bytes.
constexpr int kSettingsFields = 10;

void PutBig(char* out, uint32_t value) {
  out[0] = char(value >> 24);
  out[1] = char(value >> 16);
  out[2] = char(value >> 8);
  out[3] = char(value);
}

uint32_t GetBig(const char* in) {
  // Each byte passes through uint8_t because char may be signed: 0xFF would otherwise widen to
  // 0xFFFFFFFF and swamp the other bytes.
  return (uint32_t(uint8_t(in[0])) << 24) | (uint32_t(uint8_t(in[1])) << 16) | (uint32_t(uint8_t(in[2])) << 8) |
         uint32_t(uint8_t(in[3]));
}

// The order of this array is the stored format, so a new field belongs at the end; moving one
// would make older blocks read wrongly. Each member listed must be 32 bits wide, as it is read and
// written through a uint32_t pointer.
uint32_t* Field(QtExportSettingsValues& v, int index) {
  void* fields[kSettingsFields] = {&v.videoBitRate, &v.audioBitRate,  &v.width,       &v.height,
                                   &v.audioSampleRate, &v.audioChannels, &v.keyFrameRate, &v.videoCodec,
                                   &v.audioCodec,      &v.fileType};
  return static_cast<uint32_t*>(fields[index]);
}

}  // namespace

ComponentResult MovieExportGetSettingsAsAtomContainer(MovieExportComponent ci, QTAtomContainer* settings) {
  if (!ci || !ci->kind || !settings) return paramErr;
  *settings = NewHandleClear(8 + 4 * kSettingsFields);
  if (!*settings) return memFullErr;
  char* out = **settings;
  PutBig(out, kSettingsMark);
  PutBig(out + 4, kSettingsVersion);
  // Field i sits at byte 8 + 4 * i, so videoCodec, index 7, starts at 36.
  for (int i = 0; i < kSettingsFields; ++i) PutBig(out + 8 + 4 * i, *Field(ci->settings, i));
  return noErr;
}

// A block without this runtime's mark (one saved by another runtime) is
// ignored: the exporter keeps what it had.
bool quicktime::ReadSettingsBlock(QTAtomContainer settings, QtExportSettingsValues* values) {
  const int32_t size = GetHandleSize(settings);
  const char* in = settings ? *settings : nullptr;
  // A null handle has size 0, so this returns before the null pointer is read. Any version from 1
  // up is accepted, later ones included.
  if (size < 8 || GetBig(in) != kSettingsMark || int32_t(GetBig(in + 4)) < 1) return false;
  *values = QtExportSettingsValues{};
  // A block may hold fewer or more fields than this one. Version 1, with seven, is 36 bytes: (36 -
  // 8) / 4 = 7, so the codecs and the file type keep their defaults. Fields past the tenth are
  // ignored.
  const int count = std::min(kSettingsFields, (size - 8) / 4);
  for (int i = 0; i < count; ++i) *Field(*values, i) = GetBig(in + 8 + 4 * i);
  return true;
}

ComponentResult MovieExportSetSettingsFromAtomContainer(MovieExportComponent ci, QTAtomContainer settings) {
  if (!ci || !ci->kind || !settings) return paramErr;
  QtExportSettingsValues values;
  // Reading into a local leaves the exporter's settings untouched when the block is refused. The
  // caller gets noErr in both cases.
  if (quicktime::ReadSettingsBlock(settings, &values)) ci->settings = values;
  return noErr;
}

ComponentResult QtExporterGetSettingsValues(MovieExportComponent ci, QtExportSettingsValues* values) {
  if (!ci || !ci->kind || !values) return paramErr;
  *values = ci->settings;
  return noErr;
}

ComponentResult QtExporterSetSettingsValues(MovieExportComponent ci, const QtExportSettingsValues& values) {
  if (!ci || !ci->kind) return paramErr;
  ci->settings = values;
  return noErr;
}

// No dialog in this runtime: the user "cancelled".
ComponentResult MovieExportDoUserDialog(MovieExportComponent ci, Movie, Track, TimeValue, TimeValue,
                                        Boolean* canceled) {
  if (!ci || !ci->kind) return badComponentInstance;
  if (canceled) *canceled = 1;
  return noErr;
}

ComponentResult MovieExportSetProgressProc(MovieExportComponent ci, MovieProgressUPP proc, intptr_t refCon) {
  if (!ci || !ci->kind) return badComponentInstance;
  ci->progress = proc;
  ci->progressRef = refCon;
  return noErr;
}

ComponentResult MovieExportAddDataSource(MovieExportComponent ci, OSType trackType, TimeScale scale, int32_t* trackID,
                                         MovieExportGetPropertyUPP getPropertyProc, MovieExportGetDataUPP getDataProc,
                                         void* refCon) {
  // The data callback is required, while the property callback may be null.
  if (!ci || !ci->kind || !getDataProc || scale <= 0) return paramErr;
  if (trackType != QtFourCC("vide") && trackType != QtFourCC("soun")) return paramErr;
  // The ID is one more than the number of sources held now, so the first source added gets 1.
  const int32_t id = int32_t(ci->sources.size()) + 1;
  ci->sources.push_back({trackType, scale, id, getPropertyProc, getDataProc, refCon});
  if (trackID) *trackID = id;
  return noErr;
}

ComponentResult MovieExportDisposeGetDataAndPropertiesProcs(MovieExportComponent ci, MovieExportGetPropertyUPP,
                                                            MovieExportGetDataUPP getDataProc, void* refCon) {
  if (!ci || !ci->kind) return badComponentInstance;
  // Sources are matched by refCon, and by the data callback too unless that is null, in which case
  // every source with this refCon goes. The property callback plays no part, and finding no match
  // is still noErr.
  std::erase_if(ci->sources, [&](const ComponentInstanceRecord::Source& s) {
    return s.refCon == refCon && (!getDataProc || s.data == getDataProc);
  });
  return noErr;
}
