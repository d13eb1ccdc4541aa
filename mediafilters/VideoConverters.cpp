// The video converters: Video Scaler, Color Converter and its two variants of
// fixed output colour (RGB24 and UYVY Converter). One base takes an input of
// any raw colour format the media-type helpers know, offers the output types
// its colour format selector lists, keeps the video library's converter set
// up from the two pins' types and converts every sample into a new buffer.
//
// Transform runs on the input's streaming thread under the receive lock; the
// private interfaces are called by the graph layer before the graph runs.
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>

#include "corekit/media/FilterIds.h"
#include "corekit/video/AutoVideoConverter.h"
#include "corekit/video/ColorFormatSelector.h"
#include "corekit/video/ColorSpace.h"
#include "corekit/video/VideoConverter.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/MediaTypeBlocks.h"
#include "mediafilters/Filters.h"
#include "mediafilters/ModuleObjects.h"
#include "platform/dshow/base/transform.h"

namespace mediafilters {
namespace {

using media_blocks::BitmapOf;
using media_blocks::IsVideoBlock;

// Anything other than FORMAT_VideoInfo is read as a VIDEOINFOHEADER2, so the caller must first
// know that the type is one of the two and has a full block. The callers here do this by obtaining
// a bitmap header from BitmapOf.
const RECT& TargetOf(const AM_MEDIA_TYPE& type) {
  if (type.formattype == FORMAT_VideoInfo) return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->rcTarget;
  return reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->rcTarget;
}

// Null stands for another format type or for a block that IsVideoBlock refuses, so a non-null
// result can be read without a further length check.
const VIDEOINFOHEADER2* Info2Of(const AM_MEDIA_TYPE& type) {
  return type.formattype == FORMAT_VideoInfo2 && IsVideoBlock(&type)
             ? reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)
             : nullptr;
}

// RGB frames are top-down when their height is negative; YUV frames always.
bool IsTopDown(EColorFormat color, const BITMAPINFOHEADER& bitmap) {
  return !UColorSpace::IsRgb(color) || bitmap.biHeight < 0;
}

// The picture aspect of a VIDEOINFOHEADER2 output for the ratio r: 4:3 and
// 16:9 exactly, anything else in twelve-hundredths.
void WriteAspect(CMediaType* type, double r) {
  if (*type->FormatType() != FORMAT_VideoInfo2 || !IsVideoBlock(type)) return;
  auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->Format());
  // Exact comparison works for ratios that come from a plain division: 800 over 600 rounds to the
  // same double as 4 over 3. Other ratios are rounded to the nearest twelve-hundredth, so 1.85 is
  // written as 2220 to 1200.
  if (r == 4.0 / 3.0) {
    info->dwPictAspectRatioX = 4;
    info->dwPictAspectRatioY = 3;
  } else if (r == 16.0 / 9.0) {
    info->dwPictAspectRatioX = 16;
    info->dwPictAspectRatioY = 9;
  } else {
    info->dwPictAspectRatioX = static_cast<DWORD>(r * 1200 + 0.5);
    info->dwPictAspectRatioY = 1200;
  }
}

// The fewest bytes one frame of the converter's input takes (lines of
// 8-bit frames unpadded).
uint32_t InputFrameBytes(const CVideoConverter& c) {
  // A side of the whole bitmap that was left at zero falls back to the original picture side,
  // separately for width and height. An 8-bit frame of 638 by 480 then needs 306240 bytes;
  // counting lines padded to 640 would demand 307200 and refuse unpadded frames.
  uint16_t w = c.GetInputImageWidth() ? c.GetInputImageWidth() : c.GetOriginalWidth();
  uint16_t h = c.GetInputImageHeight() ? c.GetInputImageHeight() : c.GetOriginalHeight();
  if (c.GetInputColor() == kColorRgb8) return static_cast<uint32_t>(w) * h;
  return CVideoConverter::GetBufferSize(c.GetInputColor(), w, h);
}

// Pins whose current type the filter replaces when a sample carries a new one.
class CConverterInputPin final : public CTransformInputPin {
 public:
  using CTransformInputPin::CTransformInputPin;
  // Writes the pin's type directly, without a type check and without the filter's SetMediaType, so
  // the converter does not learn of the change here. Transform therefore runs SetupInput and
  // SetupOutput after calling it.
  void TakeType(const CMediaType& type) { m_mt = type; }
};

class CConverterOutputPin final : public CTransformOutputPin {
 public:
  using CTransformOutputPin::CTransformOutputPin;
  void TakeType(const CMediaType& type) { m_mt = type; }
};

