/*
 * Turns a constant table of output formats into run-time rows and answers questions about them by
 * type, name or QuickTime code. CFormatTypes::BuildRows walks kRows once, leaves out entries the
 * running application does not get, and fills a heap-allocated CFormatType per remaining entry
 * with its multiplexer, writer, extensions, frame rates and TV settings. The first CFormatTypes
 * built publishes itself in sFormatTypes, which the static queries read, while the other lookups
 * search the object they are called on. Describe and BuiltInRows bypass the objects and read kRows
 * itself, so they also cover writer-only entries and work before a CFormatTypes exists.
 */
#include "graphengine/catalog/FormatTypes.h"

#include <algorithm>
#include <cmath>

#include "corekit/persist/ApplicationId.h"
#include "graphengine/catalog/EngineSwitches.h"
#include "graphengine/graph/WriterMakers.h"
#include "graphengine/system/DirectShowSystem.h"
#include "platform/dshow/guids.h"
#include "corekit/media/FilterIds.h"

namespace {

// Compared with StApplicationId::Id() when the rows are built. In a process with another id the
// playerRow entries get no CFormatType, so FindFileType returns null for them, though Describe
// still finds them.
constexpr ULONG kLyrafoldId = 34921;

// Applications that offer the portable-player rows 662, 660 and 661.
constexpr ULONG kPlayerApplications[] = {kLyrafoldId};

// Writers and multiplexers of the rows, by class id.
constexpr GUID kQuickTime3gpExport = mediafilters::CLSID_Qt3gpExport;
// The Mux constants go into a row's mux field and the Writer, Export and Encoder ones into
// writerId. The two fields end up in SetMuxId and SetFileWriterId, so an id put in the wrong one
// reaches the wrong setter with no compile error, both being plain GUIDs.
constexpr GUID kAnimatedGifMux = CLSID_FfAnimatedGifMux;
// Serves kSplitterQuickTimeAvi. The plain kSplitterAvi row has the same avi extension but goes
// through CLSID_AviDest and the standard file writer, so an extension does not identify a row.
constexpr GUID kQuickTimeAviExport = mediafilters::CLSID_QtAviExport;
constexpr GUID kFlacMux = CLSID_FfFlacMux;
constexpr GUID kFlcWriter = CLSID_FlcWriter;
constexpr GUID kImageFilesWriter = CLSID_PictureWriter;
constexpr GUID kMatroskaMux = CLSID_FfMatroskaMux;
// The ff rows share UWriterMakers::ff as their makeWriter, so it is the writerId, with the writer
// name, that tells one ff format from another. A new ff row needs its own id here.
constexpr GUID kffMpeg1Writer = CLSID_FfMpeg1Writer;
constexpr GUID kffMpeg1VcdWriter = CLSID_FfMpeg1VcdWriter;
constexpr GUID kMp3Mux = mediafilters::CLSID_Mp3Mux;
constexpr GUID kffMpeg2Writer = CLSID_FfMpeg2Writer;
constexpr GUID kffMpeg2SvcdWriter = CLSID_FfMpeg2SvcdWriter;
constexpr GUID kffMpeg2DvdWriter = CLSID_FfMpeg2DvdWriter;
constexpr GUID kQuickTimeMp4Export = mediafilters::CLSID_QtMp4Export;
constexpr GUID kQuickTimeiPhoneExport = mediafilters::CLSID_QtIPhoneExport;
constexpr GUID kQuickTimeiPodExport = mediafilters::CLSID_QtIPodExport;
constexpr GUID kQuickTimeAppleTvExport = mediafilters::CLSID_QtAppleTvExport;
constexpr GUID kffMpeg4PspWriter = CLSID_FfMpeg4PspWriter;
constexpr GUID kOggMux = CLSID_FfOggMux;
// Belongs to kSplitterMov, which has the same MooV code as kSplitterMovExport but sets
// quickTimeFilters. BuildRows therefore gives the two rows different configure flags, and the
// lookups by QuickTime code see just the export row.
constexpr GUID kQuickTimeEncoder = mediafilters::CLSID_QtEncoderFilter;
constexpr GUID kQuickTimeMovExport = mediafilters::CLSID_QtMovExport;
constexpr GUID kRealMediaWriter = CLSID_RealWriter;
constexpr GUID kWavMux = mediafilters::CLSID_WavMux;

using T = CFormatTypes;

// Audio format tags a device copy keeps.
constexpr ULONG kMp3Tag = 0x0055, kAacTag = 0x00FF, kWma1Tag = 0x0160, kWma2Tag = 0x0161;

// The setting groups of the rows.
constexpr LONG kVideo = kInterfaceVideo;
constexpr LONG kAudio = kInterfaceAudio;
// Joined bits: a row carrying this value has both the video and the audio group. DivX and Xvid
// state no interface type in the table because they take this one over from the AVI row.
constexpr LONG kVideoAudio = kInterfaceVideo | kInterfaceAudio;
// Stands alone in the plain profile rows. kSplitterWmvProfileCustom joins it with kVideoAudio, so
// that row has the profile group and the separate video and audio groups at once.
constexpr LONG kWmProfile = kInterfaceWmProfile;
constexpr LONG kRealMedia = kVideoAudio | kInterfaceRmProfile | kInterfaceVideoComplexity | kInterfaceFrameRate |
                            kInterfaceAudioComplexity;

// The rows in table order; the writer-only rows after them.
// clang-format off
constexpr SFormatRow kRows[] = {
    {.type = kSplitter3gp,
     .videoText = T::kVideoGsmText,
     .interfaceType = kVideoAudio,
     .videoExtension = "3gp",
     .writerId = kQuickTime3gpExport,
     .quickTimeCode = FourCC("3gpp"),
     .writerFamily = EWriterFamily::kQuickTimeExport,
     .writerName = "QuickTime 3GP Export",
     .makeWriter = &UWriterMakers::QuickTime3gpExport,
     .quickTimeEngine = true,
     .videoCodecNames = {"MPEG-4 Video"},
     .qtExportFile = EQtExportFile::k3gp},
    {.type = kSplitter3g2,
     .videoText = T::kVideoCdmaText,
     .interfaceType = kVideoAudio,
     .videoExtension = "3g2",
     .writerId = kQuickTime3gpExport,
     .quickTimeCode = FourCC("3gpp"),
     .writerFamily = EWriterFamily::kQuickTimeExport,
     .writerName = "QuickTime 3GP Export",
     .makeWriter = &UWriterMakers::QuickTime3gpExport,
     .quickTimeEngine = true,
     .videoCodecNames = {"MPEG-4 Video"},
     .qtExportFile = EQtExportFile::k3g2},
    {.type = kSplitterAiff,
     .audioText = T::kAudioAiffText,
     .interfaceType = kAudio,
     .audioExtension = "aif",
     .writerFamily = EWriterFamily::kQuickTimeAif,
     .writerName = "QuickTime AIF Export",
     .makeWriter = &UWriterMakers::QuickTimeAifExport,
     .quickTimeEngine = true},
    {.type = kSplitterAnimatedGif,
     .videoText = T::kVideoAnimatedGifText,
     .interfaceType = kVideo,
     .videoExtension = "gif",
     .mux = kAnimatedGifMux,
     .allowLoop = true,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile},
    {.type = kSplitterAvi,
     .videoText = T::kVideoAviText,
     .audioText = T::kAudioAviText,
     .interfaceType = kVideoAudio,
     .videoExtension = "avi",
     .audioExtension = "avi",
     .mux = CLSID_AviDest,
     .minimumFrameRate = 2.5,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile,
     .dvOutput = true,
     .plainPcm = true,
     .allowsRemux = true,
     .mp3Warning = true},
    {.type = kSplitterQuickTimeAvi,
     .videoText = T::kVideoQuickTimeAviText,
     .interfaceType = kVideoAudio,
     .videoExtension = "avi",
     .writerId = kQuickTimeAviExport,
     .quickTimeCode = FourCC("VfW "),
     .supportTags = true,
     .writerFamily = EWriterFamily::kQuickTimeExport,
     .writerName = "QuickTime AVI Export",
     .makeWriter = &UWriterMakers::QuickTimeAviExport,
     .qtExportFile = EQtExportFile::kAvi},
    {.type = kSplitterAviDv,
     .videoText = T::kVideoAviDvText,
     .interfaceType = kVideoAudio,
     .videoExtension = "avi",
     .mux = CLSID_DVMux,
     .mux2 = CLSID_AviDest,
     .tv = ETvSet::kDv,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile,
     .dvOutput = true,
     .carriesDv = true,
     .plainPcm = true},
    {.type = kSplitterFlac,
     .audioText = T::kAudioFlacText,
     .interfaceType = kAudio,
     .audioExtension = "flac",
     .mux = kFlacMux,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile},
    {.type = kSplitterDivx,
     .alias = kSplitterAvi,
     .videoText = T::kVideoDivxText,
     .videoExtension = "divx",
     .aliasFilter = "divx",
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile,
     .installMessage = "Please install DivX codecs to output to DivX files.",
     .plainPcm = true,
     .allowsRemux = true,
     .mp3Warning = true},
    {.type = kSplitterDv,
     .videoText = T::kVideoDvText,
     .interfaceType = kVideoAudio,
     .videoExtension = "dv",
     .mux = CLSID_DVMux,
     .tv = ETvSet::kDv,
     .writerFamily = EWriterFamily::kOwnFile,
     .writerName = "Ombrelle File Writer",
     .makeWriter = &UWriterMakers::OwnFile,
     .dvOutput = true,
     .carriesDv = true,
     .plainPcm = true,
     .allowsRemux = true},
    {.type = kSplitterQuickTimeDv,
     .videoText = T::kVideoQuickTimeDvText,
     .interfaceType = kVideoAudio,
     .videoExtension = "dv",
     .quickTimeCode = FourCC("dvc!"),
     .tv = ETvSet::kDv,
     .writerFamily = EWriterFamily::kQuickTimeExport,
     .writerName = "QuickTime DV Export",
     .makeWriter = &UWriterMakers::QuickTimeDvExport,
     .quickTimeEngine = true,
     .qtExportFile = EQtExportFile::kDv},
    {.type = kSplitterQuickTimeDvPro,
     .videoText = T::kVideoQuickTimeDvProText,
     .interfaceType = kVideoAudio,
     .videoExtension = "dv",
     .quickTimeCode = FourCC("dvc!"),
     .tv = ETvSet::kDvPro,
     .writerFamily = EWriterFamily::kQuickTimeExport,
     .writerName = "QuickTime DV Export",
     .makeWriter = &UWriterMakers::QuickTimeDvExport,
     .quickTimeEngine = true,
     .qtExportFile = EQtExportFile::kDvPro},
    {.type = kSplitterFlc,
     .videoText = T::kVideoQuickTimeFlcText,
     .interfaceType = kVideo,
     .videoExtension = "flc",
     .writerId = kFlcWriter,
     .writerFamily = EWriterFamily::kQuickTimeFlc,
     .writerName = "QuickTime FLC Export",
     .makeWriter = &UWriterMakers::QuickTimeFlcExport,
     .quickTimeEngine = true},
    {.type = kSplitterImageFiles,
     .videoText = T::kVideoImageFilesText,
     .interfaceType = kVideo,
     .videoExtension = "Images",
     .writerId = kImageFilesWriter,
     .writerFamily = EWriterFamily::kImageFiles,
     .writerName = "File Writer",
     .makeWriter = &UWriterMakers::ImageFiles,
     .videoCodecNames = {"JPG"}},
    {.type = kSplitterImageUpload,
     .videoText = T::kVideoImageUploadText,
     .interfaceType = kVideo,
     .notOffered = true,
     .writerFamily = EWriterFamily::kFtpUpload,
     .writerName = "File Writer",
     .makeWriter = &UWriterMakers::FtpUpload,
     .videoCodecNames = {"JPG"}},
    {.type = kSplitterMatroska,
     .videoText = T::kVideoMatroskaText,
     .audioText = T::kAudioMkaText,
     .interfaceType = kVideoAudio,
     .videoExtension = "mkv",
     .audioExtension = "mka",
     .mux = kMatroskaMux,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile,
     .installMessage = "Please install Matroska Pack to output to Matroska files.",
     .dvOutput = true,
     .plainPcm = true,
     .allowsRemux = true},
    {.type = kSplitterffMpeg1,
     .videoText = T::kVideoffMpeg1Text,
     .audioText = T::kAudioffMpeg1Text,
     .interfaceType = kVideoAudio,
     .videoExtension = "mpg",
     .audioExtension = "mpa",
     .writerId = kffMpeg1Writer,
     .mpegFrameRates = true,
     .writerFamily = EWriterFamily::kff,
     .writerName = "ff MPEG1 Writer",
     .makeWriter = &UWriterMakers::ff},
    {.type = kSplitterffMpeg1Vcd,
     .videoText = T::kVideoffMpeg1VcdText,
     .interfaceType = kVideoAudio,
     .videoExtension = "dat",
     .writerId = kffMpeg1VcdWriter,
     .tv = ETvSet::kVcd,
     .writerFamily = EWriterFamily::kff,
     .writerName = "ff MPEG1 VCD Writer",
     .makeWriter = &UWriterMakers::ff},
    {.type = kSplitterMp3,
     .audioText = T::kAudioMp3Text,
     .interfaceType = kAudio,
     .audioExtension = "mp3",
     .mux = kMp3Mux,
     .supportTags = true,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile,
     .allowsRemux = true,
     .audioCodecNames = {CDirectShowSystem2::sLameDllText},
     .copyAudioCodes = {kMp3Tag}},
    {.type = kSplitterffMpeg2,
     .videoText = T::kVideoffMpeg2Text,
     .interfaceType = kVideoAudio,
     .videoExtension = "mpg",
     .audioExtension = "mpa",
     .writerId = kffMpeg2Writer,
     .mpegFrameRates = true,
     .writerFamily = EWriterFamily::kff,
     .writerName = "ff MPEG2 Writer",
     .makeWriter = &UWriterMakers::ff},
    {.type = kSplitterffMpeg2Svcd,
     .videoText = T::kVideoffMpeg2SvcdText,
     .interfaceType = kVideoAudio,
     .videoExtension = "dat",
     .writerId = kffMpeg2SvcdWriter,
     .tv = ETvSet::kSvcd,
     .writerFamily = EWriterFamily::kff,
     .writerName = "ff MPEG2 SVCD Writer",
     .makeWriter = &UWriterMakers::ff},
    {.type = kSplitterffMpeg2Dvd,
     .videoText = T::kVideoffMpeg2DvdText,
     .interfaceType = kVideoAudio,
     .videoExtension = "vob",
     .writerId = kffMpeg2DvdWriter,
     .tv = ETvSet::kDvd,
     .writerFamily = EWriterFamily::kff,
     .writerName = "ff MPEG2 DVD Writer",
     .makeWriter = &UWriterMakers::ff},
    {.type = kSplitterMpeg4,
     .videoText = T::kVideoMpeg4Text,
     .audioText = T::kAudioMpeg4Text,
     .interfaceType = kVideoAudio,
     .videoExtension = "mp4",
     .audioExtension = "m4a",
     .writerId = kQuickTimeMp4Export,
     .quickTimeCode = FourCC("mpg4"),
     .writerFamily = EWriterFamily::kQuickTimeExport,
     .writerName = "QuickTime MP4 Export",
     .makeWriter = &UWriterMakers::QuickTimeMp4Export,
     .quickTimeEngine = true,
     .exactExportSettings = true,
     .videoCodecNames = {"MPEG-4 Video"},
     .qtExportFile = EQtExportFile::kMp4,
     .copyAudioCodes = {kAacTag},
     .copyVideoCodes = {MAKEFOURCC('H', '2', '6', '4'), MAKEFOURCC('A', 'V', 'C', '1'), MAKEFOURCC('M', 'P', '4', 'V')},
     .copyAudioExtensions = {"m4a"},
     .copyVideoExtensions = {"m4v", "mp4"}},
    {.type = kSplitteriPhone,
     .videoText = T::kVideoiPhoneText,
     .interfaceType = kVideoAudio,
     .videoExtension = "m4v",
     .writerId = kQuickTimeiPhoneExport,
     .quickTimeCode = FourCC("M4VP"),
     .postProcessing = 1,
     .playerRow = true,
     .writerFamily = EWriterFamily::kQuickTimeExport,
     .writerName = "QuickTime iPhone Export",
     .makeWriter = &UWriterMakers::QuickTimeiPhoneExport,
     .quickTimeEngine = true,
     .exactExportSettings = true},
    {.type = kSplitteriPod,
     .videoText = T::kVideoiPodText,
     .interfaceType = kVideoAudio,
     .videoExtension = "m4v",
     .writerId = kQuickTimeiPodExport,
     .quickTimeCode = FourCC("M4V "),
     .postProcessing = 1,
     .playerRow = true,
     .writerFamily = EWriterFamily::kQuickTimeExport,
     .writerName = "QuickTime iPod Export",
     .makeWriter = &UWriterMakers::QuickTimeiPodExport,
     .quickTimeEngine = true,
     .exactExportSettings = true},
    {.type = kSplitterAppleTv,
     .videoText = T::kVideoAppleTvText,
     .interfaceType = kVideoAudio,
     .videoExtension = "m4v",
     .writerId = kQuickTimeAppleTvExport,
     .quickTimeCode = FourCC("M4VH"),
     .postProcessing = 1,
     .playerRow = true,
     .writerFamily = EWriterFamily::kQuickTimeExport,
     .writerName = "QuickTime Apple TV Export",
     .makeWriter = &UWriterMakers::QuickTimeAppleTvExport,
     .quickTimeEngine = true,
     .exactExportSettings = true},
    {.type = kSplitterffMpeg4Psp,
     .videoText = T::kVideoffMpeg4PspText,
     .interfaceType = kVideoAudio,
     .videoExtension = "mp4",
     .writerId = kffMpeg4PspWriter,
     .writerFamily = EWriterFamily::kff,
     .writerName = "ff MPEG4 PSP Writer",
     .makeWriter = &UWriterMakers::ff,
     .numberedPlayerFiles = true},
    {.type = kSplitterOgg,
     .videoText = T::kVideoOggText,
     .audioText = T::kAudioOggText,
     .interfaceType = kVideoAudio,
     .videoExtension = "ogm",
     .audioExtension = "ogg",
     .mux = kOggMux,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile,
     .installMessage = "Please install OGG DirectShow filters to output to OGG files.",
     .dvOutput = true,
     .plainPcm = true,
     .allowsRemux = true,
     .audioCodecNames = {"Vorbis Encoder"}},
    {.type = kSplitterMov,
     .videoText = T::kVideoMovText,
     .audioText = T::kAudioMovText,
     .interfaceType = kVideoAudio,
     .videoExtension = "mov",
     .audioExtension = "mov",
     .writerId = kQuickTimeEncoder,
     .quickTimeCode = FourCC("MooV"),
     .quickTimeFilters = true,
     .supportTags = true,
     .writerFamily = EWriterFamily::kQuickTimeFile,
     .writerName = "QuickTime Writer",
     .makeWriter = &UWriterMakers::QuickTimeFile,
     .videoCodecNames = {"MPEG-4 Video"},
     .audioCodecNames = {"IMA 4:1"}},
    {.type = kSplitterMovExport,
     .videoText = T::kVideoMovExportText,
     .audioText = T::kAudioMovExportText,
     .interfaceType = kVideoAudio,
     .videoExtension = "mov",
     .audioExtension = "mov",
     .writerId = kQuickTimeMovExport,
     .quickTimeCode = FourCC("MooV"),
     .supportTags = true,
     .writerFamily = EWriterFamily::kQuickTimeExport,
     .writerName = "QuickTime Export",
     .makeWriter = &UWriterMakers::QuickTimeMovExport,
     .quickTimeEngine = true,
     .videoCodecNames = {"MPEG-4 Video"},
     .qtExportFile = EQtExportFile::kMovie},
    {.type = kSplitterRealMedia,
     .videoText = T::kVideoRealMediaText,
     .audioText = T::kAudioRealAudioText,
     .interfaceType = kRealMedia,
     .videoExtension = "rm,rmvb",
     .audioExtension = "ra",
     .writerId = kRealMediaWriter,
     .writerFamily = EWriterFamily::kRealMedia,
     .writerName = "RealMedia Writer",
     .makeWriter = &UWriterMakers::RealMedia},
    {.type = kSplitterWav,
     .audioText = T::kAudioWavText,
     .interfaceType = kAudio,
     .audioExtension = "wav",
     .mux = kWavMux,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile,
     .plainPcm = true,
     .allowsRemux = true},
    {.type = kSplitterWmv,
     .videoText = T::kVideoWmvText,
     .audioText = T::kAudioWmaText,
     .interfaceType = kVideoAudio,
     .videoExtension = "wmv",
     .audioExtension = "wma",
     .supportTags = true,
     .writerFamily = EWriterFamily::kWmCodec,
     .writerName = "WMV Writer",
     .makeWriter = &UWriterMakers::WmCodec,
     .installMessage = "Please install Windows Media Format 9 runtime to output to Windows Media files.",
     .windowsMedia = true,
     .videoCodecNames = {"Windows Media Video 9", "Windows Media Video 8", "Windows Media Video"},
     .videoCodecsOf = kSplitterWmv,
     .audioCodecNames = {"Windows Media Audio 9", "Windows Media Audio 8", "Windows Media Audio"},
     .copyAudioCodes = {kWma1Tag, kWma2Tag},
     .copyVideoCodes = {MAKEFOURCC('W', 'M', 'V', '1'), MAKEFOURCC('W', 'M', 'V', '2'), MAKEFOURCC('W', 'M', 'V', '3')},
     .copyAudioExtensions = {"wma"},
     .copyVideoExtensions = {"wmv"}},
    {.type = kSplitterWmvProfile,
     .videoText = T::kVideoWmvProfileText,
     .audioText = T::kAudioWmaProfileText,
     .interfaceType = kWmProfile,
     .videoExtension = "wmv",
     .audioExtension = "wma",
     .supportTags = true,
     .writerFamily = EWriterFamily::kWmProfile,
     .writerName = "WMV Writer",
     .makeWriter = &UWriterMakers::WmProfile,
     .installMessage = "Please install Windows Media Format 9 runtime to output to Windows Media files.",
     .windowsMedia = true,
     .windowsMediaProfile = true,
     .keepsInputSize = true,
     .evenFrameSize = true},
    {.type = kSplitterWmvProfileResized,
     .videoText = T::kVideoWmvProfileResizedText,
     .interfaceType = kWmProfile,
     .videoExtension = "wmv",
     .supportTags = true,
     .notOffered = true,
     .writerFamily = EWriterFamily::kWmProfileResizing,
     .writerName = "WMV Writer",
     .makeWriter = &UWriterMakers::WmProfileResizing,
     .windowsMedia = true,
     .windowsMediaProfile = true,
     .keepsInputSize = true},
    {.type = kSplitterWmvProfileCustom,
     .videoText = T::kVideoWmvProfileResizedText,
     .audioText = T::kAudioWmaProfileText,
     .interfaceType = kVideoAudio | kWmProfile,
     .videoExtension = "wmv",
     .audioExtension = "wma",
     .supportTags = true,
     .writerFamily = EWriterFamily::kWmProfileResizingWithBitrate,
     .writerName = "WMV Writer",
     .makeWriter = &UWriterMakers::WmProfileResizingWithBitrate,
     .windowsMedia = true,
     .windowsMediaProfile = true,
     .evenFrameSize = true,
     .videoCodecNames = {"Windows Media Video 9", "Windows Media Video 8", "Windows Media Video"},
     .videoCodecsOf = kSplitterWmv,
     .audioCodecNames = {"Windows Media Audio 9", "Windows Media Audio 8", "Windows Media Audio"}},
    {.type = kSplitterXvid,
     .alias = kSplitterAvi,
     .videoText = T::kVideoXvidText,
     .videoExtension = "xvid",
     .aliasFilter = "xvid",
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile,
     .installMessage = "Please install Xvid codecs to output to Xvid files.",
     .plainPcm = true,
     .allowsRemux = true,
     .mp3Warning = true},
    {.type = kSplitterMpeg1,
     .writerOnly = true,
     .writerFamily = EWriterFamily::kHalvindMpeg,
     .writerName = "Halvind MPEG Writer",
     .makeWriter = &UWriterMakers::HalvindMpeg,
     .streamCodes = {.plain = 0, .ntsc = 0, .pal = 0}},
    {.type = kSplitterMpeg1Vcd,
     .writerOnly = true,
     .writerFamily = EWriterFamily::kHalvindMpeg,
     .writerName = "Halvind MPEG Writer",
     .makeWriter = &UWriterMakers::HalvindMpeg,
     .streamCodes = {.ntsc = 5, .pal = 1}},
    {.type = kSplitterMpeg2,
     .writerOnly = true,
     .writerFamily = EWriterFamily::kHalvindMpeg,
     .writerName = "Halvind MPEG Writer",
     .makeWriter = &UWriterMakers::HalvindMpeg,
     .plainPcm = true,
     .streamCodes = {.plain = 2, .ntsc = 2, .pal = 2}},
    {.type = kSplitterMpeg2Svcd,
     .writerOnly = true,
     .writerFamily = EWriterFamily::kHalvindMpeg,
     .writerName = "Halvind MPEG Writer",
     .makeWriter = &UWriterMakers::HalvindMpeg,
     .streamCodes = {.ntsc = 6, .pal = 3}},
    {.type = kSplitterMpeg2Dvd,
     .writerOnly = true,
     .writerFamily = EWriterFamily::kHalvindMpeg,
     .writerName = "Halvind MPEG Writer",
     .makeWriter = &UWriterMakers::HalvindMpeg,
     .streamCodes = {.ntsc = 7, .pal = 4}},
    {.type = kSplitterMpeg2Stream,
     .writerOnly = true,
     .notOffered = true,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile},
    {.type = kSplitter3dv,
     .writerOnly = true,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile,
     .plainPcm = true,
     .mp3Warning = true},
    {.type = kSplitter3ivx,
     .writerOnly = true,
     .writerFamily = EWriterFamily::kStandardFile,
     .writerName = "Standard File Writer",
     .makeWriter = &UWriterMakers::StandardFile},
    {.type = kSplitterFlash,
     .writerOnly = true,
     .writerFamily = EWriterFamily::kFlash,
     .writerName = "Flash Writer",
     .makeWriter = &UWriterMakers::Flash},
    {.type = kSplitterffSwf,
     .writerId = CLSID_FfSwfWriter,
     .writerOnly = true,
     .writerFamily = EWriterFamily::kff,
     .writerName = "ff SWF Writer",
     .makeWriter = &UWriterMakers::ff},
    {.type = kSplitterffFlv,
     .writerId = CLSID_FfFlvWriter,
     .writerOnly = true,
     .writerFamily = EWriterFamily::kff,
     .writerName = "ff FLV Writer",
     .makeWriter = &UWriterMakers::ff},
};
// clang-format on

void AddDvAudio(CTvCodecOption* option) {
  // The last figure is the byte rate of uncompressed sound: samples per second times channels
  // times bytes per sample. For this line that is 32000 * 2 * 2 = 128000; the next two give 44100
  // * 4 = 176400 and 48000 * 4 = 192000. A change to one of the first three figures has to be
  // carried into the fourth by hand.
  option->AddAudioSetting(32000, 2, 16, 128000);
  option->AddAudioSetting(44100, 2, 16, 176400);
  option->AddAudioSetting(48000, 2, 16, 192000);
}

// Adds the four DVD picture sizes for one TV system. The caller picks both heights: 480 and 240
// for NTSC, 576 and 288 for PAL. The pair of bit rates shrinks with the picture, from 1000000 to
// 7000000 at 720 wide down to 256000 to 2500000 for the smallest.
void AddDvdSizes(CTvCodecOption* option, USHORT height, USHORT lowHeight) {
  option->AddVideoSetting(720, height, 1000000, 7000000);
  option->AddVideoSetting(704, height, 1000000, 7000000);
  option->AddVideoSetting(352, height, 500000, 4000000);
  // The one size at reduced height, 352x240 or 352x288; the three before it use the full height of
  // the TV system.
  option->AddVideoSetting(352, lowHeight, 256000, 2500000);
}

// Gives a row its NTSC and PAL options for one family of formats. Settings are appended to
// whatever option row->Add returns, and Add hands back an existing option of the same TV type, so
// a second call on one row would append the settings again instead of replacing them.
void AddTvOptions(CFormatType* row, ETvSet set) {
  // Must come before the loop: Add creates an option as soon as it is called, so without this
  // return a row with no TV set would get two options holding no settings.
  if (set == ETvSet::kNone) return;
  for (ETvType tv : {kTvNtsc, kTvPal}) {
    bool ntsc = tv == kTvNtsc;
    // The option is put into the row's list first and filled through this pointer afterwards.
    CTvCodecOption* option = row->Add(tv);
    switch (set) {
      case ETvSet::kNone:
        break;
      case ETvSet::kDv:
        // 720x480 for NTSC, 720x576 for PAL. No bit rates are passed here, unlike in the VCD, SVCD
        // and DVD cases.
        option->AddVideoSetting(720, ntsc ? 480 : 576);
        AddDvAudio(option);
        break;
      // Same picture sizes as kDv, but sound at 48000 Hz alone, which is why AddDvAudio with its
      // three sample rates is not used.
      case ETvSet::kDvPro:
        option->AddVideoSetting(720, ntsc ? 480 : 576);
        option->AddAudioSetting(48000, 2, 16, 192000);
        break;
      case ETvSet::kVcd:
        // The lower and upper rate are equal because Video CD runs at a fixed 1150 kbit/s. The
        // picture is 352x240 for NTSC and 352x288 for PAL.
        option->AddVideoSetting(352, ntsc ? 240 : 288, 1150000, 1150000);
        // Here the last figure is a compressed bit rate, 224 kbit/s, and not the byte rate used
        // for DV; uncompressed sound in this format would give 44100 * 2 * 2 = 176400.
        option->AddAudioSetting(44100, 2, 16, 224000);
        break;
      case ETvSet::kSvcd:
        // Unlike VCD the rate may vary, between 500000 and 2600000, and the width is 480 at full
        // height: 480x480 or 480x576.
        option->AddVideoSetting(480, ntsc ? 480 : 576, 500000, 2600000);
        option->AddAudioSetting(44100, 2, 16, 224000);
        break;
      case ETvSet::kDvd:
        AddDvdSizes(option, ntsc ? 480 : 576, ntsc ? 240 : 288);
        // Seven settings for each TV system, alike but for the bit rate. The 192000 in this list
        // is a compressed rate and matches the DV byte rate for 48000 Hz by coincidence of
        // numbers.
        for (ULONG bitrate : {128000u, 160000u, 192000u, 224000u, 256000u, 320000u, 384000u})
          option->AddAudioSetting(48000, 2, 16, bitrate);
        break;
    }
  }
}

// Scans the whole list, so another application gets the player rows by having its id added to
// kPlayerApplications; nothing else needs to change.
bool OffersPlayerRows(ULONG id) {
  return std::find(std::begin(kPlayerApplications), std::end(kPlayerApplications), id) != std::end(kPlayerApplications);
}

// Frame rates are stored as whole thousandths, so that they can be compared and removed exactly.
// The cast cuts towards zero, and adding 0.5 first turns that into rounding to the nearest for
// rates of zero and above: a product just under 29970 for 29.97 becomes 29970, where a bare cast
// would give 29969.
LONG Thousandths(double rate) { return static_cast<LONG>(rate * 1000 + 0.5); }

}  // namespace

