// The QuickTime runtime as the suite's exporters and readers call it, on
// FFmpeg. Only the calls that the export filters, the QuickTime Encoder and
// its movie writer, the file-to-file and direct exports, the track encoders
// and the movie tag classes make exist here; each behaves as those callers
// rely on.
//
// Start-up. InitializeQTML/TerminateQTML and EnterMovies/ExitMovies count
// their users; Gestalt('qtim') reports
// the runtime version (version.h: QuickTime 7.1, 0x07100000).
//
// Components. One table of movie exporters ('spit'), by subtype: 'mpg4'
// (MP4, MPEG-4 video + AAC), 'M4V ' (iPod, H.264 baseline <= 640x480 + AAC),
// 'M4VP' (iPhone, the same), 'M4VH' (Apple TV, H.264 main <= 1280x720 + AAC),
// 'MooV' (QuickTime movie, H.264 + AAC), '3gpp' (3GP, MPEG-4 video
// <= 352x288 + AAC), 'VfW ' (AVI, MPEG-4 video + PCM), 'dvc!' (DV, 720x576 at
// 25 frames/s or 720x480 at 29.97, 48 kHz PCM) and 'AIFF' (manufacturer
// 'soun': AIFF, big-endian PCM, sound only). Every exporter can export from
// procedures (flag canMovieExportFromProcedures) and from a movie. There is
// one standard compression component of each kind, opened with
// OpenDefaultComponent('scdi', 'imag' or 'soun'): see "Standard compression".
//
// Exports. From procedures: each data source added with
// MovieExportAddDataSource is asked its properties once, then pulled through
// its data procedure, always the source whose next sample is earliest, until
// every one answered eofErr (-39). From a movie: the movie's first video and
// sound streams are decoded and encoded again (at the bitrates of the
// exporter's settings, else at no more than the movie's own streams have),
// and the progress procedure is told the fraction done; an answer of
// userCanceledErr (-128) ends the export.
// Both write a temporary file beside the target and rename it over the
// target only when the whole file is written: a failed or cancelled export
// leaves no output, and its result says so.
//
// Settings. MovieExportGetSettingsAsAtomContainer hands out an exporter's
// settings in the runtime's own serialisation (a marked, versioned list of
// numbers); a block that does not carry that mark (settings saved by another
// runtime, such as the ones shipped for Windows) is accepted and ignored: the
// exporter keeps its defaults. The settings dialog answers "cancelled".
//
// Movies. OpenMovieFile and NewMovieFromFile open any file FFmpeg's demuxers
// read (through a file descriptor of ours, never a protocol). The user data of
// a QuickTime or MPEG-4 file is its 'moov'/'udta' children as stored ('meta'
// included); UpdateMovieResource copies the streams into a new file of the
// same family and appends the user data, as stored, to its movie atom
// (temporary file, renamed over the old one when complete).
//
// New movies. CreateMovieFile makes an empty movie for a file; tracks and
// their media are added, samples are appended to a media (kept in an
// unnamed temporary file, never in memory), and AddMovieResource writes the
// whole movie file at once, through FFmpeg's QuickTime muxer, into a
// temporary file renamed over the target: until then no file exists, and a
// movie disposed of without its resource leaves none.
//
// Threads: components and movies are used by one thread at a time; the
// procedures are called on the thread that runs the export.
#pragma once

#include <cstdint>

using OSType = uint32_t;
using OSErr = int16_t;
using OSStatus = int32_t;
using ComponentResult = int32_t;
using Fixed = int32_t;
using TimeValue = int32_t;
using TimeScale = int32_t;
using CodecQ = uint32_t;
using Boolean = uint8_t;
using Ptr = char*;
using Handle = char**;
using AliasHandle = Handle;
using QTAtomContainer = Handle;
using Str255 = unsigned char[256];

constexpr OSType QtFourCC(const char (&c)[5]) {
  return (OSType(uint8_t(c[0])) << 24) | (OSType(uint8_t(c[1])) << 16) | (OSType(uint8_t(c[2])) << 8) |
         OSType(uint8_t(c[3]));
}