// Construction leaves m_converter null; CreateConverter fills it afterwards. The type negotiation
// runs through CheckTransform, GetMediaType and SetMediaType, and Transform then does the work for
// each sample. The nested helper objects hold a plain pointer back to the filter, which contains
// them and so outlives them.
class CVideoConverterFilter : public CTransformFilter {
 public:
  CVideoConverterFilter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result, EColorFormat forced)
      : CTransformFilter(name, outer, clsid, result),
        m_forced(forced),
        m_outputColor(this),
        m_options(this),
        m_greyScale(this) {
    // The selector has to know the forced colour before the first output type is listed;
    // kColorNone leaves the choice open.
    m_selector.SetSecondFormat(forced);
  }
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IOutputColorFormat) return GetInterface(static_cast<IOutputColorFormat*>(&m_outputColor), object);
    if (iid == IID_IColorFormatOptions) return GetInterface(static_cast<IColorFormatOptions*>(&m_options), object);
    if (iid == IID_IGreyScale) return GetInterface(static_cast<IGreyScale*>(&m_greyScale), object);
    return CTransformFilter::NonDelegatingQueryInterface(iid, object);
  }

  // Called after construction has finished, since a virtual call from the base constructor would
  // not reach the subclass. The overrides allocate without throwing and may leave m_converter
  // null, so code that uses the converter tests it first.
  virtual void CreateConverter() = 0;
  // The Video Scaler keeps this default, so its output type may differ in size from both the input
  // and the converter's target. The Color Converter and its variants override it.
  virtual bool CheckOutputSize(const CMediaType*, const CMediaType*) { return true; }
  virtual void SetOutputAspect(CMediaType*) {}
  virtual void UpdateFromInput(const CMediaType*) {}

  bool CreatePins() override {
    // The filter's own pin classes are needed here: Transform casts both pins to them in order to
    // call TakeType.
    return CreatePinPair<CConverterInputPin, CConverterOutputPin>(this, "Transform input pin", u"XForm In",
                                                                  "Transform output pin", u"XForm Out");
  }

  HRESULT CheckInputType(const CMediaType* in) override {
    // A block too short for its format type is refused with the others.
    if (!IsVideoBlock(in) || UDirectShowUtils::GetColorFormat(in) == kColorNone) return E_FAIL;
    return S_OK;
  }

  HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override {
    if (CheckInputType(in) != S_OK || !CheckOutputSize(in, out) || !IsVideoBlock(out)) return E_FAIL;
    EColorFormat color = UDirectShowUtils::GetColorFormat(out);
    // A forced colour admits itself alone, so a UYVY output fails while kColorRgb24 is forced.
    // With none forced, any colour the helper recognises will do.
    if (m_forced != kColorNone ? color != m_forced : color == kColorNone) return E_FAIL;
    return S_OK;
  }

  HRESULT GetMediaType(int position, CMediaType* type) override {
    if (position < 0) return E_INVALIDARG;
    // Output types are derived from the input type and the converter's target size, so none can be
    // listed before the input is connected.
    if (!m_pInput || !m_pInput->IsConnected() || !m_converter) return E_UNEXPECTED;
    // The candidates are worked out anew on each call because the private interfaces can change
    // the selector between two calls. Its first format comes from SetupInput and its second from
    // the forced colour; position is an index into the result.
    m_selector.SelectCandidates();
    EColorFormat color = kColorNone;
    bool topDown = false, videoInfo2 = false;
    if (!m_selector.GetCandidate(position, color, topDown, videoInfo2)) return VFW_S_NO_MORE_ITEMS;
    *type = m_pInput->CurrentMediaType();
    // The type started as a copy of the input's, so a mark for temporal compression inherited from
    // there has to be cleared: the converted frames do not depend on one another.
    type->SetTemporalCompression(FALSE);
    const WORD width = m_converter->GetTargetWidth(), height = m_converter->GetTargetHeight();
    bool made = videoInfo2 ? UDirectShowUtils::MakeVideoInfo2(type, color, topDown, width, height)
                           : UDirectShowUtils::MakeVideoInfo(type, color, topDown, width, height);
    if (!made && !type->Format()) return E_OUTOFMEMORY;
    // This must follow the making of the format block, since the aspect ratio is written into that
    // block.
    SetOutputAspect(type);
    return S_OK;
  }

  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    if (!m_pInput || !m_pInput->IsConnected()) return E_UNEXPECTED;
    // One buffer is requested whatever the caller had in mind, while size, alignment and prefix
    // start from the caller's request. The alignment is raised to at least 1 because DirectShow's
    // stock allocator will not allocate with an alignment of zero.
    ALLOCATOR_PROPERTIES want{1, request->cbBuffer, request->cbAlign > 0 ? request->cbAlign : 1, request->cbPrefix};
    if (const BITMAPINFOHEADER* bitmap = BitmapOf(&m_pOutput->CurrentMediaType())) {
      // With no forced colour four bytes a pixel: enough for every colour.
      const auto width = static_cast<uint16_t>(bitmap->biWidth);
      // A top-down bitmap has a negative height, so its magnitude is used: 640 by -480 with no
      // forced colour gives 2560 times 480, or 1228800 bytes. This replaces the size in the
      // request, even a larger one.
      want.cbBuffer = std::abs(UColorSpace::GetLineSize(m_forced, width) * std::labs(bitmap->biHeight));
    }
    // Reached with zero when there is no bitmap header and no size in the request, or when the
    // bitmap is empty. The stock allocator refuses a size of zero.
    if (want.cbBuffer <= 0) want.cbBuffer = 1;
    return dshow::base::RequestBuffers(allocator, want);
  }

  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override {
    if (direction == PINDIR_OUTPUT) {
      SetupOutput(*type);
    } else {
      // The subclass first derives its target size and ratios from the new input, then the
      // converter and the selector take over the format. After both steps GetMediaType offers
      // outputs that match this input.
      UpdateFromInput(type);
      SetupInput(*type);
    }
    return S_OK;
  }

  HRESULT Transform(IMediaSample* in, IMediaSample* out) override {
    if (!m_converter) return E_UNEXPECTED;
    CMediaType carried;
    // DirectShow announces a format change in mid-stream by attaching the new type to a sample. An
    // upstream change arrives on the input sample, and one asked for downstream arrives on the
    // output buffer.
    if (CarriedType(in, &carried)) static_cast<CConverterInputPin*>(m_pInput)->TakeType(carried);
    if (CarriedType(out, &carried)) static_cast<CConverterOutputPin*>(m_pOutput)->TakeType(carried);
    // Both sides are set up again for every sample, so a carried type already applies to the frame
    // that brings it. UpdateFromInput is not part of this, so the target size and the aspect
    // settings stay as they were last set.
    SetupInput(m_pInput->CurrentMediaType());
    SetupOutput(m_pOutput->CurrentMediaType());

    REFERENCE_TIME start = 0, stop = 0;
    // Output buffers are reused, so when the input has no times the old ones must be cleared, or
    // the frame would carry the stamps of an earlier one. The media times and the discontinuity
    // mark below are written in both cases for the same reason.
    if (in->GetTime(&start, &stop) != VFW_E_SAMPLE_TIME_NOT_SET)
      out->SetTime(&start, &stop);
    else
      out->SetTime(nullptr, nullptr);
    LONGLONG mediaStart = 0, mediaStop = 0;
    if (in->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
      out->SetMediaTime(&mediaStart, &mediaStop);
    else
      out->SetMediaTime(nullptr, nullptr);
    out->SetDiscontinuity(in->IsDiscontinuity() == S_OK);

    // The converter reads a whole input frame and writes a whole output
    // image: a sample too short for either is refused, never overrun.
    const uint32_t outputBytes = m_converter->GetOutputBufferSize();
    BYTE *source = nullptr, *target = nullptr;
    if (FAILED(in->GetPointer(&source)) || FAILED(out->GetPointer(&target))) return E_FAIL;
    // The input is measured by its valid bytes but the output by its capacity, as the output's
    // length is not set until the conversion has succeeded. For a 640 by 480 8-bit input, 307199
    // bytes are refused and 307200 pass.
    if (in->GetActualDataLength() < static_cast<LONG>(InputFrameBytes(*m_converter)) ||
        out->GetSize() < static_cast<LONG>(outputBytes))
      return E_FAIL;
    // A frame the converter cannot convert is not delivered as a picture.
    if (!m_converter->Convert(source, target, TimeToSeconds(start))) return E_FAIL;
    out->SetActualDataLength(static_cast<LONG>(outputBytes));
    return S_OK;
  }

 protected:
  // The converter's input from a media type (VIDEOINFO and VIDEOINFOHEADER2 only).
  void SetupInput(const CMediaType& type) {
    const BITMAPINFOHEADER* bitmap = BitmapOf(&type);
    if (!m_converter || !bitmap) return;
    const EColorFormat color = UDirectShowUtils::GetColorFormat(&type);
    uint16_t width = 0, height = 0;
    PictureSize(type, *bitmap, &width, &height);
    // The format gets the size of the picture, while the image width and height below describe the
    // whole bitmap that holds it. A 640 by 480 target rectangle in a bitmap 704 wide gives a width
    // of 640 and an image width of 704.
    m_converter->SetInputFormat(color, width, height);
    m_converter->SetInputImageWidth(static_cast<uint16_t>(bitmap->biWidth));
    m_converter->SetInputImageHeight(static_cast<uint16_t>(std::labs(bitmap->biHeight)));
    // A VIDEOINFO has room for 256 colour entries, so the length test keeps the loop inside the
    // block. With a shorter block or a VIDEOINFOHEADER2 the converter's palette stays as it was.
    if (color == kColorRgb8 && type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFO)) {
      const RGBQUAD* palette = reinterpret_cast<const VIDEOINFO*>(type.pbFormat)->bmiColors;
      for (int i = 0; i < 256; ++i)
        m_converter->SetPalette(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue,
                                static_cast<unsigned char>(i));
    }
    m_converter->SetInputTopDown(IsTopDown(color, *bitmap));
    m_converter->SetInputFieldVideo(IsFieldVideo(type));
    // GetMediaType builds its candidates from this colour, so it has to be renewed whenever the
    // input type changes.
    m_selector.SetFirstFormat(color);
  }

  void SetupOutput(const CMediaType& type) {
    const BITMAPINFOHEADER* bitmap = BitmapOf(&type);
    if (!m_converter || !bitmap) return;
    const EColorFormat color = UDirectShowUtils::GetColorFormat(&type);
    uint16_t width = 0, height = 0;
    PictureSize(type, *bitmap, &width, &height);
    // Mirrors SetupInput, but without a palette and without telling the selector: the output
    // colour is the outcome of the selection, not a source for it.
    m_converter->SetOutputFormat(color, width, height);
    m_converter->SetOutputImageWidth(static_cast<uint16_t>(bitmap->biWidth));
    m_converter->SetOutputImageHeight(static_cast<uint16_t>(std::labs(bitmap->biHeight)));
    m_converter->SetOutputTopDown(IsTopDown(color, *bitmap));
    m_converter->SetOutputFieldVideo(IsFieldVideo(type));
  }

  // The target rectangle's size where it is not empty, else the bitmap's.
  static void PictureSize(const CMediaType& type, const BITMAPINFOHEADER& bitmap, uint16_t* width, uint16_t* height) {
    // Each side is decided on its own. A target from (0, 60) to (640, 420) in a 640 by 480 bitmap
    // gives 640 by 360; if left equals right, the width comes from the bitmap while the height
    // still comes from the rectangle.
    const RECT& target = TargetOf(type);
    *width = static_cast<uint16_t>(target.right != target.left ? target.right - target.left : bitmap.biWidth);
    *height =
        static_cast<uint16_t>(target.bottom != target.top ? target.bottom - target.top : std::labs(bitmap.biHeight));
  }

  static bool IsFieldVideo(const CMediaType& type) {
    const VIDEOINFOHEADER2* info = Info2Of(type);
    bool field = false;
    // A type without a VIDEOINFOHEADER2 has no interlace flags and counts as progressive. The
    // helper demands a place for its field result, which is not used here.
    return info && UDirectShowUtils::IsInterlaced(info->dwInterlaceFlags, info->AvgTimePerFrame, &field);
  }

  // VideoTransformPart keeps the address of this pointer, so it must stay a member that lives as
  // long as the filter.
  std::unique_ptr<CVideoConverter> m_converter;
  // kColorNone means that the output colour is free. Whoever changes this must pass the same value
  // to m_selector as its second format.
  EColorFormat m_forced;
  CColorFormatSelector m_selector;

 private:
  class OutputColor final : public CForwardingInterface<IOutputColorFormat> {
   public:
    explicit OutputColor(CVideoConverterFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetOutputColor(int format) override {
      // The forced colour and the selector's second format change together; otherwise GetMediaType
      // would offer colours that CheckTransform refuses. A type already agreed on is not
      // renegotiated here. Without a converter the call changes nothing and still answers S_OK.
      if (m_filter->m_converter) {
        m_filter->m_forced = static_cast<EColorFormat>(format);
        m_filter->m_selector.SetSecondFormat(m_filter->m_forced);
      }
      return S_OK;
    }
    HRESULT GetOutputColor(int* format) override {
      if (!format) return E_FAIL;
      if (m_filter->m_converter) *format = m_filter->m_forced;
      return S_OK;
    }

   private:
    CVideoConverterFilter* m_filter;
  };
  class Options final : public CForwardingInterface<IColorFormatOptions> {
   public:
    explicit Options(CVideoConverterFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetRgbOnly(bool rgbOnly) override {
      m_filter->m_selector.SetRgbOnly(rgbOnly);
      return S_OK;
    }
    HRESULT GetRgbOnly(bool* rgbOnly) override {
      if (!rgbOnly) return E_FAIL;
      *rgbOnly = m_filter->m_selector.GetRgbOnly();
      return S_OK;
    }
    HRESULT SetAllowVideoInfo2(bool allow) override {
      // The Video Scaler's SetPictureAspectRatio writes this same flag, so on that filter the
      // later of the two calls decides.
      m_filter->m_selector.SetFlagAllowed(allow);
      return S_OK;
    }
    HRESULT GetAllowVideoInfo2(bool* allow) override {
      if (!allow) return E_FAIL;
      *allow = m_filter->m_selector.GetFlagAllowed();
      return S_OK;
    }

   private:
    CVideoConverterFilter* m_filter;
  };
  // The setting lives in the converter and the filter keeps no copy, so with no converter both
  // calls fail instead of answering S_OK as the output colour does.
  class GreyScale final : public CForwardingInterface<IGreyScale> {
   public:
    explicit GreyScale(CVideoConverterFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetGreyScale(bool greyScale) override {
      if (!m_filter->m_converter) return E_FAIL;
      m_filter->m_converter->SetGreyScale(greyScale);
      return S_OK;
    }
    HRESULT GetGreyScale(bool* greyScale) override {
      if (!greyScale || !m_filter->m_converter) return E_FAIL;
      *greyScale = m_filter->m_converter->GetGreyScale();
      return S_OK;
    }

   private:
    CVideoConverterFilter* m_filter;
  };

  OutputColor m_outputColor;
  Options m_options;
  GreyScale m_greyScale;
};

// Flip and turn, forwarded to the converter.
class VideoTransformPart final : public CForwardingInterface<IVideoTransform> {
 public:
  // Takes the address of the filter's pointer and not the converter itself: this part is built in
  // the filter's constructor, when the pointer is still null, and must see the converter that
  // CreateConverter stores later.
  VideoTransformPart(IUnknown* owner, std::unique_ptr<CVideoConverter>* converter)
      : CForwardingInterface(owner), m_converter(converter) {}
  HRESULT SetImageFlip(EImageFlip flip) override {
    // With no converter the setting is dropped and the call still succeeds; the getters likewise
    // answer S_OK and leave the caller's variable unchanged.
    if (*m_converter) (*m_converter)->SetImageFlip(flip);
    return S_OK;
  }
  HRESULT GetImageFlip(int* flip) override {
    if (!flip) return E_FAIL;
    if (*m_converter) *flip = (*m_converter)->GetImageFlip();
    return S_OK;
  }
  HRESULT SetImageRotation(EImageRotation rotation) override {
    if (*m_converter) (*m_converter)->SetImageRotation(rotation);
    return S_OK;
  }
  HRESULT GetImageRotation(int* rotation) override {
    if (!rotation) return E_FAIL;
    if (*m_converter) *rotation = (*m_converter)->GetImageRotation();
    return S_OK;
  }

 private:
  std::unique_ptr<CVideoConverter>* m_converter;
};

// These pages serve the Color Converter and both fixed-colour variants, whose constructors run
// through the same base. The first entry also heads the scaler's list.
const GUID kConverterPages[] = {com::MakeGuid("05EA1B19-B065-47F1-A215-F2F372AC6ACC"),
                                com::MakeGuid("1D9FDB57-0E18-4815-8B1C-812C69E18654"),
                                com::MakeGuid("53D47B2E-E631-4C0F-A738-3EA0E9CC1B0E")};
const GUID kScalerPages[] = {com::MakeGuid("05EA1B19-B065-47F1-A215-F2F372AC6ACC"),
                             com::MakeGuid("DD3B8AF5-BF82-4890-90CA-214AE73559EA")};

// The Color Converter: size and aspect ratios kept from the input unless set;
// the picture is fitted by the converter's scaling mode.
class CColorConverter : public CVideoConverterFilter {
 public:
  CColorConverter(IUnknown* outer, HRESULT* result)
      : CColorConverter("Color Converter", outer, CLSID_ColorConverter, result, kColorNone) {}
  CColorConverter(const char* name, IUnknown* outer, REFCLSID clsid, HRESULT* result, EColorFormat forced)
      : CVideoConverterFilter(name, outer, clsid, result, forced),
        m_scaling(this),
        m_transform(GetOwner(), &m_converter),
        m_pages(GetOwner(), kConverterPages, std::size(kConverterPages)) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IVideoScaling) return GetInterface(static_cast<IVideoScaling*>(&m_scaling), object);
    if (iid == IID_IVideoTransform) return GetInterface(static_cast<IVideoTransform*>(&m_transform), object);
    if (iid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(&m_pages), object);
    return CVideoConverterFilter::NonDelegatingQueryInterface(iid, object);
  }

  void CreateConverter() override { m_converter.reset(new (std::nothrow) CAutoVideoConverter); }

  bool CheckOutputSize(const CMediaType* in, const CMediaType* out) override {
    LONG outWidth = 0, outHeight = 0;
    UDirectShowUtils::GetVideoSize(out, &outWidth, &outHeight);
    // While the size is kept, the output is compared with the input type being tested and not with
    // the converter's target, because a type is checked before SetMediaType has moved the target
    // to it.
    if (m_keepInputSize) {
      LONG inWidth = 0, inHeight = 0;
      UDirectShowUtils::GetVideoSize(in, &inWidth, &inHeight);
      return inWidth == outWidth && inHeight == outHeight;
    }
    // With the size set by the caller, the output must match the target exactly: a 320 by 240
    // target refuses 640 by 480. Without a converter every size is refused.
    return m_converter && outWidth == m_converter->GetTargetWidth() && outHeight == m_converter->GetTargetHeight();
  }

  void UpdateFromInput(const CMediaType* type) override {
    const BITMAPINFOHEADER* bitmap = BitmapOf(type);
    // Runs for a newly set input type and again when a keep flag is switched on while the input is
    // connected. Values whose flag is off are left as the caller set them.
    if (!bitmap || !Auto()) return;
    const RECT& target = TargetOf(*type);
    LONG width = bitmap->biWidth, height = std::labs(bitmap->biHeight);
    if (target.right != 0 && target.bottom != 0) {
      width = target.right;
      height = target.bottom;
    }
    if (m_keepInputSize) {
      Auto()->SetTargetWidth(static_cast<uint16_t>(width));
      Auto()->SetTargetHeight(static_cast<uint16_t>(height));
    }
    if (m_keepInputAspect) {
      // A VIDEOINFOHEADER2 states its picture aspect, which need not match the pixel counts: 720
      // by 576 marked 16:9 gives about 1.78, where the sizes alone would give 1.25. Other types
      // use width over height. The ratio stays 0 when the divisor is zero.
      double ratio = 0;
      if (const VIDEOINFOHEADER2* info = Info2Of(*type)) {
        if (info->dwPictAspectRatioY) ratio = static_cast<double>(info->dwPictAspectRatioX) / info->dwPictAspectRatioY;
      } else if (height) {
        ratio = static_cast<double>(width) / height;
      }
      Auto()->SetInputAspectRatio(ratio);
    }
    // Must come after the input ratio has been set, since it reads that value back. When the input
    // ratio is not kept, the output follows the one the caller chose.
    if (m_keepOutputAspect) Auto()->SetOutputAspectRatio(Auto()->GetInputAspectRatio());
  }

  void SetOutputAspect(CMediaType* type) override {
    // Changes VIDEOINFOHEADER2 candidates alone, as WriteAspect returns early for other types.
    if (Auto()) WriteAspect(type, Auto()->GetOutputAspectRatio());
  }

 private:
  // The cast relies on CreateConverter above storing a CAutoVideoConverter. A subclass that stored
  // another converter class would have to replace this too. A null pointer stays null, so callers
  // can test the result.
  CAutoVideoConverter* Auto() { return static_cast<CAutoVideoConverter*>(m_converter.get()); }

  // A size or ratio setter has no effect while the matching keep flag is on, although it answers
  // S_OK. A caller that wants its own target size must therefore call SetKeepInputSize(false)
  // before setting the width and height.
  class Scaling final : public CForwardingInterface<IVideoScaling> {
   public:
    explicit Scaling(CColorConverter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetKeepInputSize(bool keep) override {
      m_filter->m_keepInputSize = keep;
      // Switching the flag on fetches the value from the connected input at once, without waiting
      // for a new type. Switching it off leaves the last value in place until the caller sets
      // another.
      if (keep && m_filter->m_pInput && m_filter->m_pInput->IsConnected())
        m_filter->UpdateFromInput(&m_filter->m_pInput->CurrentMediaType());
      return S_OK;
    }
    HRESULT SetTargetWidth(int width) override {
      if (!m_filter->m_keepInputSize && Auto()) Auto()->SetTargetWidth(static_cast<uint16_t>(width));
      return S_OK;
    }
    HRESULT SetTargetHeight(int height) override {
      if (!m_filter->m_keepInputSize && Auto()) Auto()->SetTargetHeight(static_cast<uint16_t>(height));
      return S_OK;
    }
    HRESULT SetKeepInputAspectRatio(bool keep) override {
      m_filter->m_keepInputAspect = keep;
      if (keep && m_filter->m_pInput && m_filter->m_pInput->IsConnected())
        m_filter->UpdateFromInput(&m_filter->m_pInput->CurrentMediaType());
      return S_OK;
    }
    HRESULT SetKeepOutputAspectRatio(bool keep) override {
      m_filter->m_keepOutputAspect = keep;
      if (keep && m_filter->m_pInput && m_filter->m_pInput->IsConnected())
        m_filter->UpdateFromInput(&m_filter->m_pInput->CurrentMediaType());
      return S_OK;
    }
    HRESULT SetInputAspectRatio(double ratio) override {
      if (!m_filter->m_keepInputAspect && Auto()) Auto()->SetInputAspectRatio(ratio);
      return S_OK;
    }
    HRESULT SetOutputAspectRatio(double ratio) override {
      if (!m_filter->m_keepOutputAspect && Auto()) Auto()->SetOutputAspectRatio(ratio);
      return S_OK;
    }
    HRESULT SetVideoScaling(TVideoScaling scaling) override {
      if (Auto()) Auto()->SetVideoScaling(scaling);
      return S_OK;
    }
    HRESULT GetKeepInputSize(bool* keep) override { return Put(keep, m_filter->m_keepInputSize); }
    HRESULT GetTargetWidth(short* width) override {
      return Auto() ? Put(width, static_cast<short>(Auto()->GetTargetWidth())) : Checked(width);
    }
    HRESULT GetTargetHeight(short* height) override {
      return Auto() ? Put(height, static_cast<short>(Auto()->GetTargetHeight())) : Checked(height);
    }
    HRESULT GetKeepInputAspectRatio(bool* keep) override { return Put(keep, m_filter->m_keepInputAspect); }
    HRESULT GetKeepOutputAspectRatio(bool* keep) override { return Put(keep, m_filter->m_keepOutputAspect); }
    HRESULT GetInputAspectRatio(double* ratio) override {
      return Auto() ? Put(ratio, Auto()->GetInputAspectRatio()) : Checked(ratio);
    }
    HRESULT GetOutputAspectRatio(double* ratio) override {
      return Auto() ? Put(ratio, Auto()->GetOutputAspectRatio()) : Checked(ratio);
    }
    HRESULT GetVideoScaling(int* scaling) override {
      return Auto() ? Put(scaling, static_cast<int>(Auto()->GetVideoScaling())) : Checked(scaling);
    }

   private:
    CAutoVideoConverter* Auto() { return m_filter->Auto(); }
    template <class T>
    static HRESULT Put(T* out, T value) {
      if (!out) return E_FAIL;
      *out = value;
      return S_OK;
    }
    // Serves the getters when there is no converter: a null pointer is still an error, but
    // otherwise the call succeeds and the caller's variable is not written.
    static HRESULT Checked(const void* out) { return out ? S_OK : E_FAIL; }
    CColorConverter* m_filter;
  };

  // All three flags start on, so an untouched filter keeps the input's size and aspect ratio and
  // changes the colour format alone.
  bool m_keepInputSize = true;
  bool m_keepInputAspect = true;
  bool m_keepOutputAspect = true;
  Scaling m_scaling;
  VideoTransformPart m_transform;
  CPropertyPageList m_pages;
};

// The forced colour is a starting value: the inherited IOutputColorFormat is still answered and
// can replace it. The same holds for the UYVY variant below.
class CRgb24Converter final : public CColorConverter {
 public:
  CRgb24Converter(IUnknown* outer, HRESULT* result)
      : CColorConverter("RGB24 Converter", outer, CLSID_Rgb24Converter, result, kColorRgb24) {}
};

class CUyvyConverter final : public CColorConverter {
 public:
  CUyvyConverter(IUnknown* outer, HRESULT* result)
      : CColorConverter("UYVY Converter", outer, CLSID_UyvyConverter, result, kColorUyvy) {}
};

// The Video Scaler: the converter's crop, placement and target size as the
// graph layer sets them; a picture aspect ratio for VIDEOINFOHEADER2 outputs.
class CVideoScalerFilter final : public CVideoConverterFilter {
 public:
  CVideoScalerFilter(IUnknown* outer, HRESULT* result)
      : CVideoConverterFilter("Video Scaler", outer, CLSID_VideoScaler, result, kColorNone),
        m_placement(this),
        m_transform(GetOwner(), &m_converter),
        m_aspect(this),
        m_pages(GetOwner(), kScalerPages, std::size(kScalerPages)) {}
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IVideoPlacement) return GetInterface(static_cast<IVideoPlacement*>(&m_placement), object);
    if (iid == IID_IVideoTransform) return GetInterface(static_cast<IVideoTransform*>(&m_transform), object);
    if (iid == IID_IPictureAspectRatio) return GetInterface(static_cast<IPictureAspectRatio*>(&m_aspect), object);
    if (iid == IID_ISpecifyPropertyPages) return GetInterface(static_cast<ISpecifyPropertyPages*>(&m_pages), object);
    return CVideoConverterFilter::NonDelegatingQueryInterface(iid, object);
  }

  // Unlike the Color Converter, this filter keeps the empty UpdateFromInput, so it never copies
  // the input's size into the target itself. GetMediaType offers whatever target size the
  // converter reports.
  void CreateConverter() override { m_converter.reset(new (std::nothrow) CVideoConverter); }
  void SetOutputAspect(CMediaType* type) override {
    // Zero means that no ratio was chosen, and the format block keeps what MakeVideoInfo2 put
    // there.
    if (m_pictureAspect != 0.0) WriteAspect(type, m_pictureAspect);
  }

 private:
  class Placement final : public CForwardingInterface<IVideoPlacement> {
   public:
    explicit Placement(CVideoScalerFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
// Each use defines a setter and getter pair that forwards to the converter's methods of the same
// name, so a new entry needs both methods there and both in IVideoPlacement. With no converter,
// setters drop the value and getters leave the caller's variable unchanged, all with S_OK.
#define LYRA_PLACEMENT(Name)                                            \
  HRESULT Set##Name(USHORT v) override {                                \
    if (m_filter->m_converter) m_filter->m_converter->Set##Name(v);     \
    return S_OK;                                                        \
  }                                                                     \
  HRESULT Get##Name(USHORT* v) override {                               \
    if (!v) return E_FAIL;                                              \
    if (m_filter->m_converter) *v = m_filter->m_converter->Get##Name(); \
    return S_OK;                                                        \
  }
    LYRA_PLACEMENT(InputX)
    LYRA_PLACEMENT(InputY)
    LYRA_PLACEMENT(InputWidth)
    LYRA_PLACEMENT(InputHeight)
    LYRA_PLACEMENT(OutputX)
    LYRA_PLACEMENT(OutputY)
    LYRA_PLACEMENT(OutputWidth)
    LYRA_PLACEMENT(OutputHeight)
    LYRA_PLACEMENT(TargetWidth)
    LYRA_PLACEMENT(TargetHeight)
