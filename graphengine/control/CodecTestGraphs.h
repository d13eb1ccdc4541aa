// The graphs of the codec tests: a test source of the system's filter module
// feeds the compressor under test, the compressor feeds the multiplexer of
// each output format in turn and an untimed renderer ends the chain. Where
// the chain connects (and, for most codecs, runs for 50 ms) the format counts
// as supported; the results go into the codec's catalogue entry: its input
// formats (audio settings, video frame sizes or block size), its dialogs and
// one support record per output format.
//
// The input sets hold the test source wrapper; the output sets make one
// encoder per codec and one multiplexer per format, and keep the renderer for
// their whole life. Used by the thread that owns the test graph (a worker
// thread of the testers, or the user-interface thread), without locks.
#pragma once

#include <string>

#include "graphengine/graph/InputFilters.h"
#include "graphengine/graph/OutputSets.h"

class CAudioCodecInfo;
class CAudioCompressorFilter2;
class CCodecInfo;
class CColorConverterFilter;
class CFormatType;
class CFormatTypes;
class CIniProfile;
class CMuxFilter;
class CTransformerFilter;
class CVideoCodecInfo;
class CVideoCompressorFilter2;
class IVideoTestSource;
enum ESplitterType : int32_t;

// The "blocked" crash guard of one device or codec in "codecs.ini" or
// "devices.ini": 1 while its trial runs (and after a crash), 0 after it.
// The guard is written while the program runs, so it lives in the running
// user's data folder: a desktop user can always write it.
namespace UTestGuard {
inline constexpr const char* kCodecsFile = "codecs.ini";
inline constexpr const char* kDevicesFile = "devices.ini";
// The file in the user's application-data folder.
std::string GetPath(const char* fileName);
// Points the profile at that file.
void Open(CIniProfile& profile, const char* fileName);
bool IsBlocked(CIniProfile& profile, const char* displayName);
// Writes the mark; false when it could not be written.
bool Mark(CIniProfile& profile, const char* displayName, bool blocked);
// Whether a codec still needs a trial with a format: the format has a
// multiplexer, allows the codec's kind and has no support record yet.
bool NeedTestFileType(CCodecInfo* codec, CFormatType* format, bool audio);
}  // namespace UTestGuard

class CDirectShowAdministrator2;

// The parts of a codec test graph, shared by the test administrators and the
// loops' item administrators.
namespace UCodecTestGraph {
// The audio or video test input set.
CInputFilters2* MakeInput(CDirectShowGraph* graph, bool audio);
// The audio or video codec test output set.
COutputFilters2* MakeOutput(CDirectShowGraph* graph, bool audio);
// Reset, Release, then the graph, its input set (created and connected) and
// its output set; true when all were made.
bool Build(CDirectShowAdministrator2& administrator);
}  // namespace UCodecTestGraph

class CAudioTestFilter : public CSourceFilter {
 public:
  CAudioTestFilter(CDirectShowGraph* graph, const char* name);
};

class CVideoTestFilter : public CSourceFilter {
 public:
  CVideoTestFilter(CDirectShowGraph* graph, const char* name);
  ~CVideoTestFilter() override;
  // Creates the source and switches it to the test sizes.
  bool Create() override;
  void Release() override;
  IVideoTestSource* GetTestSource() const { return mTestSource; }

 private:
  IVideoTestSource* mTestSource = nullptr;
};

class CAudioTestInputFilters2 : public CInputFilters2 {
 public:
  explicit CAudioTestInputFilters2(CDirectShowGraph* graph);
  ~CAudioTestInputFilters2() override;
  bool CreateSelf() override;
  void Release() override;
  // The test output set connects the pins itself.
  bool Connect() override { return true; }
  int GetVideoPinCount(EOutputType) override { return 0; }
  CFilterPin* GetVideoPin(EOutputType, int) override { return nullptr; }
  int GetAudioPinCount(EOutputType type) override;
  CFilterPin* GetAudioPin(EOutputType type, int index) override;

 private:
  CAudioTestFilter* mSource;
};

