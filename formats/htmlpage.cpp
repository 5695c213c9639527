#include "formats/htmlpage.h"

#include <string.h>

#include <wx/filename.h>

#include "formats/markuptext.h"

bool IsHtmlFileName(const wxString& path) {
  const wxString ext = wxFileName(path).GetExt();
  return ext.CmpNoCase("htm") == 0 || ext.CmpNoCase("html") == 0;
}

bool IsHtmlMarkup(const wxString& text) {
  for (wxUniChar c : text) {
    if (c == ' ' || c == '\r' || c == '\n') continue;
    return c == '<';
  }
  return false;
}

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The position of key (lower case) in bytes, ignoring case; npos when none.
size_t FindNoCase(const char* bytes, size_t length, const char* key, size_t from = 0) {
  const size_t keyLength = strlen(key);
  for (size_t i = from; i + keyLength <= length; ++i) {
    size_t j = 0;
    while (j < keyLength && Lower(bytes[i + j]) == key[j]) ++j;
    if (j == keyLength) return i;
  }
  return std::string::npos;
}

// The value after position `at`: quoted or up to a blank, ";", ">" or "/".
wxString ValueAt(const char* bytes, size_t length, size_t at) {
  while (at < length && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
  if (at < length && (bytes[at] == '"' || bytes[at] == '\'')) ++at;
  size_t end = at;
  while (end < length && end - at < 64) {
    const char c = bytes[end];
    if (c == '"' || c == '\'' || c == ';' || c == '>' || c == '/' || c == ' ' || c == '\t' ||
        c == '\r' || c == '\n' || c == 0)
      break;
    ++end;
  }
  wxString name;
  // Encoding names are ASCII: letters, digits, "-", "_", ".", ":".
  for (size_t i = at; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x80) return wxString();
    name += wxUniChar(static_cast<unsigned int>(c));
  }
  return name;
}

// An encoding is taken only when it reads every byte and writes the same
// bytes back: a save of an unchanged page must not change the file.
bool DecodesExactly(const char* bytes, size_t length, const wxString& name, wxString* text) {
  wxString decoded;
  std::string again;
  if (!DecodeBytesStrictly(bytes, length, name, &decoded) ||
      !EncodeTextStrictly(decoded, name, false, &again, nullptr) || again.size() != length ||
      memcmp(again.data(), bytes, length) != 0)
    return false;
  text->swap(decoded);
  return true;
}

wxString DecodeLatin1Bytes(const char* bytes, size_t length) {
  wxString text;
  text.reserve(length);
  for (size_t i = 0; i < length; ++i)
    text += wxUniChar(static_cast<unsigned int>(static_cast<unsigned char>(bytes[i])));
  return text;
}

}  // namespace

wxString FindHtmlCharset(const char* bytes, size_t length) {
  const size_t scan = length < kHtmlDeclarationScan ? length : kHtmlDeclarationScan;
  const size_t charset = FindNoCase(bytes, scan, "charset=");
  if (charset != std::string::npos) return ValueAt(bytes, scan, charset + strlen("charset="));
  if (scan >= 5 && memcmp(bytes, "<?xml", 5) == 0) {
    const size_t end = FindNoCase(bytes, scan, "?>");
    const size_t encoding = FindNoCase(bytes, end == std::string::npos ? scan : end, "encoding=");
    if (encoding != std::string::npos) return ValueAt(bytes, scan, encoding + strlen("encoding="));
  }
  return wxString();
}

bool DecodeHtmlPage(const char* bytes, size_t length, const wxString& systemPage, wxString* text,
                    HtmlPageEncoding* encoding) {
  static const char* const kMarked[] = {"UTF-32LE", "UTF-32BE", "UTF-8", "UTF-16LE", "UTF-16BE"};
  for (const char* name : kMarked) {
    const std::string mark = EncodingMark(name);
    if (length < mark.size() || memcmp(bytes, mark.data(), mark.size()) != 0) continue;
    // UTF-32LE's mark begins like UTF-16LE's: it counts only when its
    // bytes read as UTF-32.
    const bool ok = DecodesExactly(bytes + mark.size(), length - mark.size(), name, text);
    // UTF-8 bytes that are not UTF-8 after all are read below like any.
    if (!ok && (strcmp(name, "UTF-32LE") == 0 || strcmp(name, "UTF-8") == 0)) continue;
    if (!ok) return false;
    encoding->name = name;
    encoding->withMark = true;
    return true;
  }
  encoding->withMark = false;
  wxString declared = FindHtmlCharset(bytes, length);
  // A page in a wide encoding cannot declare it in ASCII bytes that we
  // read; a declaration saying so is wrong about these bytes.
  if (declared.Lower().StartsWith("utf-16") || declared.Lower().StartsWith("utf-32"))
    declared.clear();
  const wxString candidates[] = {declared, "UTF-8", systemPage};
  for (const wxString& name : candidates) {
    if (!name.empty() && DecodesExactly(bytes, length, name, text)) {
      encoding->name = name;
      return true;
    }
  }
  *text = DecodeLatin1Bytes(bytes, length);
  encoding->name = "ISO-8859-1";
  return true;
}

bool EncodeHtmlPage(const wxString& text, const HtmlPageEncoding& encoding, std::string* out,
                    wxString* error) {
  return EncodeTextStrictly(text, encoding.name, encoding.withMark, out, error);
}
