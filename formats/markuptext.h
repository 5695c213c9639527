// Markup text and its bytes, shared by the XRC and HTML readers: a
// converter for an encoding's name, the byte-order marks, and strict
// conversions both ways, so that a page is written back in the encoding it
// was read in or not at all.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include <wx/strconv.h>
#include <wx/string.h>

// "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE" by the toolkit's
// own converters, every other name through iconv; null when iconv does
// not know it. Names are compared without regard to case.
std::unique_ptr<wxMBConv> StrictConverter(const wxString& name);
// The mark of a Unicode encoding ("" for the others).
std::string EncodingMark(const wxString& name);

// The text in the encoding, with its mark first when withMark. False when a
// character cannot be written in it; *error then names its line and column
// (counted from 1) and the encoding.
bool EncodeTextStrictly(const wxString& text, const wxString& encoding, bool withMark,
                        std::string* out, wxString* error);
// The bytes as the encoding reads them, every byte accounted for: false
// when a byte sequence is not valid in it. A mark is not skipped.
bool DecodeBytesStrictly(const char* bytes, size_t length, const wxString& encoding,
                         wxString* text);
