// The picture encoders (BMP, GIF and JPG Encoder: one picture per frame, in a
// new output sample) and the Video Postback (hands every passing frame to a
// registered handler and encodes frames on request).
//
// Frames are encoded on the upstream streaming thread under the receive lock;
// EncodeImage runs on its caller's thread with the postback's own encoder and
// converter.
#include <chrono>
#include <cstdio>
#include <mutex>

#include "corekit/media/FilterIds.h"
#include "corekit/video/AutoVideoConverter.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ImageEncoder.h"
#include "mediafilters/ModuleObjects.h"
#include "mediafilters/PassThroughTransform.h"
#include "mediafilters/VideoFrame.h"
#include "platform/dshow/base/transform.h"
#include "winkit/Tracer.h"

namespace mediafilters {

namespace {

// Used both for the type offered at connection and for the one attached to a sample, so the two
// agree for an encoder.
GUID PictureSubtype(EImageType type) {
  switch (type) {
    case kImageBMP:
      return MEDIASUBTYPE_BmpPicture;
    case kImageGIF:
      return MEDIASUBTYPE_GifPicture;
    case kImageJPG:
      return MEDIASUBTYPE_JpegPicture;
    default:
      return GUID_NULL;
  }
}

// The encoders and the postback take RGB555, RGB24, ARGB32 and RGB32 frames.
HRESULT CheckEncodableType(const CMediaType* type) {
  // The block test comes first, so a colour format is read only from a type that passed it.
  if (!media_blocks::IsVideoBlock(type) || !CImageEncoder::IsEncodable(UDirectShowUtils::GetColorFormat(type)))
    return E_FAIL;
  return S_OK;
}

// Copies the frame's geometry and colour but leaves picture type and quality alone. Describing the
// same frame again keeps the encoder's cached BMP header.
void Describe(CImageEncoder& encoder, const SVideoFrame& frame) {
  encoder.SetColorFormat(frame.color);
  encoder.SetWidth(frame.width);
  encoder.SetHeight(frame.height);
  encoder.SetBufferWidth(frame.imageWidth);
  encoder.SetBufferHeight(frame.imageHeight);
  encoder.SetTopDown(frame.topDown);
}

// Gives the filter a way to replace the pin's current type in mid-stream, without a new
// connection.
class CEncoderInputPin final : public CTransformInputPin {
 public:
  using CTransformInputPin::CTransformInputPin;
  void TakeType(const CMediaType& type) { m_mt = type; }
};

// One class for the three encoders, told apart by the picture type. The input type describes the
// frame to m_encoder, which then determines the buffer size at connection and the picture in
// Transform, so the input must be set before buffers are decided.
class CImageEncoderFilter final : public CTransformFilter {
 public:
  CImageEncoderFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result, EImageType type)
      : CTransformFilter(name, outer, clsid, result), m_quality(this) {
    m_encoder.SetType(type);
  }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    // The interface is a member of the filter, so it lives exactly as long as the filter does.
    if (iid == IID_IEncoderQuality) return GetInterface(static_cast<IEncoderQuality*>(&m_quality), object);
    return CTransformFilter::NonDelegatingQueryInterface(iid, object);
  }
  bool CreatePins() override {
    return CreatePinPair<CEncoderInputPin, CTransformOutputPin>(this, "Transform input pin", u"XForm In",
                                                                "Transform output pin", u"XForm Out");
  }

  HRESULT CheckInputType(const CMediaType* in) override { return CheckEncodableType(in); }
  // The output type is not looked at: whether a transform is possible depends on the input alone.
  HRESULT CheckTransform(const CMediaType* in, const CMediaType*) override { return CheckEncodableType(in); }
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override {
    // Only the input type describes raw pixels; the output type has a picture subtype, which must
    // not reach the encoder's settings.
    if (direction == PINDIR_INPUT) describe(type);
    return CTransformFilter::SetMediaType(direction, type);
  }

