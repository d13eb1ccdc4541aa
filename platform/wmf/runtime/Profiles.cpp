/*
 * Keeps streams and profiles as plain values and wraps copies of them in COM objects, so a caller
 * edits its copy and the profile changes when that copy is handed back. On the way in, AddStream
 * and ReconfigStream read the configuration through its interfaces with ReadStream, test the
 * result with IsWellFormed and then store it. On the way out, GetStream builds a new configuration
 * object from the stored value. ReadProfile does the same reading for a whole profile. Sizes of
 * texts, media types and properties follow a two-call pattern: ask with a null buffer, then call
 * again with one large enough.
 */
#include "platform/wmf/runtime/Profiles.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/com/implements.h"

namespace wmf {

// ---- Values ------------------------------------------------------------

const VIDEOINFOHEADER* StreamData::Video() const {
  // The size is checked before the cast, so the header can be read in full. The pointer leads into
  // `format` and dies when that vector is changed.
  if (formatType != WMFORMAT_VideoInfo || format.size() < sizeof(VIDEOINFOHEADER)) return nullptr;
  return reinterpret_cast<const VIDEOINFOHEADER*>(format.data());
}

const WAVEFORMATEX* StreamData::Wave() const {
  if (formatType != WMFORMAT_WaveFormatEx || format.size() < sizeof(WAVEFORMATEX)) return nullptr;
  auto* wave = reinterpret_cast<const WAVEFORMATEX*>(format.data());
  // The extra bytes announced by cbSize must be there too: a cbSize of 10 needs 10 bytes beyond
  // the header. cbSize itself may be read because the header's length was checked first.
  return sizeof(WAVEFORMATEX) + wave->cbSize <= format.size() ? wave : nullptr;
}

// The pointer leads into the properties vector, so a later Set that adds a property can invalidate
// it.
const Property* StreamData::Find(const char16_t* name) const {
  for (const Property& p : properties)
    if (p.name == name) return &p;
  return nullptr;
}

// Replaces the type and value of a property in place, or appends a new one, so names stay unique
// among properties stored this way. `value` must not point into the stored bytes of the same
// property, because assign overwrites them. The const_cast is sound since this object is not const
// here.
void StreamData::Set(const char16_t* name, WMT_ATTR_DATATYPE type, const void* value, size_t size) {
  Property* p = const_cast<Property*>(Find(name));
  if (!p) {
    properties.push_back(Property{name, type, {}});
    p = &properties.back();
  }
  p->type = type;
  p->value.assign(static_cast<const BYTE*>(value), static_cast<const BYTE*>(value) + size);
}

DWORD StreamData::Number(const char16_t* name, DWORD otherwise) const {
  const Property* p = Find(name);
  // A property of another type or size counts as missing, so the caller gets its fallback instead
  // of a misread number.
  if (!p || (p->type != WMT_TYPE_DWORD && p->type != WMT_TYPE_BOOL) || p->value.size() != 4) return otherwise;
  DWORD value;
  std::memcpy(&value, p->value.data(), 4);
  return value;
}

// Accepts stream number 0, because SetMediaType uses this test on configurations that may have no
// number yet; those that put a stream into a profile for the first time test for 0 themselves. A
// stream that is neither video nor audio fails.
bool IsWellFormed(const StreamData& stream) {
  if (stream.number > 63) return false;
  if (stream.IsVideo()) {
    const VIDEOINFOHEADER* info = stream.Video();
    if (!info) return false;
    // A negative height marks a picture stored top row first, so the sign is dropped before the
    // range test: -240 counts as 240.
    const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    return info->bmiHeader.biWidth > 0 && info->bmiHeader.biWidth <= 8192 && height > 0 && height <= 8192;
  }
  if (stream.IsAudio()) {
    const WAVEFORMATEX* wave = stream.Wave();
    return wave && wave->nChannels >= 1 && wave->nChannels <= 8 && wave->nSamplesPerSec >= 1 &&
           wave->nSamplesPerSec <= 192000;
  }
  return false;
}

// `length` counts characters with the closing zero and goes both ways: the room available on
// entry, the count needed on return. For "1-pass CBR" that is 10 + 1 = 11; with room for 10 the
// buffer stays untouched, *length becomes 11 and the result is E_INVALIDARG.
HRESULT CopyText(const std::u16string& text, WCHAR* out, DWORD* length) {
  if (!length) return E_POINTER;
  const DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (!out) {
    *length = needed;
    return S_OK;
  }
  if (*length < needed) {
    *length = needed;
    return E_INVALIDARG;
  }
  std::memcpy(out, text.c_str(), needed * sizeof(WCHAR));
  *length = needed;
  return S_OK;
}

// ---- Stream configurations ---------------------------------------------

namespace {

// Holds its own copy of the stream, so the setters here do not touch the profile it came from.
// ReconfigStream carries the changes back.
class CStreamConfig final : public com::Implements<IWMStreamConfig, IWMVideoMediaProps, IWMPropertyVault> {
 public:
  explicit CStreamConfig(const StreamData& stream) : mStream(stream) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IWMStreamConfig)
      *object = static_cast<IWMStreamConfig*>(this);
    else if (iid == IID_IWMMediaProps || (iid == IID_IWMVideoMediaProps && mStream.IsVideo()))
      *object = static_cast<IWMVideoMediaProps*>(this);
    else if (iid == IID_IWMPropertyVault)
      *object = static_cast<IWMPropertyVault*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  // IWMStreamConfig
  HRESULT GetStreamType(GUID* major) override { return Out(major, mStream.major); }
  HRESULT GetStreamNumber(WORD* number) override { return Out(number, mStream.number); }
  HRESULT SetStreamNumber(WORD number) override {
    // Number 0 means not numbered yet: a configuration can start with it but cannot be set back to
    // it.
    if (number < 1 || number > 63) return E_INVALIDARG;
    mStream.number = number;
    return S_OK;
  }
  HRESULT GetBitrate(DWORD* bitrate) override { return Out(bitrate, mStream.bitrate); }
  HRESULT SetBitrate(DWORD bitrate) override {
    mStream.bitrate = bitrate;
    return S_OK;
  }
  HRESULT GetBufferWindow(DWORD* window) override { return Out(window, mStream.bufferWindow); }
  HRESULT SetBufferWindow(DWORD window) override {
    mStream.bufferWindow = window;
    return S_OK;
  }

