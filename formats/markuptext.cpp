/*
 * Turns text into the bytes of a named encoding and back, whole or not at all. Both directions
 * take their converter from StrictConverter and run it twice, once with a null buffer to learn the
 * length and once to fill a buffer of that length. When either direction fails, the caller's
 * output stays as it was. No state is kept between calls.
 */
#include "formats/markuptext.h"

std::unique_ptr<wxMBConv> StrictConverter(const wxString& name) {
  if (name.CmpNoCase("UTF-8") == 0) return std::unique_ptr<wxMBConv>(new wxMBConvUTF8);
  if (name.CmpNoCase("UTF-16LE") == 0) return std::unique_ptr<wxMBConv>(new wxMBConvUTF16LE);
  if (name.CmpNoCase("UTF-16BE") == 0) return std::unique_ptr<wxMBConv>(new wxMBConvUTF16BE);
  if (name.CmpNoCase("UTF-32LE") == 0) return std::unique_ptr<wxMBConv>(new wxMBConvUTF32LE);
  if (name.CmpNoCase("UTF-32BE") == 0) return std::unique_ptr<wxMBConv>(new wxMBConvUTF32BE);
  if (name.empty()) return nullptr;
  // Kept as wxCSConv until IsOk has answered, since the base class has no such query.
  std::unique_ptr<wxCSConv> conv(new wxCSConv(name));
  if (!conv->IsOk()) return nullptr;
  return std::unique_ptr<wxMBConv>(conv.release());
}

std::string EncodingMark(const wxString& name) {
  if (name.CmpNoCase("UTF-8") == 0) return "\xEF\xBB\xBF";
  if (name.CmpNoCase("UTF-16LE") == 0) return "\xFF\xFE";
  if (name.CmpNoCase("UTF-16BE") == 0) return "\xFE\xFF";
  // The length is given because a zero byte ends a C string: without it this mark would shrink to
  // FF FE, the one of UTF-16LE.
  if (name.CmpNoCase("UTF-32LE") == 0) return std::string("\xFF\xFE\0\0", 4);
  if (name.CmpNoCase("UTF-32BE") == 0) return std::string("\0\0\xFE\xFF", 4);
  return std::string();
}

namespace {

bool Convert(const wxMBConv& conv, const wxString& text, std::string* out) {
  out->clear();
  if (text.empty()) return true;
  const wchar_t* wide = text.wc_str();
  const size_t length = text.length();
  const size_t needed = conv.FromWChar(nullptr, 0, wide, length);
  if (needed == wxCONV_FAILED) return false;
  out->resize(needed);
  return conv.FromWChar(&(*out)[0], needed, wide, length) == needed;
}

}  // namespace

bool EncodeTextStrictly(const wxString& text, const wxString& encoding, bool withMark,
                        std::string* out, wxString* error) {
  std::unique_ptr<wxMBConv> conv = StrictConverter(encoding);
  if (!conv) {
    if (error) *error = wxString::Format("The encoding \"%s\" is not known.", encoding);
    return false;
  }
  std::string body;
  if (!Convert(*conv, text, &body)) {
    int line = 1, column = 0;
    std::string one;
    for (wxUniChar c : text) {
      ++column;
      if (!Convert(*conv, wxString(c), &one)) break;
      if (c == '\n') {
        ++line;
        column = 0;
      }
    }
    if (error)
      *error = wxString::Format("The character at line %d, column %d cannot be written in %s.",
                                line, column, encoding);
    return false;
  }
  *out = withMark ? EncodingMark(encoding) : std::string();
  out->append(body);
  return true;
}

bool DecodeBytesStrictly(const char* bytes, size_t length, const wxString& encoding,
                         wxString* text) {
  // No bytes give an empty text before the encoding's name is looked at, so even an unknown name
  // succeeds here.
  if (length == 0) {
    text->clear();
    return true;
  }
  std::unique_ptr<wxMBConv> conv = StrictConverter(encoding);
  if (!conv) return false;
  const size_t needed = conv->ToWChar(nullptr, 0, bytes, length);
  if (needed == wxCONV_FAILED) return false;
  wxWCharBuffer wide(needed);
  if (conv->ToWChar(wide.data(), needed, bytes, length) != needed) return false;
  *text = wxString(wide.data(), needed);
  return true;
}