// CFormatType

CFormatType::CFormatType()
    : mSplitterType(kSplitterNone),
      mAlias(kSplitterNone),
      mInterfaceType(0),
      mAllowLoop(false),
      mMuxId(GUID_NULL),
      mMux2Id(GUID_NULL),
      mFileWriterId(GUID_NULL),
      mSupportTags(false),
      mMinimumFrameRate(0),
      mConfigureFlag(kConfigureFilters),
      mFlag1(0),
      mPostProcessingFlag(0),
      mTvOptions(CTvCodecOption::kType, nullptr),
      mTested(false),
      mLoaded(false) {}

// Memberwise copy, which CopyFileType relies on. A member added to the class is copied without
// further work, but a raw owning pointer among them would end up shared by both rows.
CFormatType::CFormatType(const CFormatType& other) = default;
CFormatType& CFormatType::operator=(const CFormatType& other) = default;
CFormatType::~CFormatType() = default;

// Splits the text at its first comma into a first and a second extension: "rm,rmvb" gives rm and
// rmvb. Text after a further comma would stay in the second one, and spaces are kept, so the table
// writes the pair without any.
void CFormatType::SetVideoExtension(const char* text) {
  CString all(text);
  int comma = all.Find(',');
  if (comma < 0) {
    mVideoExtension = all;
    // Without a comma both members get the same text, so asking for the second extension of an mp4
    // row still yields mp4 and callers need not know how many a row has.
    mVideoExtension2 = all;
  } else {
    mVideoExtension = all.Left(comma);
    mVideoExtension2 = all.Mid(comma + 1);
  }
}

