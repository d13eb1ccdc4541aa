// Media tag readers: one is made by the file input set for its source filter,
// fills a tag list with one Read and is deleted. Tags are named with the
// three-letter frame ids of ID3v2.2 ("TT2", "TP1", "TAL" ...) and carry UTF-8
// texts. CFilterTagReader asks the source (or its splitter) through
// IFilterTagSource,
// CWmTagReader reads Windows Media header attributes, CId3TagReader parses the
// ID3v2 and ID3v1 tags of the source's file and CMp4TagReader the item list
// of an MPEG-4 file's movie.
//
// File input is untrusted: every size read from a file is checked against the
// file and against a fixed ceiling before anything is allocated, and a
// malformed part ends the walk with what was read so far. Readers run on the
// thread that owns the graph and hold nothing between calls.
#pragma once

#include "graphengine/graph/TagParsers.h"
#include "platform/dshow/wm_header_info.h"

class CDirectShowFilter;

class CTagReader {
 public:
  explicit CTagReader(CDirectShowFilter* source) : mSource(source) {}
  CTagReader(const CTagReader&) = default;
  CTagReader& operator=(const CTagReader&) = default;
  virtual ~CTagReader();

  // ReadTags, and the after-read hook when it reports true.
  virtual bool Read(CMediaTags& tags);
  virtual bool ReadTags(CMediaTags& tags) = 0;
  virtual void AfterRead() {}

 protected:
  CDirectShowFilter* mSource;  // not owned
};

// Asks the source, or the splitter behind it when the source hands on no
// tags (a plain file source before a splitter that reads the container).
class CFilterTagReader : public CTagReader {
 public:
  explicit CFilterTagReader(CDirectShowFilter* source, CDirectShowFilter* splitter = nullptr)
      : CTagReader(source), mSplitter(splitter) {}
  bool ReadTags(CMediaTags& tags) override;

 private:
  CDirectShowFilter* mSplitter;  // not owned
};

class CWmTagReader : public CTagReader {
 public:
  using CTagReader::CTagReader;
  bool ReadTags(CMediaTags& tags) override;
};

// Opens the file of the source wrapper read-only and hands it to ParseFile.
class CFileTagReader : public CTagReader {
 public:
  using CTagReader::CTagReader;
  bool ReadTags(CMediaTags& tags) override;
  virtual bool ParseFile(const CTagInput& file, CMediaTags& tags) = 0;
};

class CId3TagReader : public CFileTagReader {
 public:
  using CFileTagReader::CFileTagReader;
  // ID3v2, then always ID3v1; the answer is the ID3v1 parser's.
  bool ParseFile(const CTagInput& file, CMediaTags& tags) override;
};

class CMp4TagReader : public CFileTagReader {
 public:
  using CFileTagReader::CFileTagReader;
  bool ParseFile(const CTagInput& file, CMediaTags& tags) override;
};