inline constexpr OSErr noErr = 0;
inline constexpr OSErr eofErr = -39;
inline constexpr OSErr fnfErr = -43;
inline constexpr OSErr paramErr = -50;
inline constexpr OSErr memFullErr = -108;
inline constexpr OSErr userCanceledErr = -128;
inline constexpr OSErr invalidMovie = -2010;
inline constexpr OSErr couldNotResolveDataRef = -2000;
inline constexpr OSErr cantFindHandler = -2003;
inline constexpr OSErr badComponentInstance = -2147;
inline constexpr OSErr movieToolboxUninitialized = -2020;
inline constexpr OSErr invalidTrack = -2009;
inline constexpr OSErr invalidMedia = -2008;
inline constexpr OSErr resNotFound = -192;
inline constexpr OSErr noMovieFound = -2048;
inline constexpr OSErr badImageDescription = -2001;
inline constexpr OSErr codecErr = -8960;
inline constexpr OSErr ioErr = -36;

enum : int16_t { fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
enum : uint32_t { canMovieExportFromProcedures = 0x8000 };
enum : int16_t { movieProgressOpen = 0, movieProgressUpdatePercent = 1, movieProgressClose = 2 };
enum : int16_t { newMovieActive = 1 };

// Start-up.
OSErr InitializeQTML(int32_t flags);
void TerminateQTML();
OSErr EnterMovies();
void ExitMovies();
OSErr Gestalt(OSType selector, int32_t* response);
OSErr GetMoviesError();

// Memory.
Handle NewHandle(int32_t size);
Handle NewHandleClear(int32_t size);
void DisposeHandle(Handle handle);
int32_t GetHandleSize(Handle handle);
void SetHandleSize(Handle handle, int32_t size);
void HLock(Handle handle);
void HUnlock(Handle handle);
OSErr MemError();
OSErr QTDisposeAtomContainer(QTAtomContainer container);

// Files. An FSSpec of this runtime is the path it was made from.
struct FSSpec {
  int16_t vRefNum;
  int32_t parID;
  char path[256];
};
OSErr FSMakeFSSpec(int16_t vRefNum, int32_t dirID, const unsigned char* pascalPath, FSSpec* fileSpec);
OSErr NewAliasMinimal(const FSSpec* target, AliasHandle* alias);
OSErr QTNewDataReferenceFromFSSpec(const FSSpec* file, uint32_t flags, Handle* dataRef, OSType* dataRefType);

// Components.
struct ComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  uint32_t componentFlags;
  uint32_t componentFlagsMask;
};
struct ComponentRecord;
struct ComponentInstanceRecord;
using Component = ComponentRecord*;
using ComponentInstance = ComponentInstanceRecord*;
using MovieExportComponent = ComponentInstance;

Component FindNextComponent(Component previous, ComponentDescription* looking);
OSErr GetComponentInfo(Component component, ComponentDescription* description);
// A component's public resource: for an image decompressor ('imdc', one per
// compression type the runtime decodes) resource 'cpix' 1 lists the 32-bit
// pixel formats it hands pictures in. The caller disposes of the handle.
OSErr GetComponentPublicResource(Component component, OSType resourceType, int16_t resourceId, Handle* resource);
ComponentInstance OpenComponent(Component component);
OSErr CloseComponent(ComponentInstance instance);
ComponentInstance OpenDefaultComponent(OSType type, OSType subtype);

// Sample descriptions (the layouts the data procedures hand over).
#pragma pack(push, 2)
struct SoundDescription {
  int32_t descSize;
  OSType dataFormat;
  int32_t resvd1;
  int16_t resvd2;
  int16_t dataRefIndex;
  int16_t version;
  int16_t revlevel;
  int32_t vendor;
  int16_t numChannels;
  int16_t sampleSize;
  int16_t compressionID;
  int16_t packetSize;
  uint32_t sampleRate;  // 16.16
};
struct ImageDescription {
  int32_t idSize;
  OSType cType;
  int32_t resvd1;
  int16_t resvd2;
  int16_t dataRefIndex;
  int16_t version;
  int16_t revisionLevel;
  int32_t vendor;
  CodecQ temporalQuality;
  CodecQ spatialQuality;
  int16_t width;
  int16_t height;
  Fixed hRes;
  Fixed vRes;
  int32_t dataSize;
  int16_t frameCount;
  unsigned char name[32];
  int16_t depth;
  int16_t clutID;
};
// Version 1 adds the packet shape of compressed sound.
struct SoundDescriptionV1 {
  SoundDescription base;
  uint32_t samplesPerPacket;
  uint32_t bytesPerPacket;
  uint32_t bytesPerFrame;
  uint32_t bytesPerSample;
};
#pragma pack(pop)
static_assert(sizeof(SoundDescription) == 36);
static_assert(sizeof(SoundDescriptionV1) == 52);
static_assert(sizeof(ImageDescription) == 86);
using SampleDescriptionHandle = Handle;

