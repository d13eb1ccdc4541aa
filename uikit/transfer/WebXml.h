// Small HTTP clients of the update service: form values encoded for URLs, and
// a form posted to a web service whose XML answer fills a persistent object.
#pragma once

#include "corekit/persist/PointerList.h"
#include "platform/mfc/CString.h"
#include "uikit/storage/XmlNode.h"

class CPersistObject;

// The agent text of every request of the suite.
extern const char kWebAgent[];

class CWebParam {
 public:
  CWebParam() = default;
  virtual ~CWebParam();
  void SetName(const char* name) { mName = name; }
  CString& GetName() { return mName; }
  void SetValue(const char* value) { mValue = value; }
  CString& GetValue() { return mValue; }
  // name=value when both are set, otherwise "".
  CString GetParam() const;

 private:
  CString mName;
  CString mValue;
};

class UUrlEncoder {
 public:
  // Letters, digits and ! ' ( ) * - . _ stay; every other byte becomes %XX.
  static CString EncodeParam(const char* text);
};

class CWebXml {
 public:
  // Bytes a service's answer may hold; a larger one is no answer.
  static constexpr ULONGLONG kAnswerSizeLimit = 1 << 20;

  CWebXml();
  CWebXml(const CWebXml&) = delete;
  CWebXml& operator=(const CWebXml&) = delete;
  virtual ~CWebXml();

  // Scheme, host, port and the start of the path; the path is joined to it.
  void SetSite(const char* site) { mSite = site; }
  void SetPath(const char* path) { mPath = path; }
  // Nothing for an empty name or value; both are stored encoded.
  void AddParam(const char* name, const char* value);
  void AddParam(const char* name, int value);
  CString GetParams() const;
  // site + path, then "?" and the parameters when there are any.
  CString GetUrl() const;
  void SetObject(CPersistObject* object) { mObject = object; }
  void Reset();

  // POSTs the parameters to the address and gives the answer's text, "" when
  // no answer came (then the answer holds the message "Unable to connect to
  // <site>"). Only the host part of the address is made lower case.
  CString RunUrl();
  // RunUrl, parsed: true when the answer's "result" is a number other than 0;
  // then its "data" (if any) is loaded into the object.
  bool Run();
  // The answer's "message", or "".
  CString GetMessageA() const;
  const CXmlDocument& GetAnswer() const { return mAnswer; }

  // The address with scheme and host in lower case, the rest as it stands.
  static CString FoldHost(const char* url);

 private:
  CXmlNode* AnswerRoot() const;

  CString mSite;
  CString mPath;
  CPointerList mParams;  // of owned CWebParam*
  CXmlDocument mAnswer;
  CPersistObject* mObject;
};
