// Puts decoder names in place of the decoder class ids of a media file's
// property list, before its properties dialog shows it.
#pragma once

class CPropertyList;

class UDecoderGuids {
 public:
  // Every "  Decoder" row whose value is the id of a decoder that the video
  // or (failing that) the audio decoder catalogue lists shows that
  // decoder's name; other rows and unknown ids stay as they are.
  static void ReplaceGuid(CPropertyList& list);
};