  // IWMMediaProps
  HRESULT GetType(GUID* major) override { return Out(major, mStream.major); }
  HRESULT GetMediaType(WM_MEDIA_TYPE* type, DWORD* size) override {
    if (!size) return E_POINTER;
    // The format block is placed straight after the structure in one buffer, so a 40-byte block
    // needs sizeof(WM_MEDIA_TYPE) + 40 bytes.
    const DWORD needed = static_cast<DWORD>(sizeof(WM_MEDIA_TYPE) + mStream.format.size());
    if (!type) {
      *size = needed;
      return S_OK;
    }
    if (*size < needed) {
      *size = needed;
      return E_INVALIDARG;
    }
    *size = needed;
    // Fields not assigned below, such as pUnk, must read as zero instead of what the caller's
    // buffer held.
    std::memset(type, 0, sizeof *type);
    type->majortype = mStream.major;
    type->subtype = mStream.subtype;
    type->bFixedSizeSamples = mStream.fixedSizeSamples;
    type->bTemporalCompression = mStream.temporalCompression;
    type->lSampleSize = mStream.sampleSize;
    type->formattype = mStream.formatType;
    type->cbFormat = static_cast<ULONG>(mStream.format.size());
    // pbFormat points into the caller's own buffer, so it is not freed separately and becomes
    // wrong if the buffer is moved or copied elsewhere.
    type->pbFormat = mStream.format.empty() ? nullptr : reinterpret_cast<BYTE*>(type + 1);
    if (type->pbFormat) std::memcpy(type->pbFormat, mStream.format.data(), mStream.format.size());
    return S_OK;
  }
  HRESULT SetMediaType(WM_MEDIA_TYPE* type) override {
    if (!type) return E_POINTER;
    // The major type is fixed for the life of the object, because the interfaces QueryInterface
    // offers depend on it. A block length without a block is refused before the copy below.
    if (type->majortype != mStream.major || (type->cbFormat && !type->pbFormat)) return E_INVALIDARG;
    // The changes are made on a copy and taken over only if the whole is well formed, so a refused
    // media type leaves the stream as it was.
    StreamData changed = mStream;
    changed.subtype = type->subtype;
    changed.fixedSizeSamples = type->bFixedSizeSamples;
    changed.temporalCompression = type->bTemporalCompression;
    changed.sampleSize = type->lSampleSize;
    changed.formatType = type->formattype;
    changed.format.assign(type->pbFormat, type->pbFormat + type->cbFormat);
    if (!IsWellFormed(changed)) return E_INVALIDARG;
    mStream = std::move(changed);
    return S_OK;
  }