class CVideoTestInputFilters2 : public CInputFilters2 {
 public:
  explicit CVideoTestInputFilters2(CDirectShowGraph* graph);
  ~CVideoTestInputFilters2() override;
  bool CreateSelf() override;
  void Release() override;
  bool Connect() override { return true; }
  int GetVideoPinCount(EOutputType type) override;
  CFilterPin* GetVideoPin(EOutputType type, int index) override;
  int GetAudioPinCount(EOutputType) override { return 0; }
  CFilterPin* GetAudioPin(EOutputType, int) override { return nullptr; }

 private:
  CVideoTestFilter* mSource;
};

class CCodecTestOutputFilters2 : public COutputFilters2 {
 public:
  CCodecTestOutputFilters2(CDirectShowGraph* graph, bool audio);
  ~CCodecTestOutputFilters2() override;
  void Release() override;

  // The guarded trial of one codec: nothing when its guard is set.
  virtual void TestCodec(CInputFilters2* input, CCodecInfo* codec, CIniProfile* profile, CFormatTypes* formats);
  virtual bool CreateEncoder(CCodecInfo* codec);
  virtual bool TestFormats(CFilterPin* source, CCodecInfo* codec, CFormatTypes* formats) = 0;
  virtual bool ConnectEncoder(CFilterPin* source);
  // True when at least one format proved supported.
  virtual bool TestFileTypes(CCodecInfo* codec, CFormatTypes* formats);
  virtual bool TestFileType(CCodecInfo* codec, ESplitterType type);
  virtual bool TestMux(CFilterPin* muxInput, CCodecInfo* codec, ESplitterType type);
  // False where the connection alone decides.
  virtual bool NeedRun(CCodecInfo* codec, ESplitterType type);
  virtual bool NeedTestFileType(CCodecInfo* codec, CFormatType* format);
  virtual void DisconnectEncoder();

  // A multiplexer of the type's mux id in the table; null when it has none.
  static CMuxFilter* CreateMultiplexer(CDirectShowGraph* graph, CFormatTypes* formats, ESplitterType type);

 protected:
  CTransformerFilter* mEncoder = nullptr;
  CFormatTypes* mFormats = nullptr;
  bool mAudio;
  CMuxFilter* mMux = nullptr;
  CUntimedRenderer* mRenderer;

 private:
  void ReleaseEncoder();
};

class CAudioCodecTestOutputFilters2 : public CCodecTestOutputFilters2 {
 public:
  explicit CAudioCodecTestOutputFilters2(CDirectShowGraph* graph) : CCodecTestOutputFilters2(graph, true) {}
  bool TestFormats(CFilterPin* source, CCodecInfo* codec, CFormatTypes* formats) override;
  bool NeedRun(CCodecInfo* codec, ESplitterType type) override;
  virtual void TestMediaTypes(CFilterPin* source, CAudioCodecInfo* codec, CFormatTypes* formats);
  virtual bool ConnectEncoderWithType(CFilterPin* source, const AM_MEDIA_TYPE* type);

 private:
  void RecordOutputFormats(CAudioCodecInfo* codec);
};

class CVideoCodecTestOutputFilters2 : public CCodecTestOutputFilters2 {
 public:
  explicit CVideoCodecTestOutputFilters2(CDirectShowGraph* graph) : CCodecTestOutputFilters2(graph, false) {}
  ~CVideoCodecTestOutputFilters2() override;
  void Release() override;
  bool TestFormats(CFilterPin* source, CCodecInfo* codec, CFormatTypes* formats) override;
  bool NeedRun(CCodecInfo* codec, ESplitterType type) override;
  bool TestFileTypes(CCodecInfo* codec, CFormatTypes* formats) override;
  void DisconnectEncoder() override;
  virtual bool SearchBlockSize(CFilterPin* source, CVideoCodecInfo* codec, CFormatTypes* formats);
  virtual bool ConnectEncoderWithType(CFilterPin* source, const AM_MEDIA_TYPE* type);
  virtual void TestStandardSizes(CFilterPin* source, CVideoCodecInfo* codec, CFormatTypes* formats);
  BYTE GetSizeStep() const { return mSizeStep; }

 private:
  CColorConverterFilter* mConverter = nullptr;
  BYTE mSizeStep = 1;
  CCodecInfo* mCodec = nullptr;
};