  // Offers exactly one type, a copy of the connected input's with the subtype exchanged, so there
  // is nothing to offer before the input is connected.
  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    if (!m_pInput || !m_pInput->IsConnected()) return E_UNEXPECTED;
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    *type = m_pInput->CurrentMediaType();
    // Each picture is encoded without reference to another, so no sample depends on an earlier
    // one.
    type->SetTemporalCompression(FALSE);
    const GUID subtype = PictureSubtype(m_encoder.GetType());
    type->SetSubtype(&subtype);
    return S_OK;
  }

  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    if (!m_pInput || !m_pInput->IsConnected()) return E_UNEXPECTED;
    ALLOCATOR_PROPERTIES want = *request;
    // One buffer is requested, whatever number came in; a size is replaced only when the output is
    // a video block. RGB24 at 320 by 240 asks for 960 * 240 + 54 = 230454 bytes.
    want.cBuffers = 1;
    if (media_blocks::IsVideoBlock(&m_pOutput->CurrentMediaType()))
      want.cbBuffer = static_cast<LONG>(m_encoder.GetBufferSize());
    if (want.cbAlign < 1) want.cbAlign = 1;
    return dshow::base::RequestBuffers(allocator, want);
  }

  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    CMediaType carried;
    // A sample may bring a new type with it. The order matters: the pin and the encoder take the
    // raw type first, then the same object is turned into the picture type for the output sample,
    // so that downstream sees the change too.
    if (CarriedType(in, &carried)) {
      // The cast holds because CreatePins makes the input pin of this class.
      static_cast<CEncoderInputPin*>(m_pInput)->TakeType(carried);
      describe(&carried);
      const GUID subtype = PictureSubtype(m_encoder.GetType());
      carried.SetSubtype(&subtype);
      carried.SetTemporalCompression(FALSE);
      out->SetMediaType(&carried);
    }
    BYTE* source = nullptr;
    BYTE* target = nullptr;
    in->GetPointer(&source);
    out->GetPointer(&target);
    ULONG written = 0;
    CTracer::Trace("CImageEncoderFilter::Transform start");
    const auto started = std::chrono::steady_clock::now();
    // The room is the output sample's whole buffer, not the data length it happens to have.
    CImageEncoder::EResult result = m_encoder.Encode(source, static_cast<ULONG>(in->GetActualDataLength()), target,
                                                     static_cast<ULONG>(out->GetSize()), &written);
    char elapsed[32];
    // Whole milliseconds, cut off: an encode of 2.7 ms is traced as 2.
    std::snprintf(
        elapsed, sizeof elapsed, "%d converter\n",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
    CTracer::Trace(elapsed);
    CTracer::Trace("CImageEncoderFilter::Transform end");
    // A picture that does not fit the output buffer fails the sample; one the
    // kit could not make leaves it empty.
    if (result == CImageEncoder::EResult::kTooLarge) return VFW_E_BUFFER_OVERFLOW;
    // After kFailed written is still 0, so the sample goes on with no data and the stream
    // continues.
    out->SetActualDataLength(static_cast<LONG>(written));
    REFERENCE_TIME start = 0, stop = 0;
    // Only the code for a missing time skips the copy; a sample with a start but no stop time
    // reports a different one and keeps its time.
    if (in->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET) out->SetTime(&start, &stop);
    // Set on every picture, whatever the input sample says.
    out->SetDiscontinuity(FALSE);
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK) out->SetMediaTime(&mediaStart, &mediaStop);
    return S_OK;
  }

 private:
  void describe(const CMediaType* type) {
    SVideoFrame frame;
    // A type that cannot be described leaves the encoder with its previous settings.
    if (DescribeFrame(type, &frame)) Describe(m_encoder, frame);
  }

  class Quality final : public CForwardingInterface<IEncoderQuality> {
   public:
    explicit Quality(CImageEncoderFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetQuality(BYTE quality) override {
      // The same lock guards encoding, so a change waits for the picture in progress and applies
      // from the next one.
      CAutoLock lock(&m_filter->m_csReceive);
      m_filter->m_encoder.SetQuality(quality);
      return S_OK;
    }
    HRESULT GetQuality(BYTE* quality) override {
      if (!quality) return E_FAIL;
      CAutoLock lock(&m_filter->m_csReceive);
      *quality = m_filter->m_encoder.GetQuality();
      return S_OK;
    }

   private:
    CImageEncoderFilter* m_filter;
  };

  CImageEncoder m_encoder;  // under the receive lock
  CTracer m_tracer;
  Quality m_quality;
};