// Property answers of the data sources ('drat', 'sptl', 'tprl').
struct DataRateParams {
  int32_t dataRate;  // bytes per second
  int32_t dataOverrun;
  int32_t frameDuration;  // ms
  int32_t keyFrameRate;
  CodecQ minSpatialQuality;
  CodecQ minTemporalQuality;
};
struct SCSpatialSettings {
  OSType codecType;
  void* codec;
  int16_t depth;
  CodecQ spatialQuality;
};
struct SCTemporalSettings {
  CodecQ temporalQuality;
  Fixed frameRate;
  int32_t keyFrameRate;
};

struct MovieExportGetDataParams {
  int32_t recordSize;
  TimeValue requestedTime;
  TimeValue actualTime;
  Ptr dataPtr;
  int32_t dataSize;
  SampleDescriptionHandle desc;
  OSType descType;
  int32_t descSeed;
  int32_t requestedSampleCount;
  int32_t actualSampleCount;
  TimeValue durationPerSample;
  int32_t sampleFlags;
};
using MovieExportGetDataUPP = OSErr (*)(void* refCon, MovieExportGetDataParams* params);
using MovieExportGetPropertyUPP = OSErr (*)(void* refCon, int32_t trackID, OSType propertyType, void* propertyValue);

struct MovieRecord;
struct UserDataRecord;
using Movie = MovieRecord*;
using UserData = UserDataRecord*;
using Track = void*;
using MovieProgressUPP = OSErr (*)(Movie movie, int16_t message, int16_t whatOperation, Fixed percentDone,
                                   intptr_t refCon);

// Movie exporters.
ComponentResult MovieExportDoUserDialog(MovieExportComponent ci, Movie movie, Track onlyThisTrack, TimeValue startTime,
                                        TimeValue duration, Boolean* canceled);
ComponentResult MovieExportAddDataSource(MovieExportComponent ci, OSType trackType, TimeScale scale, int32_t* trackID,
                                         MovieExportGetPropertyUPP getPropertyProc, MovieExportGetDataUPP getDataProc,
                                         void* refCon);
ComponentResult MovieExportFromProceduresToDataRef(MovieExportComponent ci, Handle dataRef, OSType dataRefType);
ComponentResult MovieExportToDataRef(MovieExportComponent ci, Handle dataRef, OSType dataRefType, Movie movie,
                                     Track onlyThisTrack, TimeValue startTime, TimeValue duration);
ComponentResult MovieExportSetProgressProc(MovieExportComponent ci, MovieProgressUPP proc, intptr_t refCon);
ComponentResult MovieExportGetSettingsAsAtomContainer(MovieExportComponent ci, QTAtomContainer* settings);
ComponentResult MovieExportSetSettingsFromAtomContainer(MovieExportComponent ci, QTAtomContainer settings);
ComponentResult MovieExportDisposeGetDataAndPropertiesProcs(MovieExportComponent ci,
                                                            MovieExportGetPropertyUPP getPropertyProc,
                                                            MovieExportGetDataUPP getDataProc, void* refCon);

// The settings an exporter keeps (what its serialised settings carry).
// Zero fields mean "from the source, or the exporter's default".
// The codecs: a compression type ('mp4v', 'avc1', 'jpeg', 'cvid', 'dvcp' DV
// PAL, 'dvc ' DV NTSC, 'dvpp' DVCPRO PAL ...) and a sound format ('mp4a',
// 'twos', 'sowt', 'ima4', 'alaw', 'ulaw' ...) that FFmpeg encodes and the
// exporter's file takes; an export naming one it cannot write fails
// (codecErr) and writes nothing. The file type: '3g2a' makes the 3GPP
// exporter write a 3GPP2 file.
struct QtExportSettingsValues {
  int32_t videoBitRate = 0;  // bits per second
  int32_t audioBitRate = 0;
  int32_t width = 0, height = 0;
  int32_t audioSampleRate = 0;
  int32_t audioChannels = 0;
  int32_t keyFrameRate = 0;
  OSType videoCodec = 0;
  OSType audioCodec = 0;
  OSType fileType = 0;
};
ComponentResult QtExporterGetSettingsValues(MovieExportComponent ci, QtExportSettingsValues* values);
ComponentResult QtExporterSetSettingsValues(MovieExportComponent ci, const QtExportSettingsValues& values);

