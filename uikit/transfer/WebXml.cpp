/*
 * Builds a web form from encoded name and value pairs, posts it and loads the XML answer into an
 * object. Run drives the path: RunUrl folds the host, sends the form and joins the answer's lines,
 * then Run parses that text into mAnswer, tests "result" and hands "data" to the object. mAnswer
 * carries state between the calls: a failed request writes its message there and GetMessageA reads
 * it back. Site, path and parameters must be set before Run; Reset drops the parameters and the
 * answer but keeps the rest.
 */
#include "uikit/transfer/WebXml.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "corekit/persist/PersistObject.h"
#include "platform/mfc/inet.h"
#include "uikit/storage/XmlPersistStorage.h"
#include "winkit/UrlUtils.h"

const char kWebAgent[] = "Ombrelle/1.0";

CWebParam::~CWebParam() = default;

CString CWebParam::GetParam() const {
  if (mName.IsEmpty() || mValue.IsEmpty()) return CString();
  return mName + "=" + mValue;
}

CString UUrlEncoder::EncodeParam(const char* text) {
  CString out;
  if (text == nullptr) return out;
  // Bytes are read as unsigned, so isalnum gets no negative value and %02X below stays at two
  // digits; a space becomes %20.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    unsigned char c = *p;
    if (std::isalnum(c) != 0 && c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    switch (c) {
      case '!':
      case '\'':
      case '(':
      case ')':
      case '*':
      case '-':
      case '.':
      case '_':
        out += static_cast<char>(c);
        break;
      default: {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        out += escaped;
      }
    }
  }
  return out;
}

CWebXml::CWebXml() : mObject(nullptr) {}

CWebXml::~CWebXml() { Reset(); }

void CWebXml::AddParam(const char* name, const char* value) {
  if (name == nullptr || value == nullptr || *name == '\0' || *value == '\0') return;
  // The list holds bare pointers, which Reset deletes. Since empty pairs were turned away above,
  // no stored parameter yields an empty text between two & signs.
  auto* param = new CWebParam;
  param->SetName(UUrlEncoder::EncodeParam(name));
  param->SetValue(UUrlEncoder::EncodeParam(value));
  mParams.Add(param);
}

void CWebXml::AddParam(const char* name, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  AddParam(name, text);
}

CString CWebXml::GetParams() const {
  CString out;
  for (int i = 0; i < mParams.GetItemCount(); ++i) {
    if (i > 0) out += "&";
    out += static_cast<CWebParam*>(mParams.GetAt(i))->GetParam();
  }
  return out;
}

CString CWebXml::GetUrl() const {
  CString url = mSite + mPath;
  CString params = GetParams();
  if (!params.IsEmpty()) url += "?" + params;
  return url;
}

void CWebXml::Reset() {
  for (int i = 0; i < mParams.GetItemCount(); ++i) delete static_cast<CWebParam*>(mParams.GetAt(i));
  mParams.RemoveAll();
  mAnswer.Reset();
}

CString CWebXml::FoldHost(const char* url) {
  CString out(url);
  int start = out.Find("//");
  int end = 0;  // without "//" there is no host
  if (start >= 0) {
    end = out.GetLength();
    // Starting two past the match skips the slashes, which would otherwise end the host at once.
    for (int i = start + 2; i < out.GetLength(); ++i) {
      char c = out[i];
      if (c == '/' || c == '?' || c == '#') {
        end = i;
        break;
      }
    }
  }
  for (int i = 0; i < end; ++i) out.SetAt(i, static_cast<char>(std::tolower(static_cast<unsigned char>(out[i]))));
  return out;
}

CString CWebXml::RunUrl() {
  CString url = FoldHost(GetUrl());
  // The comparison is case-sensitive, so it needs the folded address to recognise HTTPS.
  bool secure = url.Left(5) == "https";
  WORD port = UUrlUtils::GetPort(url);
  if (port == 0) port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  CString server = UUrlUtils::GetServer(url);
  CString object = UUrlUtils::GetFileName(url);

  CString answer;
  bool answered = false;
  CInternetSession session(kWebAgent, 1, INTERNET_OPEN_TYPE_PRECONFIG);
  session.SetSizeLimit(kAnswerSizeLimit);
  // Request, connection and session are destroyed in that order, the reverse of their declaration,
  // so none outlives the one it was opened from.
  std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(server, port));
  if (connection) {
    DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE | (secure ? INTERNET_FLAG_SECURE : 0);
    std::unique_ptr<CHttpFile> request(connection->OpenRequest("POST", object, nullptr, 1, nullptr, nullptr, flags));
    static const char kHeaders[] = "Content-Type: application/x-www-form-urlencoded";
    CString body = GetParams();
    DWORD status = 0;
    if (request && request->SendRequest(kHeaders, sizeof kHeaders - 1, body.c_str(), body.GetLength()) &&
        request->QueryInfoStatusCode(status) && status >= 200 && status < 300) {
      CString line;
      bool first = true;
      while (request->ReadString(line)) {
        if (!first) answer += "\r\n";
        answer += line;
        first = false;
      }
      // The loop ends at the end of the data and on a failure alike; this tells them apart, and a
      // partial answer is dropped below.
      answered = !request->HasFailed();
    }
    if (request) request->Close();
  }
  if (!answered) {
    answer.Empty();
    mAnswer.FindChild("message", true)->SetValue("Unable to connect to " + mSite);
  }
  return answer;
}

// The parsed document is its root element.
CXmlNode* CWebXml::AnswerRoot() const { return const_cast<CXmlDocument*>(&mAnswer); }

bool CWebXml::Run() {
  // Cleared before RunUrl, which may write its message here; on empty text Parse is skipped and
  // that message survives.
  mAnswer.Reset();
  CString text = RunUrl();
  if (text.IsEmpty() || mAnswer.Parse(text) == nullptr) return false;
  CXmlNode* root = AnswerRoot();
  CXmlNode* result = root != nullptr ? root->FindChild("result", false) : nullptr;
  // atoi gives 0 for text that is no number, so such a result counts as failure.
  if (result == nullptr || std::atoi(result->GetValue()) == 0) return false;
  CXmlNode* data = root->FindChild("data", false);
  if (mObject != nullptr && data != nullptr) {
    CXmlPersistReader reader(data);
    mObject->Load("data", reader);
  }
  return true;
}

CString CWebXml::GetMessageA() const {
  CXmlNode* root = AnswerRoot();
  CXmlNode* message = root != nullptr ? root->FindChild("message", false) : nullptr;
  return message != nullptr ? message->GetValue() : CString();
}
