// The text form of a profile:
//
//   <profile version="589824" name="...">
//     <stream type="video" number="1" bitrate="320000" bufferwindow="5000"
//             keyframespacing="40000000" quality="75">
//       <mediatype subtype="{...}" fixedsize="0" temporal="1" samplesize="0"
//                  format="{...}" data="hex bytes of the format block"/>
//       <property name="_VBRENABLED" type="3" data="00000000"/>
//     </stream>
//   </profile>
#include <pugixml.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <cstring>
#include <sstream>

#include "platform/com/automation.h"
#include "platform/wmf/runtime/Profiles.h"

namespace wmf {

namespace {

// Writes two lowercase digits per byte, high half first: the byte 0x4b becomes "4b". An empty
// block gives an empty text, which FromHex turns back into an empty block.
std::string Hex(const std::vector<BYTE>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (BYTE b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Accepts digits of either case, in pairs. On failure *bytes may already hold the bytes read so
// far, so callers must drop it, as ProfileFromText does by giving up its local stream.
bool FromHex(const char* text, std::vector<BYTE>* bytes) {
  const size_t length = std::strlen(text);
  // An odd count would leave half a byte. The upper limit is 131072 digits, that is 65536 bytes.
  if (length % 2 || length > 2 * 65536) return false;
  bytes->clear();
  for (size_t i = 0; i < length; i += 2) {
    int value = 0;
    for (int k = 0; k < 2; ++k) {
      const char c = text[i + k];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return false;
      // The first digit ends up in the high half: "1F" gives 1, then 1 * 16 + 15 = 31.
      value = value * 16 + digit;
    }
    bytes->push_back(static_cast<BYTE>(value));
  }
  return true;
}

// Checks the whole shape before the conversion, so MakeGuid sees well-formed digits only. The
// length is tested first, which keeps the reads of text[0] and text[37] in range; a missing
// attribute reads as an empty text and fails here.
bool Guid(const char* text, GUID* guid) {
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  if (std::strlen(text) != 38 || text[0] != '{' || text[37] != '}') return false;
  for (int i = 1; i < 37; ++i) {
    const char c = text[i];
    // Counting the opening brace as 0, groups of 8, 4, 4 and 4 digits put the dashes at 9, 14, 19
    // and 24.
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  *guid = com::MakeGuid(text + 1);
  return true;
}

// A whole unsigned decimal number up to `max`.
bool Number(const pugi::xml_node& node, const char* name, unsigned long long max, unsigned long long* value) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return false;
  const char* text = a.value();
  // strtoull would skip leading spaces and accept a sign, turning "-1" into a huge value, so the
  // first character must be a digit.
  if (!*text || !std::isdigit(static_cast<unsigned char>(*text))) return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would
  // otherwise be taken for one of this number.
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // *end is nonzero when something follows the digits, as in "12x", so the whole text must be the
  // number.
  if (errno || *end || v > max) return false;
  *value = v;
  return true;
}

// Takes the limit from the target type, so a number that does not fit is refused instead of cut:
// for a WORD, "70000" fails rather than becoming 4464. *out is left alone on failure, which keeps
// a field's default.
template <class T>
bool NumberAs(const pugi::xml_node& node, const char* name, T* out) {
  unsigned long long v = 0;
  if (!Number(node, name, static_cast<unsigned long long>(std::numeric_limits<T>::max()), &v)) return false;
  *out = static_cast<T>(v);
  return true;
}

}  // namespace

// Writes the same attributes that ProfileFromText reads, so a change to a name or form here needs
// its match there. The temporary strings passed by c_str() may die at the end of each statement
// because pugixml copies attribute values.
std::u16string ProfileToText(const ProfileData& profile) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("profile");
  root.append_attribute("version") = static_cast<unsigned>(profile.version);
  root.append_attribute("name") = com::Narrow(profile.name.c_str(), profile.name.size()).c_str();
  for (const StreamData& s : profile.streams) {
    pugi::xml_node stream = root.append_child("stream");
    stream.append_attribute("type") = s.IsVideo() ? "video" : "audio";
    stream.append_attribute("number") = static_cast<unsigned>(s.number);
    stream.append_attribute("bitrate") = static_cast<unsigned>(s.bitrate);
    stream.append_attribute("bufferwindow") = static_cast<unsigned>(s.bufferWindow);
    // These two exist for video alone; the reader looks for them only in video streams.
    if (s.IsVideo()) {
      stream.append_attribute("keyframespacing") = static_cast<unsigned long long>(s.keyFrameSpacing);
      stream.append_attribute("quality") = static_cast<unsigned>(s.quality);
    }
    pugi::xml_node type = stream.append_child("mediatype");
    type.append_attribute("subtype") = com::GuidText(s.subtype).c_str();
    type.append_attribute("fixedsize") = s.fixedSizeSamples ? 1 : 0;
    type.append_attribute("temporal") = s.temporalCompression ? 1 : 0;
    type.append_attribute("samplesize") = static_cast<unsigned>(s.sampleSize);
    type.append_attribute("format") = com::GuidText(s.formatType).c_str();
    type.append_attribute("data") = Hex(s.format).c_str();
    for (const Property& p : s.properties) {
      pugi::xml_node property = stream.append_child("property");
      property.append_attribute("name") = com::Narrow(p.name.c_str(), p.name.size()).c_str();
      property.append_attribute("type") = static_cast<unsigned>(p.type);
      property.append_attribute("data") = Hex(p.value).c_str();
    }
  }
  std::ostringstream out;
  // The text is returned as UTF-16, so the XML declaration is left out; the tree is saved to the
  // stream as UTF-8 and widened afterwards.
  doc.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
  return com::Widen(out.str());
}

// Fills a local profile and moves it out at the very end, so *profile is unchanged whenever the
// result is false. Unknown elements are refused, while unknown attributes pass unnoticed.
bool ProfileFromText(const char16_t* text, ProfileData* profile) {
  if (!text || !profile) return false;
  const std::string utf8 = com::Narrow(text);
  pugi::xml_document doc;
  if (!doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8)) return false;
  const pugi::xml_node root = doc.document_element();
  if (std::strcmp(root.name(), "profile") != 0) return false;
  ProfileData d;
  DWORD version = 0;
  // The name attribute must be present but may be empty.
  if (!NumberAs(root, "version", &version) || !root.attribute("name")) return false;
  d.version = static_cast<WMT_VERSION>(version);
  d.name = com::Widen(root.attribute("name").value());
  for (const pugi::xml_node& node : root.children()) {
    // Text between the elements is not an element and is skipped; the same holds inside a stream.
    if (node.type() != pugi::node_element) continue;
    if (std::strcmp(node.name(), "stream") != 0) return false;
    StreamData s;
    const std::string kind = node.attribute("type").value();
    if (kind == "video")
      s.major = WMMEDIATYPE_Video;
    else if (kind == "audio")
      s.major = WMMEDIATYPE_Audio;
    else
      return false;
    // The number is read as a WORD here; its range of 1 to 63 is checked after the whole stream is
    // read.
    if (!NumberAs(node, "number", &s.number) || !NumberAs(node, "bitrate", &s.bitrate) ||
        !NumberAs(node, "bufferwindow", &s.bufferWindow))
      return false;
    if (s.IsVideo()) {
      unsigned long long spacing = 0;
      // Both video attributes may be missing, and the defaults of StreamData then stay. One that
      // is present must be valid: the spacing at most 2 to the 40th, the quality at most 100.
      if (node.attribute("keyframespacing") && !Number(node, "keyframespacing", 1ull << 40, &spacing)) return false;
      if (node.attribute("keyframespacing")) s.keyFrameSpacing = static_cast<LONGLONG>(spacing);
      if (node.attribute("quality") && (!NumberAs(node, "quality", &s.quality) || s.quality > 100)) return false;
    }
    bool typed = false;
    for (const pugi::xml_node& part : node.children()) {
      if (part.type() != pugi::node_element) continue;
      // Once a media type has been read, a second one fails this test, is no property either, and
      // so reaches the refusal in the last branch.
      if (std::strcmp(part.name(), "mediatype") == 0 && !typed) {
        DWORD fixed = 0, temporal = 0;
        if (!Guid(part.attribute("subtype").value(), &s.subtype) ||
            !Guid(part.attribute("format").value(), &s.formatType) || !NumberAs(part, "fixedsize", &fixed) ||
            !NumberAs(part, "temporal", &temporal) || !NumberAs(part, "samplesize", &s.sampleSize) ||
            !FromHex(part.attribute("data").value(), &s.format))
          return false;
        // Any nonzero number is taken as true and stored as exactly TRUE.
        s.fixedSizeSamples = fixed ? TRUE : FALSE;
        s.temporalCompression = temporal ? TRUE : FALSE;
        typed = true;
      } else if (std::strcmp(part.name(), "property") == 0) {
        DWORD type = 0;
        std::vector<BYTE> value;
        const std::u16string name = com::Widen(part.attribute("name").value());
        // A missing name, like an empty one, is refused. The limit is tested before Set, so a
        // stream that already holds 64 properties refuses a further element even if it repeats a
        // name.
        if (name.empty() || !NumberAs(part, "type", &type) || type > WMT_TYPE_GUID ||
            !FromHex(part.attribute("data").value(), &value) || s.properties.size() >= 64)
          return false;
        // StreamData::Number treats a DWORD or BOOL of another size as absent, so such a value is
        // turned away at the door.
        if ((type == WMT_TYPE_DWORD || type == WMT_TYPE_BOOL) && value.size() != 4) return false;
        // Set replaces by name, so of two properties with one name the later counts.
        s.Set(name.c_str(), static_cast<WMT_ATTR_DATATYPE>(type), value.data(), value.size());
      } else {
        return false;
      }
    }
    // IsWellFormed lets number 0 pass, since a configuration outside a profile may still have it;
    // inside a profile it must be 1 to 63. The format block can be judged only now, when both the
    // kind and the media type are known.
    if (!typed || s.number == 0 || !IsWellFormed(s) || d.streams.size() >= 63) return false;
    for (const StreamData& other : d.streams)
      if (other.number == s.number) return false;
    d.streams.push_back(std::move(s));
  }
  *profile = std::move(d);
  return true;
}

}  // namespace wmf
