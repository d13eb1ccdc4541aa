/*
 * Reads the format of a file and its tracks out of the filter sets an administrator holds,
 * changing nothing in them. The file's source and splitters come from the input set; the track
 * queries all go through GetOutputFitlers to find the decoding set, then ask it for a count or for
 * one track's chain. A missing administrator, set or chain gives 0, null or false instead of an
 * error.
 */
#include "graphengine/control/MediaFileInfo.h"

#include "graphengine/control/FileCheckAdministrator.h"
#include "graphengine/graph/InputFilters.h"
#include "graphengine/graph/OutputSets.h"
#include "graphengine/graph/TransformChain.h"

bool UMediaFileInfo::GetFileFormat(CFileCheckAdministrator2* administrator, GUID& sourceId, GUID& splitterId0,
                                   GUID& splitterId1, GUID& splitterId2, GUID& splitterId3, bool& chainSplitter,
                                   double& duration) {
  auto* input = administrator ? dynamic_cast<CSplitterInputFilters2*>(administrator->GetInputFilters()) : nullptr;
  // Reached without an administrator, without an input set, or with one that is not a splitter
  // set; the caller's variables then keep their old values.
  if (!input) return false;
  sourceId = input->GetInputId();
  splitterId0 = input->GetSplitterId(0);
  splitterId1 = input->GetSplitterId(1);
  splitterId2 = input->GetSplitterId(2);
  splitterId3 = input->GetSplitterId(3);
  chainSplitter = input->GetChainSplitter();
  // The duration is the one value here that comes from the administrator itself, not from its
  // input set.
  duration = administrator->GetDuration();
  return true;
}

CDecodingOutputFilters* UMediaFileInfo::GetOutputFitlers(CFileCheckAdministrator2* administrator) {
  if (!administrator) return nullptr;
  // The processing set is preferred. The render set is used when there is no processing set, and
  // also when there is one that does not decode.
  if (auto* processing = dynamic_cast<CDecodingOutputFilters*>(administrator->GetProcessingOutputFilters()))
    return processing;
  return dynamic_cast<CDecodingOutputFilters*>(administrator->GetRenderOutputFilters());
}

int UMediaFileInfo::GetVideoTrackCount(CFileCheckAdministrator2* administrator) {
  CDecodingOutputFilters* set = GetOutputFitlers(administrator);
  // A 0 can mean either no decoding set or a set without video chains.
  return set ? set->GetVideoChainCount() : 0;
}

int UMediaFileInfo::GetAudioTrackCount(CFileCheckAdministrator2* administrator) {
  CDecodingOutputFilters* set = GetOutputFitlers(administrator);
  return set ? set->GetAudioChainCount() : 0;
}

int UMediaFileInfo::GetSubtitleTrackCount(CFileCheckAdministrator2* administrator) {
  CDecodingOutputFilters* set = GetOutputFitlers(administrator);
  return set ? set->GetSubtitleTrackCount() : 0;
}

bool UMediaFileInfo::GetVideoTrackSettings(CFileCheckAdministrator2* administrator, int track, GUID& subtype,
                                           DWORD& compression, bool& uncompressed, GUID& decoderId, GUID& decoder2Id,
                                           LONG& width, LONG& height, double& frameRate, double& aspect,
                                           bool& interlaceKnown, bool& interlaced) {
  CDecodingOutputFilters* set = GetOutputFitlers(administrator);
  CVideoTransformChain* chain = set ? set->GetVideoChain(track) : nullptr;
  // No output parameter has been written at this point, so callers must check the result before
  // using them.
  if (!chain) return false;
  // Two calls fill the results: this one gives the stream's type and decoders, the next the
  // picture's size, rate, aspect and interlacing.
  chain->GetStreamType(subtype, compression, uncompressed, decoderId, decoder2Id);
  chain->GetVideoSetting(width, height, frameRate, aspect, interlaceKnown, interlaced);
  return true;
}

bool UMediaFileInfo::GetAudioTrackSettings(CFileCheckAdministrator2* administrator, int track, GUID& subtype,
                                           DWORD& compression, bool& uncompressed, GUID& decoderId, GUID& decoder2Id,
                                           DWORD& sampleRate, WORD& channels, WORD& bits) {
  CDecodingOutputFilters* set = GetOutputFitlers(administrator);
  CAudioTransformChain* chain = set ? set->GetAudioChain(track) : nullptr;
  // As with video, a track without a chain leaves all the output parameters untouched.
  if (!chain) return false;
  chain->GetStreamType(subtype, compression, uncompressed, decoderId, decoder2Id);
  chain->GetAudioSettings(sampleRate, channels, bits);
  return true;
}
