// The makers of the writer wrappers that the format rows name: each makes a
// new, not yet created wrapper under the row's writer name.
#pragma once

// Declares static factory functions that share one signature, a graph and a format row in and a
// new output filter out, so that each can be held in the same kind of plain function pointer and
// called without knowing the concrete writer class. Pointers and references are all the
// declarations use, so forward declarations are enough and users of this header do not pull in the
// writer headers. The row comes by reference and so must exist, and the returned raw pointer
// belongs to the caller.
class CDirectShowGraph;
class COutputFilter;
struct SFormatRow;

// Holds no state, so an instance is not needed. A new maker should keep the signature of the
// others, or it no longer fits where they are interchangeable.
class UWriterMakers {
 public:
  static COutputFilter* StandardFile(CDirectShowGraph* graph, const SFormatRow& row);
  // The result is a plain CFileWriter, not one of its subclasses.
  static COutputFilter* OwnFile(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* WmCodec(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* WmProfile(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* WmProfileResizing(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* WmProfileResizingWithBitrate(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* HalvindMpeg(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTimeFile(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTimeMovExport(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTimeDvExport(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTimeFlcExport(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTime3gpExport(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTimeMp4Export(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTimeAifExport(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTimeiPodExport(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTimeAppleTvExport(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTimeiPhoneExport(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* QuickTimeAviExport(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* RealMedia(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* Flash(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* ImageFiles(CDirectShowGraph* graph, const SFormatRow& row);
  static COutputFilter* FtpUpload(CDirectShowGraph* graph, const SFormatRow& row);
  // An ffmpeg writer member: the row's writer class id picks it.
  static COutputFilter* ff(CDirectShowGraph* graph, const SFormatRow& row);
};
