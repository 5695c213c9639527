// Decoding and encoding the editor's documents.
#include "srcedit/editordecode.h"

#include <wx/strconv.h>

#include <cstring>
#include <memory>

#include "helpers/encoding.h"
#include "srcedit/langs.h"

namespace {

wxString& SystemPage() {
  static wxString name("CP1252");
  return name;
}

// The system page's bytes as text. A byte the page leaves undefined (CP1252
// has five) makes it fail; ISO-8859-1 then reads every byte, and is what the
// document is saved in.
bool DecodeSystemPage(const char* bytes, size_t length, wxString* text, wxString* used) {
  if (length == 0) {
    text->clear();
    used->clear();
    return true;
  }
  wxCSConv conv(SystemPage());
  if (conv.IsOk() && DecodeWithConverter(*text, bytes, conv, length)) {
    used->clear();
    return true;
  }
  *text = DecodeLatin1(bytes, length);
  *used = GetEncodingName(2);
  return true;
}

bool IsValidUtf8(const char* bytes, size_t length) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  size_t i = 0;
  while (i < length) {
    // Most text is ASCII: eight bytes at a time until one is not.
    while (i + 8 <= length) {
      uint64_t word;
      memcpy(&word, p + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= length) break;
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= length) return false;
    for (size_t k = 1; k <= n; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    i += n + 1;
  }
  return true;
}

int MarkKind(const char* bytes, size_t length) {
  const int kind = DetectBOM(bytes, length);
  return kind < 0 ? 0 : kind;
}

// Whether the bytes after the mark of `kind` are UTF-8. The toolkit's
// converter lets some malformed sequences through, which a save would then
// write back differently.
bool IsUtf8AfterMark(const char* bytes, size_t length, int kind) {
  size_t markLength = 0;
  if (kind > 0) GetBOMBytes(kind, &markLength);
  if (markLength > length) return false;
  return IsValidUtf8(bytes + markLength, length - markLength);
}

}  // namespace

bool SetSourceEditorSystemCodePage(const wxString& name) {
  if (!wxCSConv(name).IsOk()) return false;
  SystemPage() = name;
  return true;
}

wxString GetSourceEditorSystemCodePage() { return SystemPage(); }