#undef LYRA_PLACEMENT

   private:
    CVideoScalerFilter* m_filter;
  };
  class Aspect final : public CForwardingInterface<IPictureAspectRatio> {
   public:
    explicit Aspect(CVideoScalerFilter* f) : CForwardingInterface(f->GetOwner()), m_filter(f) {}
    HRESULT SetPictureAspectRatio(double ratio) override {
      m_filter->m_pictureAspect = ratio;
      // VIDEOINFOHEADER2 has fields for a picture aspect and VIDEOINFOHEADER has none, so choosing
      // a ratio allows the former among the candidates. Setting the ratio back to 0 withdraws that
      // permission.
      m_filter->m_selector.SetFlagAllowed(ratio != 0.0);
      return S_OK;
    }
    HRESULT GetPictureAspectRatio(double* ratio) override {
      if (ratio) *ratio = m_filter->m_pictureAspect;
      return S_OK;
    }

   private:
    CVideoScalerFilter* m_filter;
  };

  double m_pictureAspect = 0.0;
  Placement m_placement;
  VideoTransformPart m_transform;
  Aspect m_aspect;
  CPropertyPageList m_pages;
};

// The creation routine of a converter: the filter, then its converter.
template <class T>
CUnknown* CreateConverterFilter(IUnknown* outer, HRESULT* result) {
  CUnknown* object = CreateFilter<T>(outer, result);
  // A failed allocation of the converter does not fail the creation: the filter is still returned,
  // and GetMediaType and Transform then answer E_UNEXPECTED. The cast down to T holds because
  // CreateFilter was asked for that same T.
  if (object) static_cast<T*>(object)->CreateConverter();
  return object;
}

}  // namespace

CUnknown* CreateVideoScaler(IUnknown* outer, HRESULT* result) {
  return CreateConverterFilter<CVideoScalerFilter>(outer, result);
}
CUnknown* CreateColorConverter(IUnknown* outer, HRESULT* result) {
  return CreateConverterFilter<CColorConverter>(outer, result);
}
CUnknown* CreateRgb24Converter(IUnknown* outer, HRESULT* result) {
  return CreateConverterFilter<CRgb24Converter>(outer, result);
}
CUnknown* CreateUyvyConverter(IUnknown* outer, HRESULT* result) {
  return CreateConverterFilter<CUyvyConverter>(outer, result);
}

}  // namespace mediafilters
