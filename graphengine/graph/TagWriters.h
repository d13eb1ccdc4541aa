// Tags into an output: a writer that hands each tag to a filter of the
// system through IFilterTagSink, and one that stores them as Windows Media
// header attributes (with the running program's name and version). The MP4
// writer of finished movie files is CMp4TagWriter. The multiplex output set
// runs these after connecting its graph, on the thread that owns it.
#pragma once

class CDirectShowFilter;
class CMediaTags;

class CTagWriter {
 public:
  explicit CTagWriter(CDirectShowFilter* filter) : mFilter(filter) {}
  virtual ~CTagWriter() = default;
  // Always false: every writer whose filter exists runs.
  virtual bool WriteTags(const CMediaTags& tags) = 0;

 protected:
  CDirectShowFilter* mFilter;
};

class CFilterTagWriter : public CTagWriter {
 public:
  using CTagWriter::CTagWriter;
  bool WriteTags(const CMediaTags& tags) override;
};

class CWmTagAttributes : public CTagWriter {
 public:
  using CTagWriter::CTagWriter;
  bool WriteTags(const CMediaTags& tags) override;
  // The attribute a frame id is written under (the first that pairs with
  // it); null for an id without one.
  static const char* GetAttributeName(const char* frameId);
};