bool SteDecodeBytes(const char* bytes, size_t length, const wxFileName& fileName, int encodingIndex,
                    const wxSourceEditorLangs& givenLangs, bool chooseLanguage,
                    SteDecodeResult* result) {
  const wxSourceEditorLangs& langs =
      givenLangs.IsOk() ? givenLangs : wxSourceEditorLangs::GetDefaultLangs();
  int index = encodingIndex;
  result->language = -1;
  result->badEncoding = false;
  if (chooseLanguage) {
    const int fromName = langs.LanguageForFileName(fileName.GetFullPath());
    if (fromName != STE_LANG_TEXT) result->language = fromName;
    const wxString name = fromName != STE_LANG_TEXT ? langs.GetName(fromName).Lower() : wxString();
    const bool markup = name == "html" || name == "xml";
    if ((result->language < 0 || markup) && !(markup && index >= 0)) {
      size_t lineLength = 0;
      while (lineLength < length && bytes[lineLength] != '\r' && bytes[lineLength] != '\n')
        ++lineLength;
      bool xml = name == "xml";
      static const char kXmlStart[] = "<?xml version=\"";
      const size_t kXmlStartLength = sizeof(kXmlStart) - 1;
      if (result->language < 0 && lineLength > kXmlStartLength &&
          memcmp(bytes, kXmlStart, kXmlStartLength) == 0) {
        wxFileName asXml(fileName);
        asXml.SetExt("xml");
        const int fromXml = langs.LanguageForFileName(asXml.GetFullPath());
        if (fromXml != STE_LANG_TEXT) {
          result->language = fromXml;
          xml = true;
        }
      }
      if (index < 0) {
        int declared = -1;
        if (name == "html")
          FindEncodingDeclaration(&declared, bytes, "charset=", "; \"", lineLength);
        else if (xml)
          FindEncodingDeclaration(&declared, bytes, "encoding=\"", "\"", lineLength);
        if (declared >= 0) index = declared;
      }
    }
  }
  int kind = MarkKind(bytes, length);
  bool ok = false;
  wxString used;
  if (index < 0) {
    if (kind == 5 && result->acceptRaw && IsUtf8AfterMark(bytes, length, kind)) {
      size_t markLength = 0;
      GetBOMBytes(kind, &markLength);
      ok = result->raw = true;
      result->rawOffset = markLength;
      used = GetEncodingName(0);
    } else if (kind == 5 || kind == 4) {
      ok = (kind == 4 || IsUtf8AfterMark(bytes, length, kind)) &&
           DecodeTextAuto(&result->text, bytes, length, nullptr);
      used = GetEncodingName(kind == 5 ? 0 : 1);
    } else if (kind == 0 && IsValidUtf8(bytes, length)) {
      // UTF-8 without a mark is read, and saved again, as UTF-8. (The
      // toolkit's conversion looks at the first byte even of nothing.)
      if (result->acceptRaw)
        ok = result->raw = true;
      else
        result->text = length ? wxString::FromUTF8(bytes, length) : wxString();
      ok = true;
      used = GetEncodingName(0);
    } else if (kind == 0) {
      ok = DecodeSystemPage(bytes, length, &result->text, &used);
    }
  } else if (index <= 3) {
    ok = (index != 0 || IsUtf8AfterMark(bytes, length, kind)) &&
         DecodeText(&result->text, bytes, length, index, kind);
    used = GetEncodingName(index);
  }
  // A mark with nothing after it is an empty text in the mark's encoding.
  size_t markLength = 0;
  if (kind > 0) GetBOMBytes(kind, &markLength);
  if (!ok || (length > markLength && !result->raw && result->text.empty())) {
    result->badEncoding = true;
    // A UTF-16 or UTF-32 mark the bytes do not follow is refused; a UTF-8
    // mark before bytes that are not UTF-8 is read as the page reads it.
    if (index < 0 && kind != 0 && kind != 5) return false;
    // The document takes the page it was read in, so that the next save
    // writes the same bytes back.
    DecodeSystemPage(bytes, length, &result->text, &used);
    kind = 0;
  }
  result->encoding = used;
  result->withMark = kind != 0;
  return true;
}

wxCharBuffer SteEncodeText(const wxString& text, const wxString& encoding, bool withMark, int* line,
                           int* column) {
  const int index = GetEncodingIndex(encoding);
  std::unique_ptr<wxMBConv> own;
  const wxMBConv* conv = nullptr;
  wxCharBuffer body;
  size_t bodyLength = 0;
  if (index < 0) {
    own.reset(new wxCSConv(SystemPage()));
    conv = own.get();
    if (text.empty()) {
      body = wxCharBuffer("");
    } else {
      body = conv->cWC2MB(text.wc_str(), text.length(), &bodyLength);
      if (bodyLength == wxCONV_FAILED) body.reset();
    }
  } else {
    body = EncodeText(text, index, &bodyLength);
  }
  if (!body.data()) {
    // Find the first character that cannot be written, one at a time.
    int l = 1, c = 0;
    for (size_t i = 0; i < text.length(); ++i) {
      const wxUniChar ch = text[i];
      if (ch == '\n' || ch == '\r') {
        if (ch == '\r' && i + 1 < text.length() && text[i + 1] == '\n') ++i;
        ++l;
        c = 0;
        continue;
      }
      ++c;
      const wxString one(ch);
      size_t n = 0;
      wxCharBuffer probe =
          index < 0 ? conv->cWC2MB(one.wc_str(), one.length(), &n) : EncodeText(one, index, &n);
      if (!probe.data() || n == wxCONV_FAILED) break;
    }
    if (line) *line = l;
    if (column) *column = c;
    return wxCharBuffer();
  }
  size_t markLength = 0;
  const unsigned char* mark = withMark ? GetEncodingBOMBytes(index, &markLength) : nullptr;
  if (!mark) markLength = 0;
  wxCharBuffer out(markLength + bodyLength);
  if (markLength) memcpy(out.data(), mark, markLength);
  memcpy(out.data() + markLength, body.data(), bodyLength);
  return out;
}