// The video text is the one that may hold a pair; the audio text is handed on whole, so a comma in
// it would not be split here.
void CFormatType::SetExtensions(const char* video, const char* audio) {
  SetVideoExtension(video);
  SetAudioExtension(audio);
}

// Linear search for the option of one TV type. It returns null for a row without TV settings, such
// as the plain AVI row, so callers must test the result.
CTvCodecOption* CFormatType::Find(ETvType type) const {
  for (int i = 0; i < GetTvOptionCount(); ++i)
    if (GetTvOption(i)->GetTvType() == type) return GetTvOption(i);
  return nullptr;
}

// Finds or creates: a row gets at most one option per TV type through this path, and the caller
// can add settings to the result without asking which case applied.
CTvCodecOption* CFormatType::Add(ETvType type) {
  CTvCodecOption* option = Find(type);
  if (option) return option;
  option = new CTvCodecOption;
  // The type is set before the option enters the list, since Find recognises an option by its type
  // alone.
  option->SetTvType(type);
  AddTvOption(option);
  return option;
}

// The caller gives up the option with this call: either the list takes it or, when Add reports a
// negative index, it is deleted here. Unlike Add(ETvType), this does not look for an option of the
// same TV type, and of two such options Find returns the earlier.
void CFormatType::AddTvOption(CTvCodecOption* option) {
  if (mTvOptions.Add(option) < 0) delete option;
}