// Two paths that share no frame state: Transform shows passing frames to the handler under
// m_handlerMutex, and encodeImage serves requests under m_encodeMutex. With separate locks, a
// handler may request an encode from inside ProcessImage.
class CVideoPostback final : public CPassThroughTransform {
 public:
  CVideoPostback(IUnknown* outer, HRESULT* result)
      : CPassThroughTransform("Video Postback", outer, CLSID_VideoPostback, result), m_postback(this) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IVideoPostback) return GetInterface(static_cast<IVideoPostback*>(&m_postback), object);
    return CPassThroughTransform::NonDelegatingQueryInterface(iid, object);
  }

  HRESULT CheckInputType(const CMediaType* in) override { return CheckEncodableType(in); }
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override {
    // Done for both directions; frames pass through unchanged, so either type describes them.
    DescribeFrame(type, &m_frame);
    return CPassThroughTransform::SetMediaType(direction, type);
  }

  HRESULT Transform(IMediaSample* sample) override {
    CMediaType carried;
    // A type change carried by the sample is taken over before the handler is called, so the
    // handler gets the description that belongs to these bytes.
    if (AdoptCarriedType(sample, &carried)) DescribeFrame(&carried, &m_frame);
    // Held during the callback, so once SetPostbackHandler returns, no call to the former handler
    // is running. The mutex is not recursive: a handler must not call SetPostbackHandler from
    // ProcessImage.
    std::lock_guard<std::mutex> lock(m_handlerMutex);
    if (m_handler) {
      BYTE* data = nullptr;
      sample->GetPointer(&data);
      m_handler->ProcessImage(data, static_cast<ULONG>(sample->GetActualDataLength()), m_frame.color, m_frame.topDown,
                              m_frame.width, m_frame.height, m_frame.imageWidth, m_frame.imageHeight);
    }
    return S_OK;
  }

 private:
  class Postback final : public CForwardingInterface<IVideoPostback> {
   public:
    explicit Postback(CVideoPostback* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetPostbackHandler(IVideoPostbackHandler* handler) override {
      std::lock_guard<std::mutex> lock(m_filter->m_handlerMutex);
      // The owner must pass null here before it destroys the handler. A new handler takes over
      // with the next sample.
      m_filter->m_handler = handler;
      return S_OK;
    }
    HRESULT EncodeImage(const unsigned char* data, ULONG length, EColorFormat format, bool topDown, USHORT width,
                        USHORT height, USHORT bufferWidth, USHORT bufferHeight, EImageType type, unsigned char quality,
                        USHORT pictureWidth, USHORT pictureHeight, CHandle& picture) override {
      return m_filter->encodeImage(data, length, format, topDown, width, height, bufferWidth, bufferHeight, type,
                                   quality, pictureWidth, pictureHeight, picture);
    }

   private:
    CVideoPostback* m_filter;
  };

  // Scales the frame first if the requested picture size differs, then encodes it in its own
  // colour format. Frame data is read during the call only.
  HRESULT encodeImage(const unsigned char* data, ULONG length, EColorFormat format, bool topDown, USHORT width,
                      USHORT height, USHORT bufferWidth, USHORT bufferHeight, EImageType type, unsigned char quality,
                      USHORT pictureWidth, USHORT pictureHeight, CHandle& picture) {
    // Encoder, converter and scratch buffer are reused between calls, so requests are handled one
    // after another.
    std::lock_guard<std::mutex> lock(m_encodeMutex);
    // Emptied before the first check, so an early failure does not leave the previous picture in
    // place.
    picture.SetSize(0);
    if (!data) return E_FAIL;
    if (width != pictureWidth || height != pictureHeight) {
      // The converter reads a whole frame of the buffer's size.
      if (length < CVideoConverter::GetBufferSize(format, bufferWidth, bufferHeight)) return E_FAIL;
      CAutoVideoConverter& c = m_scaler;
      c.SetInputFormat(format, width, height);
      c.SetInputImageWidth(bufferWidth);
      c.SetInputImageHeight(bufferHeight);
      c.SetInputTopDown(topDown);
      // The format is the same on both sides: only the size changes here.
      c.SetOutputFormat(format, pictureWidth, pictureHeight);
      c.SetOutputImageWidth(pictureWidth);
      c.SetOutputImageHeight(pictureHeight);
      c.SetOutputTopDown(topDown);
      // The source's own ratio, about 1.33 for 640 by 480; a height of zero gives 0.0 instead of a
      // division by it.
      c.SetOutputAspectRatio(height ? static_cast<double>(width) / height : 0.0);
      c.SetVideoScaling(static_cast<TVideoScaling>(0));
      // Four bytes per pixel suit the widest format accepted: 320 by 240 reserves 307200 bytes.
      // The size is set to the converter's actual output afterwards.
      m_scaled.Allocate(static_cast<ULONG>(pictureWidth) * pictureHeight * 4, false);
      if (!c.Convert(const_cast<unsigned char*>(data), m_scaled.GetBuffer(), 0.0)) return E_FAIL;
      m_scaled.SetSize(c.GetOutputBufferSize());
      // From here on the scaled frame stands in for the caller's. It lies in m_scaled, which must
      // stay untouched until Encode is done.
      data = m_scaled.GetBuffer();
      length = m_scaled.GetSize();
      // The converter was told to write an image no larger than the picture, so buffer and picture
      // sizes are now the same.
      width = bufferWidth = pictureWidth;
      height = bufferHeight = pictureHeight;
    }
    // Everything is set again on each call, because the encoder still holds the values of the
    // previous request.
    m_encoder.SetType(type);
    m_encoder.SetColorFormat(format);
    m_encoder.SetWidth(width);
    m_encoder.SetHeight(height);
    m_encoder.SetBufferWidth(bufferWidth);
    m_encoder.SetBufferHeight(bufferHeight);
    m_encoder.SetTopDown(topDown);
    m_encoder.SetQuality(quality);
    // Enough for a BMP, which needs 54 bytes more than the frame: 230400 bytes give a room of
    // 230600 for a picture of 230454. A GIF or JPEG that outgrows this room is reported as too
    // large.
    const ULONG room = length + 200;
    picture.Allocate(room, false);
    ULONG written = 0;
    CImageEncoder::EResult result = m_encoder.Encode(data, length, picture.GetBuffer(), room, &written);
    // Cuts the buffer to the picture. A frame the encoder could not handle gives size 0 with S_OK,
    // so callers must check the size as well as the result.
    picture.SetSize(written);
    // A picture larger than its room is not made (an empty picture).
    return result == CImageEncoder::EResult::kTooLarge ? E_FAIL : S_OK;
  }

  SVideoFrame m_frame;  // streaming thread (and connection)
  std::mutex m_handlerMutex;
  IVideoPostbackHandler* m_handler = nullptr;  // no reference held
  // Guards the encoder, the converter and the scratch buffer below; the streaming thread does not
  // take it for passing frames.
  std::mutex m_encodeMutex;
  CImageEncoder m_encoder;
  CAutoVideoConverter m_scaler;
  CHandle m_scaled;
  Postback m_postback;
};

// Stands in for CreateFilter, whose two-argument construction has no place for the name, class id
// and picture type. A failed allocation returns null with E_OUTOFMEMORY.
CUnknown* MakeEncoder(const char* name, REFCLSID clsid, EImageType type, IUnknown* outer, HRESULT* result) {
  auto* filter = new (std::nothrow) CImageEncoderFilter(name, outer, clsid, result, type);
  if (!filter) *result = E_OUTOFMEMORY;
  return filter;
}

}  // namespace

CUnknown* CreateBmpEncoder(IUnknown* outer, HRESULT* result) {
  return MakeEncoder("BMP Encoder", CLSID_BmpEncoder, kImageBMP, outer, result);
}
CUnknown* CreateGifEncoder(IUnknown* outer, HRESULT* result) {
  return MakeEncoder("GIF Encoder", CLSID_GifEncoder, kImageGIF, outer, result);
}
CUnknown* CreateJpgEncoder(IUnknown* outer, HRESULT* result) {
  return MakeEncoder("JPG Encoder", CLSID_JpgEncoder, kImageJPG, outer, result);
}
CUnknown* CreateVideoPostback(IUnknown* outer, HRESULT* result) { return CreateFilter<CVideoPostback>(outer, result); }

}  // namespace mediafilters