// Movies and user data.
OSErr OpenMovieFile(const FSSpec* file, int16_t* refNum, int8_t permission);
OSErr CloseMovieFile(int16_t refNum);
OSErr NewMovieFromFile(Movie* movie, int16_t refNum, int16_t* resId, unsigned char* resName, int16_t flags,
                       Boolean* dataRefWasChanged);
// Whether a file opens as a movie (OpenMovieFile and NewMovieFromFile would
// give one): a reader finds its streams.
bool IsReadableMovieFile(const char* path);
// An empty movie of no file (time scale 600).
Movie NewMovie(int32_t flags);
void DisposeMovie(Movie movie);
TimeValue GetMovieDuration(Movie movie);
TimeScale GetMovieTimeScale(Movie movie);
OSErr UpdateMovieResource(Movie movie, int16_t refNum, int16_t resId, const unsigned char* resName);
UserData GetMovieUserData(Movie movie);
OSErr GetUserData(UserData userData, Handle data, OSType type, int32_t index);
OSErr AddUserData(UserData userData, Handle data, OSType type);
int16_t CountUserDataType(UserData userData, OSType type);
OSErr GetUserDataText(UserData userData, Handle data, OSType type, int32_t index, int16_t itlRegionTag);
OSErr AddUserDataText(UserData userData, Handle data, OSType type, int32_t index, int16_t itlRegionTag);
enum : int16_t { smRegionCode = 40 };
int32_t GetScriptManagerVariable(int16_t selector);

// Reading movies. The tracks are the file's video and sound streams, in the
// file's order; times are in the movie's time scale (600). A movie renders
// the picture at its current time into its graphics world on MoviesTask;
// sound comes out of an extraction session as interleaved PCM of the
// description set on it (linear PCM, 8 or 16 bits, up to 8 channels).
struct Rect {
  int16_t top, left, bottom, right;
};
using Media = void*;
struct GWorldRecord;
using GWorldPtr = GWorldRecord*;
using PixMapHandle = GWorldRecord*;
struct MovieAudioExtractionRecord;
using MovieAudioExtractionRef = MovieAudioExtractionRecord*;

enum : int16_t { nextTimeMediaSample = 1, nextTimeStep = 0x10, nextTimeEdgeOK = 0x4000 };

int32_t GetMovieTrackCount(Movie movie);
Track GetMovieIndTrack(Movie movie, int32_t index);  // from 1
Media GetTrackMedia(Track track);
// The media's type: 'vide' or 'soun'.
void GetMediaHandlerDescription(Media media, OSType* mediaType, unsigned char* creatorName,
                                OSType* creatorManufacturer);
TimeValue GetTrackDuration(Track track);
TimeValue GetTrackOffset(Track track);
int32_t GetMediaSampleCount(Media media);
// The sample descriptions of a media: one for a track read from a file (its
// codec and picture size, or its sound form), those added with the samples
// for a track of a new movie. Indexes from 1; GetMoviesError tells the result.
int32_t GetMediaSampleDescriptionCount(Media media);
void GetMediaSampleDescription(Media media, int32_t index, SampleDescriptionHandle description);
// The media data of a linear PCM sound track of a movie read from a file,
// in media time (the sample rate is the media's time scale): from the sample
// at `time` (or the first one after it), at most maxNumberOfSamples sample
// frames and at most maxSizeToGrow bytes (0: no limit of its own), into
// `data`, which grows to hold them. Each sample lasts 1; the description
// index is 1. eofErr at the end of the media; paramErr for a track of
// another kind or form.
OSErr GetMediaSample(Media media, Handle data, int32_t maxSizeToGrow, int32_t* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample, SampleDescriptionHandle sampleDescription,
                     int32_t* sampleDescriptionIndex, int32_t maxNumberOfSamples, int32_t* numberOfSamples,
                     int16_t* sampleFlags);