void CFormatType::RemoveTvOption(CTvCodecOption* option) { mTvOptions.Remove(option); }

// Adding and removing use the same conversion, so a rate is found again even if it differs
// slightly as a double: 29.97 and 29.9701 both become 29970.
void CFormatType::AddFrameRate(double rate) { mFrameRates.Add(Thousandths(rate)); }
void CFormatType::RemoveFrameRate(double rate) { mFrameRates.Remove(Thousandths(rate)); }

// Fits a wanted rate to what the format can take. A row with a list of rates returns one from that
// list and ignores the minimum; a row without a list accepts any rate from its minimum upwards.
double CFormatType::FindBestFitFrameRate(double rate) const {
  int count = GetFrameRateCount();
  // With the AVI row's minimum of 2.5, a request for 1 becomes 2.5 and a request for 25 stays 25.
  // The return also protects GetFrameRate(0) below, which needs at least one entry.
  if (count == 0) return rate < mMinimumFrameRate ? mMinimumFrameRate : rate;
  double best = GetFrameRate(0);
  for (int i = 1; i < count; ++i) {
    double candidate = GetFrameRate(i);
    // The strict comparison keeps the earlier entry on a tie, so the order of the list matters.
    // With the MPEG rates, 23.976 gives 24, and 40, equally far from 30 and 50, gives 30 because
    // 30 was added first. Requests outside the list get its nearest end: 15 gives 24 and 120 gives
    // 60.
    if (std::fabs(candidate - rate) < std::fabs(best - rate)) best = candidate;
  }
  return best;
}