  // IWMVideoMediaProps
  HRESULT GetMaxKeyFrameSpacing(LONGLONG* spacing) override { return Out(spacing, mStream.keyFrameSpacing); }
  HRESULT SetMaxKeyFrameSpacing(LONGLONG spacing) override {
    if (spacing < 0) return E_INVALIDARG;
    mStream.keyFrameSpacing = spacing;
    return S_OK;
  }
  HRESULT GetQuality(DWORD* quality) override { return Out(quality, mStream.quality); }
  HRESULT SetQuality(DWORD quality) override {
    if (quality > 100) return E_INVALIDARG;
    mStream.quality = quality;
    return S_OK;
  }

  // IWMPropertyVault
  HRESULT GetPropertyCount(DWORD* count) override { return Out(count, static_cast<DWORD>(mStream.properties.size())); }
  // With a null value this reports type and size alone. The type is set even when the buffer turns
  // out too small, and *size then tells how much is needed.
  HRESULT GetPropertyByName(LPCWSTR name, WMT_ATTR_DATATYPE* type, BYTE* value, DWORD* size) override {
    if (!name || !type || !size) return E_POINTER;
    const Property* p = mStream.Find(name);
    if (!p) return E_INVALIDARG;
    *type = p->type;
    const DWORD needed = static_cast<DWORD>(p->value.size());
    if (value && *size < needed) {
      *size = needed;
      return E_INVALIDARG;
    }
    *size = needed;
    if (value && needed) std::memcpy(value, p->value.data(), needed);
    return S_OK;
  }
  HRESULT SetProperty(LPCWSTR name, WMT_ATTR_DATATYPE type, const BYTE* value, DWORD size) override {
    // A null value is allowed for a size of 0, which stores an empty property. An empty name is
    // treated like a null one.
    if (!name || !*name || (size && !value)) return E_POINTER;
    if ((type == WMT_TYPE_DWORD || type == WMT_TYPE_BOOL) && size != 4) return E_INVALIDARG;
    mStream.Set(name, type, value, size);
    return S_OK;
  }

 private:
  template <class T>
  static HRESULT Out(T* out, const T& value) {
    // The shared null check of the simple getters.
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }

  StreamData mStream;
};

// Owns the streams as values and keeps no pointer to a configuration object, neither those it
// hands out nor those passed in. Two calls of GetStream for one index therefore give two
// independent objects.
class CProfile final : public com::Implements<IWMProfile> {
 public:
  explicit CProfile(const ProfileData& data) : mData(data) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IWMProfile) return E_NOINTERFACE;
    *object = static_cast<IWMProfile*>(this);
    AddRef();
    return S_OK;
  }

  HRESULT GetVersion(WMT_VERSION* version) override {
    if (!version) return E_POINTER;
    *version = mData.version;
    return S_OK;
  }
  HRESULT GetName(WCHAR* name, DWORD* length) override { return CopyText(mData.name, name, length); }
  HRESULT SetName(const WCHAR* name) override {
    if (!name) return E_POINTER;
    mData.name = name;
    return S_OK;
  }
  HRESULT GetStreamCount(DWORD* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<DWORD>(mData.streams.size());
    return S_OK;
  }
  HRESULT GetStream(DWORD index, IWMStreamConfig** config) override {
    if (!config) return E_POINTER;
    *config = nullptr;
    // The index is the position in the list, which shifts when an earlier stream is removed; the
    // stream number used by GetStreamByNumber does not.
    if (index >= mData.streams.size()) return NS_E_NO_STREAM;
    *config = NewStreamConfig(mData.streams[index]);
    return *config ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT GetStreamByNumber(WORD number, IWMStreamConfig** config) override {
    if (!config) return E_POINTER;
    *config = nullptr;
    auto at = Find(number);
    if (at == mData.streams.end()) return NS_E_NO_STREAM;
    *config = NewStreamConfig(*at);
    return *config ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT RemoveStream(IWMStreamConfig* config) override {
    WORD number = 0;
    if (!config) return E_POINTER;
    // The stream is matched by its number alone, so the configuration need not come from this
    // profile, and its other fields are not compared.
    if (FAILED(config->GetStreamNumber(&number))) return E_INVALIDARG;
    auto at = Find(number);
    if (at == mData.streams.end()) return NS_E_NO_STREAM;
    mData.streams.erase(at);
    return S_OK;
  }
  HRESULT AddStream(IWMStreamConfig* config) override {
    StreamData stream;
    if (!config) return E_POINTER;
    // The configuration is copied through its interfaces, so the caller may change or release it
    // afterwards without effect on the profile.
    if (!ReadStream(config, &stream) || stream.number == 0 || !IsWellFormed(stream)) return E_INVALIDARG;
    // Stream numbers are unique within a profile, since Find, RemoveStream and ReconfigStream rely
    // on the first match being the right one.
    if (Find(stream.number) != mData.streams.end() || mData.streams.size() >= 63) return E_INVALIDARG;
    mData.streams.push_back(std::move(stream));
    return S_OK;
  }
  HRESULT ReconfigStream(IWMStreamConfig* config) override {
    StreamData stream;
    if (!config) return E_POINTER;
    if (!ReadStream(config, &stream) || !IsWellFormed(stream)) return E_INVALIDARG;
    // The number in the configuration selects the stream to replace, so a configuration whose
    // number was changed addresses another stream or none. The replaced stream keeps its position.
    auto at = Find(stream.number);
    if (at == mData.streams.end()) return NS_E_NO_STREAM;
    *at = std::move(stream);
    return S_OK;
  }

 private:
  // Returns end() when the number is not present; callers must test for that before they use the
  // iterator.
  std::vector<StreamData>::iterator Find(WORD number) {
    return std::find_if(mData.streams.begin(), mData.streams.end(),
                        [number](const StreamData& s) { return s.number == number; });
  }

  ProfileData mData;
};

}  // namespace

IWMStreamConfig* NewStreamConfig(const StreamData& stream) { return new (std::nothrow) CStreamConfig(stream); }

IWMProfile* NewProfile(const ProfileData& profile) { return new (std::nothrow) CProfile(profile); }

// ---- Reading through the interfaces --------------------------------------

namespace {

// Gives null for a null object or a refused interface; otherwise the caller owns a reference and
// must release it. `iid` has to be the identifier of T, because the pointer comes back as void*
// and the cast cannot check it.
template <class T>
T* Query(IUnknown* object, REFIID iid) {
  void* p = nullptr;
  return object && SUCCEEDED(object->QueryInterface(iid, &p)) ? static_cast<T*>(p) : nullptr;
}

// Asks for the size first and then for the bytes. A property that is absent or larger than 4096
// bytes is passed over without an error, and the stream keeps what it had.
void ReadProperty(IWMPropertyVault* vault, const char16_t* name, StreamData* stream) {
  WMT_ATTR_DATATYPE type;
  DWORD size = 0;
  if (FAILED(vault->GetPropertyByName(name, &type, nullptr, &size)) || size > 4096) return;
  std::vector<BYTE> value(size);
  // The size is compared again because the second call may report another one than the buffer was
  // made for.
  if (SUCCEEDED(vault->GetPropertyByName(name, &type, value.data(), &size)) && size == value.size())
    stream->Set(name, type, value.data(), size);
}

}  // namespace