// A track's display matrix (always the identity here) and its kind.
struct MatrixRecord {
  Fixed matrix[3][3];
};
enum : int16_t {
  identityMatrixType = 0,
  translateMatrixType = 1,
  scaleMatrixType = 2,
  scaleTranslateMatrixType = 3,
  linearMatrixType = 4,
  linearTranslateMatrixType = 5,
  perspectiveMatrixType = 6
};
void GetTrackMatrix(Track track, MatrixRecord* matrix);
int16_t GetMatrixType(const MatrixRecord* matrix);
void GetMovieBox(Movie movie, Rect* box);
// The next sample time of the visual media from `time` ('eyes'): with
// nextTimeStep the one after the sample at `time`, else the sample at or
// before it; -1 when there is none.
void GetMovieNextInterestingTime(Movie movie, int16_t flags, int16_t numMediaTypes, const OSType* whichMediaTypes,
                                 TimeValue time, Fixed rate, TimeValue* interestingTime,
                                 TimeValue* interestingDuration);
void SetMovieTimeValue(Movie movie, TimeValue value);
TimeValue GetMovieTime(Movie movie, void* currentTime);
// Renders the picture at the movie's time into its graphics world.
void MoviesTask(Movie movie, int32_t maxMilliSecToUse);
OSErr NewGWorld(GWorldPtr* world, uint32_t pixelFormat, const Rect* bounds, void* cTable, void* device, uint32_t flags);
void DisposeGWorld(GWorldPtr world);
void GetMovieGWorld(Movie movie, GWorldPtr* port, void** device);
void SetMovieGWorld(Movie movie, GWorldPtr port, void* device);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
Boolean LockPixels(PixMapHandle pixMap);
void UnlockPixels(PixMapHandle pixMap);
Ptr GetPixBaseAddr(PixMapHandle pixMap);
int32_t GetPixRowBytes(PixMapHandle pixMap);

// Sound extraction (QuickTime 7).
struct AudioStreamBasicDescription {
  double mSampleRate;
  uint32_t mFormatID;  // 'lpcm'
  uint32_t mFormatFlags;
  uint32_t mBytesPerPacket;
  uint32_t mFramesPerPacket;
  uint32_t mBytesPerFrame;
  uint32_t mChannelsPerFrame;
  uint32_t mBitsPerChannel;
  uint32_t mReserved;
};
struct AudioChannelLayout {
  uint32_t mChannelLayoutTag;
  uint32_t mChannelBitmap;
  uint32_t mNumberChannelDescriptions;
};
struct AudioBuffer {
  uint32_t mNumberChannels;
  uint32_t mDataByteSize;
  void* mData;
};
struct AudioBufferList {
  uint32_t mNumberBuffers;
  AudioBuffer mBuffers[1];
};
struct TimeRecord {
  int64_t value;
  TimeScale scale;
  void* base;
};
enum : uint32_t {
  kQTPropertyClass_MovieAudioExtraction_Audio = QtFourCC("xaud"),
  kQTPropertyClass_MovieAudioExtraction_Movie = QtFourCC("xmov"),
  kQTMovieAudioExtractionAudioPropertyID_AudioStreamBasicDescription = QtFourCC("asbd"),
  kQTMovieAudioExtractionAudioPropertyID_AudioChannelLayout = QtFourCC("clay"),
  kQTMovieAudioExtractionMoviePropertyID_CurrentTime = QtFourCC("time"),
  kAudioFormatLinearPCM = QtFourCC("lpcm"),
  kAudioFormatFlagIsFloat = 1,
  kAudioFormatFlagIsSignedInteger = 4,
  kAudioFormatFlagIsPacked = 8,
  kQTMovieAudioExtractionComplete = 1,
};
OSStatus MovieAudioExtractionBegin(Movie movie, uint32_t flags, MovieAudioExtractionRef* session);
OSStatus MovieAudioExtractionEnd(MovieAudioExtractionRef session);
OSStatus MovieAudioExtractionGetPropertyInfo(MovieAudioExtractionRef session, uint32_t propertyClass, uint32_t id,
                                             uint32_t* type, uint32_t* size, uint32_t* flags);
OSStatus MovieAudioExtractionGetProperty(MovieAudioExtractionRef session, uint32_t propertyClass, uint32_t id,
                                         uint32_t size, void* value, uint32_t* sizeUsed);
OSStatus MovieAudioExtractionSetProperty(MovieAudioExtractionRef session, uint32_t propertyClass, uint32_t id,
                                         uint32_t size, const void* value);