// CFormatTypes

CFormatTypes* CFormatTypes::sFormatTypes = nullptr;

// The rows are complete before the object is published, so static queries do not meet a
// half-filled table. A further instance builds its own rows but leaves sFormatTypes alone, and
// static methods such as SupportedByApp keep answering from the published one.
CFormatTypes::CFormatTypes() {
  BuildRows();
  if (!sFormatTypes) sFormatTypes = this;
}

// Unpublishes before the rows are deleted, so that the static queries find null instead of rows
// being torn down. Destroying an instance that was not the published one leaves the pointer as it
// is.
CFormatTypes::~CFormatTypes() {
  if (sFormatTypes == this) sFormatTypes = nullptr;
  CleanFileTypes();
}

// Fills mRows in table order, which decides the answer wherever a lookup returns the first match.
// It appends without clearing, so a second call on the same object would double the rows.
void CFormatTypes::BuildRows() {
  ULONG application = StApplicationId::Id();
  for (const SFormatRow& entry : kRows) {
    // Writer-only entries, for instance kSplitterFlash, exist for Describe and BuiltInRows and get
    // no CFormatType. Player entries are dropped in the same way unless the application is listed.
    if (entry.writerOnly || (entry.playerRow && !OffersPlayerRows(application))) continue;
    // The alias overload looks up its base among the rows already added, so the base has to stand
    // earlier in kRows. AVI precedes DivX and Xvid for this reason; were it moved behind them,
    // both would come back null and be dropped without a message.
    CFormatType* row = entry.alias != kSplitterNone
                           ? AddFileType(entry.type, entry.alias, entry.videoText, entry.audioText)
                           : AddFileType(entry.type, entry.videoText, entry.audioText, entry.interfaceType);
    if (!row) continue;
    row->SetExtensions(entry.videoExtension, entry.audioExtension);
    // An alias row stops here with its extensions and filter text. Running on would overwrite the
    // multiplexer just copied from the base with the entry's own, which the DivX and Xvid entries
    // do not state. The remaining members keep their constructor values and are not inherited from
    // the base.
    if (entry.alias != kSplitterNone) {
      row->SetAliasFilter(entry.aliasFilter);
      continue;
    }
    row->SetMuxId(entry.mux);
    row->SetMux2Id(entry.mux2);
    row->SetFileWriterId(entry.writerId);
    // Entries without a code keep the constructor's kConfigureFilters and zero flag. An entry with
    // a code becomes kConfigureQuickTime unless it sets quickTimeFilters; kSplitterMov does, so it
    // stores MooV in mFlag1 yet stays with kConfigureFilters.
    if (entry.quickTimeCode) {
      row->SetConfigureFlag(entry.quickTimeFilters ? kConfigureFilters : kConfigureQuickTime);
      row->SetFlag1(entry.quickTimeCode);
    }
    row->SetAllowLoop(entry.allowLoop);
    row->SetSupportTags(entry.supportTags);
    row->SetMinimumFrameRate(entry.minimumFrameRate);
    row->SetPostProcessingFlag(entry.postProcessing);
    // Applies to the plain ff MPEG-1 and MPEG-2 rows. Adding the rates in rising order makes
    // FindBestFitFrameRate settle ties on the lower one.
    if (entry.mpegFrameRates)
      for (double rate : {24.0, 25.0, 29.97, 30.0, 50.0, 60.0}) row->AddFrameRate(rate);
    AddTvOptions(row, entry.tv);
  }
}