// Collects into a local stream, so *stream is unchanged on failure. The basic fields and the media
// type are required; the video fields and the properties are optional.
bool ReadStream(IWMStreamConfig* config, StreamData* stream) {
  if (!config || !stream) return false;
  StreamData s;
  if (FAILED(config->GetStreamType(&s.major)) || FAILED(config->GetStreamNumber(&s.number)) ||
      FAILED(config->GetBitrate(&s.bitrate)) || FAILED(config->GetBufferWindow(&s.bufferWindow)))
    return false;
  IWMMediaProps* props = Query<IWMMediaProps>(config, IID_IWMMediaProps);
  if (!props) return false;
  DWORD size = 0;
  // The lower bound makes the cast to WM_MEDIA_TYPE below fit the buffer; the upper one, just
  // under 1 MiB, limits what a foreign object can make this allocate.
  bool read = SUCCEEDED(props->GetMediaType(nullptr, &size)) && size >= sizeof(WM_MEDIA_TYPE) && size < (1u << 20);
  if (read) {
    std::vector<BYTE> buffer(size);
    auto* type = reinterpret_cast<WM_MEDIA_TYPE*>(buffer.data());
    read = SUCCEEDED(props->GetMediaType(type, &size)) && (!type->cbFormat || type->pbFormat);
    if (read) {
      s.subtype = type->subtype;
      s.fixedSizeSamples = type->bFixedSizeSamples;
      s.temporalCompression = type->bTemporalCompression;
      s.sampleSize = type->lSampleSize;
      s.formatType = type->formattype;
      // The bytes must be copied inside this block, since pbFormat may point into `buffer`, which
      // ends with it.
      s.format.assign(type->pbFormat, type->pbFormat + type->cbFormat);
    }
  }
  // Released before `read` is tested, so success and failure both give the reference back.
  props->Release();
  if (!read) return false;
  // For an audio stream the query gives null and the two fields keep their defaults.
  if (IWMVideoMediaProps* video = Query<IWMVideoMediaProps>(config, IID_IWMVideoMediaProps)) {
    video->GetMaxKeyFrameSpacing(&s.keyFrameSpacing);
    video->GetQuality(&s.quality);
    video->Release();
  }
  if (IWMPropertyVault* vault = Query<IWMPropertyVault>(config, IID_IWMPropertyVault)) {
    // The vault is asked for these four names and not enumerated, so a property under another name
    // does not reach the result. A new property that must survive AddStream or SaveProfile has to
    // be added to this list.
    for (const char16_t* name : {g_wszVBREnabled, g_wszNumPasses, g_wszVBRQuality, g_wszVBRBitrateMax})
      ReadProperty(vault, name, &s);
    vault->Release();
  }
  *stream = std::move(s);
  return true;
}

// The counterpart of NewProfile for any IWMProfile. One unreadable stream fails the whole read,
// and *data is then unchanged.
bool ReadProfile(IWMProfile* profile, ProfileData* data) {
  if (!profile || !data) return false;
  ProfileData d;
  DWORD length = 0, count = 0;
  // The length includes the closing zero, so even an empty name reports 1 and a length of 0 is
  // refused.
  if (FAILED(profile->GetVersion(&d.version)) || FAILED(profile->GetName(nullptr, &length)) || length == 0 ||
      length > 4096)
    return false;
  std::u16string name(length, u'\0');
  if (FAILED(profile->GetName(name.data(), &length))) return false;
  // Drops the closing zero from the string: for the name "Test" the length is 5 and 4 characters
  // remain.
  name.resize(length - 1);
  d.name = std::move(name);
  if (FAILED(profile->GetStreamCount(&count)) || count > 63) return false;
  for (DWORD i = 0; i < count; ++i) {
    IWMStreamConfig* config = nullptr;
    if (FAILED(profile->GetStream(i, &config)) || !config) return false;
    StreamData stream;
    const bool read = ReadStream(config, &stream);
    // The reference from GetStream is given back before the result is tested, so an early return
    // does not leak it.
    config->Release();
    if (!read) return false;
    d.streams.push_back(std::move(stream));
  }
  *data = std::move(d);
  return true;
}

}  // namespace wmf