OSStatus MovieAudioExtractionFillBuffer(MovieAudioExtractionRef session, uint32_t* numFrames, AudioBufferList* buffers,
                                        uint32_t* flags);

// 16.16 fixed-point helpers.
inline Fixed Long2Fix(int32_t value) { return Fixed(uint32_t(value) << 16); }

// Graphics worlds over pixels of the caller's (rows of rowBytes, top-down);
// the world never frees them. SetGWorld makes a world the current port.
OSErr NewGWorldFromPtr(GWorldPtr* world, uint32_t pixelFormat, const Rect* bounds, void* cTable, void* device,
                       uint32_t flags, Ptr baseAddress, int32_t rowBytes);
void SetGWorld(GWorldPtr port, void* device);
void GetGWorld(GWorldPtr* port, void** device);
inline void MacSetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  *r = Rect{top, left, bottom, right};
}

// New movies (see the header's comment). A track of a new movie is its own
// media's handle: GetTrackMedia gives the media NewTrackMedia made.
enum : int32_t {
  createMovieFileDeleteCurFile = int32_t(0x80000000u),  // replace a file that exists
  createMovieFileDontCreateResFile = 0x10000000,        // the movie in the data fork
};
enum : int16_t { smSystemScript = -1, movieInDataForkResID = -1, mediaSampleNotSync = 1 };
inline constexpr OSErr dupFNErr = -48;
OSErr CreateMovieFile(const FSSpec* file, OSType creator, int16_t scriptTag, int32_t flags, int16_t* resRefNum,
                      Movie* movie);
Track NewMovieTrack(Movie movie, Fixed width, Fixed height, int16_t volume);
Media NewTrackMedia(Track track, OSType mediaType, TimeScale scale, Handle dataRef, OSType dataRefType);
OSErr BeginMediaEdits(Media media);
OSErr EndMediaEdits(Media media);
// `size` bytes of `data` from `offset` as `numberOfSamples` samples of
// `durationPerSample` each, described by `description` (an image
// description for 'vide', a sound description for 'soun'); the first
// sample's media time comes back in `sampleTime`.
OSErr AddMediaSample(Media media, Handle data, int32_t offset, uint32_t size, TimeValue durationPerSample,
                     SampleDescriptionHandle description, int32_t numberOfSamples, int16_t sampleFlags,
                     TimeValue* sampleTime);
// The media's length and time scale (for a sound track read from a file,
// its sample rate).
TimeValue GetMediaDuration(Media media);
TimeScale GetMediaTimeScale(Media media);
// The media placed in its track from `trackStart` (movie time) on.
OSErr InsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
                           Fixed mediaRate);
// Writes the movie file: every track's samples and the movie's user data.
OSErr AddMovieResource(Movie movie, int16_t resRefNum, int16_t* resId, const unsigned char* resName);

// Standard compression. The image component ('scdi', 'imag') keeps spatial
// ('sptl'), temporal ('tprl') and data-rate ('drat') settings and its whole
// state as a block ('ssta', this runtime's serialisation: a block of
// another runtime is ignored), and compresses sequences of pictures with
// FFmpeg's encoder for the codec type: 'rpza', 'raw ', 'jpeg', 'png ',
// 'mp4v', 'avc1', 'h263', 'cvid', 'rle ' and 'SVQ1'. Each frame given gives
// its compressed sample back at once (no encoder delay). The sound component
// ('scdi', 'soun') keeps its compression type ('ssct'). Both take the
// exporters' settings blocks (bit rate and key-frame rate). The settings
// dialog answers "cancelled" (scUserCancelled).
using ImageDescriptionHandle = Handle;
inline constexpr ComponentResult scUserCancelled = 1;
ComponentResult SCGetInfo(ComponentInstance ci, OSType infoType, void* info);
ComponentResult SCSetInfo(ComponentInstance ci, OSType infoType, void* info);
ComponentResult SCSetSettingsFromAtomContainer(ComponentInstance ci, QTAtomContainer settings);
ComponentResult SCRequestSequenceSettings(ComponentInstance ci);
// The image description comes with the codec's global header as a 'glbl'
// extension atom after its 86 bytes, where the codec has one.
ComponentResult SCCompressSequenceBegin(ComponentInstance ci, PixMapHandle src, const Rect* srcRect,
                                        ImageDescriptionHandle* desc);