// Creates the row, appends it and returns it for further filling. This object keeps ownership: the
// row is deleted in CleanFileTypes and the caller must not delete it. Duplicate types are not
// checked; a second row of the same type would be hidden behind the first in FindFileType.
CFormatType* CFormatTypes::AddFileType(ESplitterType type, const char* videoText, const char* audioText,
                                       LONG interfaceType) {
  CFormatType* row = new CFormatType;
  row->SetSplitterType(type);
  row->SetVideoTypeName(videoText);
  row->SetAudioTypeName(audioText);
  row->SetInterfaceType(interfaceType);
  mRows.Add(row);
  return row;
}

// Builds a row that is a variant of an existing one. The interface type and multiplexer are copied
// from the base at this moment, so DivX starts with CLSID_AviDest, and later changes to the base
// do not reach it. Null means the base has no row, and then nothing is added.
CFormatType* CFormatTypes::AddFileType(ESplitterType type, ESplitterType alias, const char* videoText,
                                       const char* audioText) {
  const CFormatType* base = FindFileType(alias);
  if (!base) return nullptr;
  CFormatType* row = AddFileType(type, videoText, audioText, base->GetInterfaceType());
  row->SetAlias(alias);
  row->SetMuxId(base->GetMuxId());
  return row;
}

// The copy is appended and owned here like any other row. It keeps the splitter type and names of
// its source, so lookups still return the earlier original until the caller changes them on the
// copy.
CFormatType* CFormatTypes::CopyFileType(const CFormatType* row) {
  if (!row) return nullptr;
  CFormatType* copy = new CFormatType(*row);
  mRows.Add(copy);
  return copy;
}

