// The two interfaces between the video postback filter and the handlers that
// receive its frames: the handler is called with every frame, the filter
// encodes a frame into a picture. The slot order is binding for both sides:
// the three operations of IUnknown first.
#pragma once

#include "corekit/persist/Handle.h"
#include "mediamodel/ImageType.h"
#include "platform/win32/types.h"

// {8BE58398-96E2-4DBA-92A8-75945A1B6516}
inline constexpr IID IID_IVideoPostbackHandler{
    0x8BE58398, 0x96E2, 0x4DBA, {0x92, 0xA8, 0x75, 0x94, 0x5A, 0x1B, 0x65, 0x16}};
// {95A831A0-9DDD-4776-96E6-EE60B874A6A8}
inline constexpr IID IID_IVideoPostback{0x95A831A0, 0x9DDD, 0x4776, {0x96, 0xE6, 0xEE, 0x60, 0xB8, 0x74, 0xA6, 0xA8}};

class IVideoPostbackHandler {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // One frame, on the filter's streaming thread; the result is ignored.
  virtual HRESULT ProcessImage(const unsigned char* data, ULONG length, EColorFormat format, bool topDown,
                               USHORT imageWidth, USHORT imageHeight, USHORT bufferWidth, USHORT bufferHeight) = 0;

 protected:
  ~IVideoPostbackHandler() = default;
};

class IVideoPostback {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // The handler that receives every frame from now on (null: none); no
  // reference is counted.
  virtual HRESULT SetPostbackHandler(IVideoPostbackHandler* handler) = 0;
  // The frame encoded into a picture of the type, quality (0 to 100) and size
  // in picture; an empty picture means none.
  virtual HRESULT EncodeImage(const unsigned char* data, ULONG length, EColorFormat format, bool topDown,
                              USHORT imageWidth, USHORT imageHeight, USHORT bufferWidth, USHORT bufferHeight,
                              EImageType type, unsigned char quality, USHORT pictureWidth, USHORT pictureHeight,
                              CHandle& picture) = 0;

 protected:
  ~IVideoPostback() = default;
};