// The compressed frame stays in the component's own handle until the next.
ComponentResult SCCompressSequenceFrame(ComponentInstance ci, PixMapHandle src, const Rect* srcRect, Handle* data,
                                        int32_t* dataSize, int16_t* notSyncFlag);
ComponentResult SCCompressSequenceEnd(ComponentInstance ci);

// Sound converters from linear PCM to linear PCM or to a compressed format,
// of the same channels and rate. Linear PCM forms (of the same bits in and
// out): 'NONE' (as the machine keeps samples: 8 bits unsigned, wider ones
// signed little-endian), 'sowt' (signed little-endian), 'twos' (signed
// big-endian) and 'raw ' (8 bits unsigned). Compressed outputs, from 8- or
// 16-bit PCM, through FFmpeg's encoders: 'ima4' (IMA 4:1, packets of 64
// samples in 34 bytes a channel), 'alaw' and 'ulaw' (a byte a sample),
// 'mp4a' (AAC-LC, packets of 1024 samples) and 'alac' (Apple Lossless,
// packets of 4096). Other formats fail to open (badFormat).
//
// A compressed conversion hands out whole packets: an encoder holds some
// samples back, and SoundConverterEndConversion writes the rest (the last
// packet filled with silence where the format has no short one). Its output
// frames count packets (samples for 'alaw' and 'ulaw'). For the formats of
// variable packets (compression id variableCompression) the sizes of the
// packets of the last call come from SoundConverterGetInfo(siPacketSizes),
// and the codec's header, when the format has one, from
// siDecompressionParams: a 'wave' atom ('frma' with the format, 'glbl' with
// the header, a terminator) that the caller disposes of and appends to the
// track's sound description. SoundConverterGetBufferSizes reports an output
// size that also holds what the end of the conversion may write.
struct SoundComponentData {
  int32_t flags;
  OSType format;
  int16_t numChannels;
  int16_t sampleSize;
  uint32_t sampleRate;  // 16.16
  int32_t sampleCount;
  uint8_t* buffer;
  int32_t reserved;
};
struct CompressionInfo {
  int32_t recordSize;
  OSType format;
  int16_t compressionID;
  uint16_t samplesPerPacket;
  uint16_t bytesPerPacket;
  uint16_t bytesPerFrame;
  uint16_t bytesPerSample;
  uint16_t futureUse1;
};
struct SoundConverterRecord;
using SoundConverter = SoundConverterRecord*;
enum : OSType {
  siCompressionChannels = QtFourCC("cpct"),
  siCompressionFactor = QtFourCC("cmfa"),
  siDecompressionParams = QtFourCC("wave"),
  siCompressionOutputBitRate = QtFourCC("obrt"),  // SetInfo: bits per second (int32_t), before the conversion begins
  siPacketSizes = QtFourCC("pksz"),               // GetInfo: a SoundPacketSizes
};
enum : int16_t { notCompressed = 0, fixedCompression = -1, variableCompression = -2 };
// The packets the last conversion call wrote, in order; valid until the next.
struct SoundPacketSizes {
  int32_t count;
  const uint32_t* sizes;
};
inline constexpr OSErr siUnknownInfoType = -231;
inline constexpr OSErr badFormat = -206;
OSErr SoundConverterOpen(const SoundComponentData* input, const SoundComponentData* output, SoundConverter* sc);
OSErr SoundConverterClose(SoundConverter sc);
OSErr SoundConverterGetInfo(SoundConverter sc, OSType selector, void* info);
OSErr SoundConverterSetInfo(SoundConverter sc, OSType selector, void* info);
OSErr SoundConverterBeginConversion(SoundConverter sc);
OSErr SoundConverterGetBufferSizes(SoundConverter sc, uint32_t inputBytesTarget, uint32_t* inputFrames,
                                   uint32_t* inputBytes, uint32_t* outputBytes);
OSErr SoundConverterConvertBuffer(SoundConverter sc, const void* input, uint32_t inputFrames, void* output,
                                  uint32_t* outputFrames, uint32_t* outputBytes);
OSErr SoundConverterEndConversion(SoundConverter sc, void* output, uint32_t* outputFrames, uint32_t* outputBytes);
// The packet shape of a sound format (linear PCM: one sample a packet) and
// its compression id (notCompressed, fixedCompression or variableCompression).
OSErr GetCompressionInfo(int16_t compressionID, OSType format, int16_t numChannels, int16_t sampleSize,
                         CompressionInfo* info);
