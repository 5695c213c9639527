// Text encodings: how raw file bytes become text and back for the text
// viewers, the markup viewers, the viewer router and the editor.
//
// Encoding index: 0 "UTF-8", 1 "Unicode" (UTF-16 little-endian), 2
// "ISO-8859-1", 3 "OEM" (the DOS code page of the settings, CP437 by
// default), -1 the system conversion (the locale's character set). Names are
// compared without regard to case.
//
// Byte-order-mark kind: -1 undecided (too few bytes, or a prefix of a mark),
// 0 none, 1 UTF-32BE, 2 UTF-32LE, 3 UTF-16BE, 4 UTF-16LE, 5 UTF-8.
//
// A length of npos (all bits set) means "up to the first zero byte"; any
// other length is never read past.
#pragma once

#include <cstddef>

#include <wx/buffer.h>
#include <wx/strconv.h>
#include <wx/string.h>

class wxOutputStream;

// The DOS code page: bytes go straight to and from wide text through iconv.
// The code page is a setting (see SetOemCodePage); each instance keeps the
// code page that was set when it was made.
class wxMBConvOEM : public wxMBConv {
 public:
  wxMBConvOEM();
  wxMBConvOEM(const wxMBConvOEM& other);

  size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src,
                 size_t srcLen = wxNO_LEN) const override;
  size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                   size_t srcLen = wxNO_LEN) const override;
  size_t GetMBNulLen() const override;
  wxMBConv* Clone() const override;

  bool IsOk() const { return m_conv.IsOk(); }

 private:
  wxCSConv m_conv;
};

// The OEM code page setting (an iconv name such as "CP437" or "CP850").
// Returns false and keeps the old setting when iconv does not know the name.
bool SetOemCodePage(const wxString& name);
wxString GetOemCodePage();

// Table and marks.
int GetEncodingIndex(const wxString& name);
wxString GetEncodingName(int index);
// wxConvUTF8 for "UTF-8", wxConvISO8859_1 for "ISO-8859-1", the system
// conversion for every other name ("Unicode" and "OEM" included).
const wxMBConv& GetConverterForEncodingName(const wxString& name);
int DetectBOM(const void* bytes, size_t length);
// The mark bytes of kinds 1 to 5; null (and length untouched) otherwise.
const unsigned char* GetBOMBytes(int kind, size_t* length);
// The UTF-8 mark for index 0, the UTF-16LE mark for index 1, else null.
const unsigned char* GetEncodingBOMBytes(int index, size_t* length);

// Decoding. Outputs are changed only on success.
bool DecodeWithConverter(wxString& text, const void* bytes, const wxMBConv& conv, size_t length);
wxString DecodeLatin1(const void* bytes, size_t length);
bool DecodeWithEncodingName(wxString& text, const void* bytes, const wxString& name, size_t length);
// Finds key in text, then the first of the terminator bytes after it; the
// bytes between are looked up as an encoding name (index -1 when unknown).
// False, index untouched, when the key or a terminator is missing.
bool FindEncodingDeclaration(int* index, const char* text, const char* key, const char* terminators,
                             size_t length = wxNO_LEN);
// Decodes by the byte-order mark: UTF-8 and UTF-16LE marks are followed,
// UTF-32 and UTF-16BE marks give an empty text, no mark the system
// conversion. Either output may be null.
bool DecodeTextAuto(wxString* text, const void* bytes, size_t length, int* bomKind);
// Skips the mark of bomKind, then decodes with the encoding of index.
bool DecodeText(wxString* text, const void* bytes, size_t length, int index, int bomKind);

// UTF-16 in either byte order, surrogate pairs joined; an unpaired surrogate
// is kept as it is, so that every byte sequence of even length round-trips.
// A trailing odd byte is ignored.
wxString DecodeUtf16Bytes(const void* bytes, size_t length, bool bigEndian);
// UTF-16LE bytes of the text without a mark, zero-terminated; a null buffer
// when a character lies outside Unicode.
wxCharBuffer EncodeUtf16LEBytes(const wxString& text, size_t* length);

// Encoding and writing.
wxCharBuffer EncodeWithConverter(const wxString& text, const wxMBConv& conv);
wxCharBuffer ConvertToEncodingByName(const wxString& text, const wxString& name);
// The text in the encoding of index, zero-terminated; the length (without the
// terminator) is stored when given. A null buffer for an index outside the
// table or a text the encoding cannot hold.
wxCharBuffer EncodeText(const wxString& text, int index, size_t* length);
bool WriteEncodedText(const wxString& text, wxOutputStream& stream, int index, bool withMark);
