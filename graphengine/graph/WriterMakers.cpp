/*
 * Turns a format row into a writer object: each maker news one concrete writer class with the
 * given graph and the row's writer name, and hands it back as a COutputFilter pointer. The makers
 * go through one template, so that they differ only in the class they name, except the ffmpeg one,
 * which also passes the row's writer id and therefore calls its constructor directly. Nothing here
 * keeps the pointer or calls Create on the object, so both are left to the caller.
 */
#include "graphengine/graph/WriterMakers.h"

#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/graph/FileWriters.h"
#include "graphengine/graph/QuickTimeWriters.h"
#include "graphengine/graph/WmFileWriters.h"

namespace {

// Writer must derive from COutputFilter and have a constructor taking the graph and a name; a
// class that needs more from the row gets its own new expression, as in ff below.
template <class Writer>
COutputFilter* Make(CDirectShowGraph* graph, const SFormatRow& row) {
  // A plain new throws on failure instead of giving null, so the result needs no check here.
  return new Writer(graph, row.writerName);
}

}  // namespace

// clang-format off
COutputFilter* UWriterMakers::StandardFile(CDirectShowGraph* g, const SFormatRow& r) { return Make<CStandardFileWriter>(g, r); }
// Makes the file writer base class itself, the one the Windows Media writers derive from, so none
// of their overrides apply.
COutputFilter* UWriterMakers::OwnFile(CDirectShowGraph* g, const SFormatRow& r) { return Make<CFileWriter>(g, r); }
COutputFilter* UWriterMakers::WmCodec(CDirectShowGraph* g, const SFormatRow& r) { return Make<CWmCodecFileWriter2>(g, r); }
COutputFilter* UWriterMakers::WmProfile(CDirectShowGraph* g, const SFormatRow& r) { return Make<CWmProfileFileWriter2>(g, r); }
COutputFilter* UWriterMakers::WmProfileResizing(CDirectShowGraph* g, const SFormatRow& r) { return Make<CWmProfileResizingFileWriter2>(g, r); }
// This class derives straight from the profile writer, not from the resizing one, so a cast to
// CWmProfileResizingFileWriter2 does not fit it.
COutputFilter* UWriterMakers::WmProfileResizingWithBitrate(CDirectShowGraph* g, const SFormatRow& r) { return Make<CWmProfileResizingWithBitrateFileWriter2>(g, r); }
COutputFilter* UWriterMakers::HalvindMpeg(CDirectShowGraph* g, const SFormatRow& r) { return Make<CHalvindMpegWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTimeFile(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTimeFileWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTimeMovExport(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTimeMovExportWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTimeDvExport(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTimeDvExportWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTimeFlcExport(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTimeFlcExportWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTime3gpExport(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTime3gpExportWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTimeMp4Export(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTimeMp4ExportWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTimeAifExport(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTimeAifExportWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTimeiPodExport(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTimeiPodExportWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTimeAppleTvExport(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTimeAppleTvExportWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTimeiPhoneExport(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTimeiPhoneExportWriter>(g, r); }
COutputFilter* UWriterMakers::QuickTimeAviExport(CDirectShowGraph* g, const SFormatRow& r) { return Make<CQuickTimeAviExportWriter>(g, r); }
COutputFilter* UWriterMakers::RealMedia(CDirectShowGraph* g, const SFormatRow& r) { return Make<CRealFileWriter>(g, r); }
COutputFilter* UWriterMakers::Flash(CDirectShowGraph* g, const SFormatRow& r) { return Make<CFlashWriter>(g, r); }
COutputFilter* UWriterMakers::ImageFiles(CDirectShowGraph* g, const SFormatRow& r) { return Make<CImageFileWriter>(g, r); }
COutputFilter* UWriterMakers::FtpUpload(CDirectShowGraph* g, const SFormatRow& r) { return Make<CFtpFileWriter>(g, r); }
// One class serves the ffmpeg rows, so two rows with different writer ids get the same type set up
// differently.
COutputFilter* UWriterMakers::ff(CDirectShowGraph* g, const SFormatRow& r) { return new CffWriter(g, r.writerName, r.writerId); }
// clang-format on