// Deletes the rows first and empties the array afterwards, because the loop reads the pointers
// from it. Every row pointer handed out earlier is invalid from here on. The emptied array makes a
// repeated call harmless.
void CFormatTypes::CleanFileTypes() {
  for (int i = 0; i < GetFileTypeCount(); ++i) delete GetFileType(i);
  mRows.RemoveAll();
}

// First match in table order, null if there is none. Null is an ordinary answer: writer-only types
// have no row, and player types have none in applications that are not listed.
CFormatType* CFormatTypes::FindFileType(ESplitterType type) const {
  for (int i = 0; i < GetFileTypeCount(); ++i)
    if (GetFileType(i)->GetSplitterType() == type) return GetFileType(i);
  return nullptr;
}

// Exact match against the video or the audio text of each row. The rows searched are those of this
// object, but SupportedByApp asks the published table, so for an unpublished instance the two can
// differ.
CFormatType* CFormatTypes::FindFileType(const char* name) const {
  // An empty name would match every row without a text of that kind.
  if (!name || !*name) return nullptr;
  for (int i = 0; i < GetFileTypeCount(); ++i) {
    CFormatType* row = GetFileType(i);
    // Skipping unsupported rows matters because texts are shared. kSplitterWmvProfileResized and
    // kSplitterWmvProfileCustom have the same video text, but the former is notOffered, so that
    // name leads to the custom row. The audio profile text is shared by kSplitterWmvProfile and
    // the custom row, and there the earlier one is returned when supported.
    if ((row->GetVideoTypeName() == name || row->GetAudioTypeName() == name) && SupportedByApp(row->GetSplitterType()))
      return row;
  }
  return nullptr;
}

// kSplitterNone covers an empty name, an unknown one and one whose row the application does not
// offer; the caller cannot tell these apart.
ESplitterType CFormatTypes::GetFileTypeFromName(const char* name) const {
  const CFormatType* row = FindFileType(name);
  return row ? row->GetSplitterType() : kSplitterNone;
}

// An empty string means either that the type has no row or that the row has no text of the
// requested kind. Unlike the search by name, this does not ask SupportedByApp.
CString CFormatTypes::GetFileTypeName(ESplitterType type, bool audio) const {
  const CFormatType* row = FindFileType(type);
  if (!row) return CString();
  return audio ? row->GetAudioTypeName() : row->GetVideoTypeName();
}

// The second flag counts for video alone. For RealMedia, video gives rm or, with second set, rmvb,
// while audio gives ra either way.
CString CFormatTypes::GetFileExtension(ESplitterType type, bool audio, bool second) const {
  const CFormatType* row = FindFileType(type);
  if (!row) return CString();
  return audio ? row->GetAudioExtension() : row->GetVideoExtension(second);
}

// A type without a row uses no setting group, so the answer is false for whatever bits are asked.
bool CFormatTypes::UseInterface(ESplitterType type, LONG bits) const {
  const CFormatType* row = FindFileType(type);
  return row && row->AllowInterface(bits);
}

// Returns zero for types not configured through QuickTime. That includes kSplitterMov: its table
// entry has a code, but the flag test rejects the row.
ULONG CFormatTypes::FindQuickTimeTypeFromSplitterType(ESplitterType type) const {
  for (int i = 0; i < GetFileTypeCount(); ++i) {
    const CFormatType* row = GetFileType(i);
    if (row->GetSplitterType() == type && row->GetConfigureFlag() == kConfigureQuickTime) return row->GetFlag1();
  }
  return 0;
}

// Several types can share one code, and the first in table order wins: 3gpp gives kSplitter3gp,
// not kSplitter3g2, and the DV code gives kSplitterQuickTimeDv, not the Pro row. Going from type
// to code and back may therefore end at another type.
ESplitterType CFormatTypes::FindSplitterTypeFromQuickTimeType(ULONG code) const {
  for (int i = 0; i < GetFileTypeCount(); ++i) {
    const CFormatType* row = GetFileType(i);
    // The flag is tested as well as the code, so MooV passes over kSplitterMov and yields
    // kSplitterMovExport. Rows without a code hold zero in mFlag1 and are kept out by the same
    // test.
    if (row->GetConfigureFlag() == kConfigureQuickTime && row->GetFlag1() == code) return row->GetSplitterType();
  }
  return kSplitterNone;
}

bool CFormatTypes::SupportedByApp(ESplitterType type) {
  // The main program offers every type but those its rows hold back; the
  // other applications of the line are given the same decision here.
  if (Describe(type).notOffered) return false;
  const CFormatType* row = sFormatTypes ? sFormatTypes->FindFileType(type) : nullptr;
  // Having no row is not a refusal. Writer-only types such as kSplitterFlash pass here, as does a
  // type not held back while no CFormatTypes is published.
  if (!row) return true;
  bool video = CEngineSwitches::sNeedsVideo;
  bool audio = CEngineSwitches::sNeedsAudio;
  // An application that needs sound alone gets types with an audio text, so an animated GIF is
  // refused and MP3 passes; the next line is the mirror case. With both switches set, or neither,
  // the texts are not examined.
  if (!video && audio) return !row->GetAudioTypeName().IsEmpty();
  if (video && !audio) return !row->GetVideoTypeName().IsEmpty();
  return true;
}

// Builds the parts of a save-dialog entry from the published table. RealMedia video with second
// set gives the extension rmvb and a description ending in "(*.rmvb)". True tells that the type
// has a row, not that the row has texts of the requested kind, so the caller picks audio or video
// to suit the type.
bool CFormatTypes::GetFileSaveFilter(bool audio, ESplitterType type, bool second, CString& extension,
                                     CString& description) {
  const CFormatType* row = sFormatTypes ? sFormatTypes->FindFileType(type) : nullptr;
  // Both output strings are left untouched on this path, so they must not be read after false.
  if (!row) return false;
  extension = audio ? row->GetAudioExtension() : row->GetVideoExtension(second);
  const CString& name = audio ? row->GetAudioTypeName() : row->GetVideoTypeName();
  description = name + " (*." + extension + ")";
  return true;
}

// Changes the row of the published table alone. Describe still reports the multiplexer from kRows,
// and alias rows keep the id they copied when they were built. Without a published table or a
// matching row the call does nothing.
void CFormatTypes::ReplaceMuxId(ESplitterType type, const GUID& id) {
  CFormatType* row = sFormatTypes ? sFormatTypes->FindFileType(type) : nullptr;
  if (row) row->SetMuxId(id);
}

// Views the constant table directly, so the span stays valid for the whole run. It includes
// entries that BuildRows skips, and a caller listing formats for the user has to look at
// writerOnly, playerRow and notOffered itself.
std::span<const SFormatRow> CFormatTypes::BuiltInRows() { return kRows; }

// Returns a reference to storage that lasts for the whole run, so the caller may keep it and need
// not test for null. It reads the built-in entry, not the CFormatType made from it, and so does
// not see changes made to rows at run time.
const SFormatRow& CFormatTypes::Describe(ESplitterType type) {
  // Answer for a type that is not in the table: an entry holding the field defaults of SFormatRow.
  // Callers such as SupportedByApp read its fields without a check, so those defaults decide how
  // an unknown type is treated.
  static const SFormatRow kUnknown;
  for (const SFormatRow& row : kRows)
    if (row.type == type) return row;
  return kUnknown;
}
