/*
 * Converts text between bytes and strings for a small set of encodings and recognises byte order
 * marks. Two numberings run through the code: an encoding index, the position in the name table
 * with -1 for the system conversion, and a mark kind from 1 to 5, with 0 for no mark and -1 for
 * too few bytes to tell. A reader can call DecodeTextAuto to go by the mark alone, or pass a
 * detected kind and a chosen index to DecodeText. WriteEncodedText is the way back: mark first,
 * then the bytes from EncodeText. The only changeable shared state is the OEM code page name,
 * guarded by a mutex.
 */
#include "helpers/encoding.h"

#include <cstring>
#include <mutex>

#include <wx/stream.h>

#include "filesystem/vfs_bytes.h"

namespace {

// The order is fixed: the switches on an encoding index below use these positions as literal
// numbers.
const char* const kEncodingNames[] = {"UTF-8", "Unicode", "ISO-8859-1", "OEM"};
constexpr int kEncodingCount = 4;

// One read-only table of the marks, indexed by kind - 1.
struct BomRow {
  unsigned char bytes[4];
  size_t length;
};
// Row order must match the kinds DetectBOM returns, as that function compares bytes itself and
// does not read this table.
const BomRow kBoms[] = {
    {{0x00, 0x00, 0xFE, 0xFF}, 4},  // UTF-32BE
    {{0xFF, 0xFE, 0x00, 0x00}, 4},  // UTF-32LE
    {{0xFE, 0xFF}, 2},              // UTF-16BE
    {{0xFF, 0xFE}, 2},              // UTF-16LE
    {{0xEF, 0xBB, 0xBF}, 3},        // UTF-8
};

std::mutex& OemMutex() {
  static std::mutex mutex;
  return mutex;
}
// Call this only with OemMutex held, as it hands out a reference to the shared name.
wxString& OemCodePage() {
  static wxString name("CP437");
  return name;
}

size_t BoundedLength(const void* bytes, size_t length) {
  if (length != wxNO_LEN) return length;
  return bytes ? strlen(static_cast<const char*>(bytes)) : 0;
}

// The system conversion is the locale's character set. Bytes that are not
// valid in it (a Latin-1 file under a UTF-8 locale) are read as ISO-8859-1,
// the toolkit's own fallback, rather than giving an empty text.
wxString DecodeSystem(const char* bytes, size_t length) {
  wxString text;
  if (length == 0) return text;
  if (DecodeWithConverter(text, bytes, *wxConvCurrent, length)) return text;
  return DecodeLatin1(bytes, length);
}

// Tells failure from empty input: no bytes give an empty text and true, while a single byte holds
// no whole unit and gives false, leaving the text untouched.
bool DecodeUtf16Checked(wxString& text, const unsigned char* bytes, size_t length, bool bigEndian) {
  if (length == 0) {
    text.clear();
    return true;
  }
  wxString result = DecodeUtf16Bytes(bytes, length, bigEndian);
  if (result.empty()) return false;
  text = result;
  return true;
}

// "Unicode" follows a leading mark of any kind, as the toolkit's automatic
// converter does, and otherwise reads UTF-16LE, the table's bytes on disk.
bool DecodeUnicode(wxString& text, const unsigned char* bytes, size_t length) {
  int kind = DetectBOM(bytes, length);
  if (kind >= 1) {
    // The mark has to go before decoding, or it would appear as a character at the start of the
    // text.
    size_t skip = kBoms[kind - 1].length;
    bytes += skip;
    length -= skip;
  }
  switch (kind) {
    case 1: return DecodeWithConverter(text, bytes, wxMBConvUTF32BE(), length);
    case 2: return DecodeWithConverter(text, bytes, wxMBConvUTF32LE(), length);
    case 3: return DecodeUtf16Checked(text, bytes, length, true);
    case 5: return DecodeWithConverter(text, bytes, wxConvUTF8, length);
    default: return DecodeUtf16Checked(text, bytes, length, false);
  }
}

wxCharBuffer EncodeCounted(const wxString& text, const wxMBConv& conv, size_t* length) {
  size_t written = 0;
  // Converted with the text's own length, so that zero characters of a text
  // read from a binary-ish file survive a save.
  wxCharBuffer buffer = conv.cWC2MB(text.wc_str(), text.length(), &written);
  if (!buffer.data()) written = 0;
  if (length) *length = written;
  return buffer;
}

}  // namespace

// ---------------------------------------------------------------------------
// wxMBConvOEM

wxMBConvOEM::wxMBConvOEM() : m_conv(GetOemCodePage()) {}

// The copy keeps the code page its source was built with, even if SetOemCodePage has run since;
// Clone relies on this.
wxMBConvOEM::wxMBConvOEM(const wxMBConvOEM& other) : wxMBConv(), m_conv(other.m_conv) {}

size_t wxMBConvOEM::ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const {
  return m_conv.ToWChar(dst, dstLen, src, srcLen);
}

size_t wxMBConvOEM::FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const {
  return m_conv.FromWChar(dst, dstLen, src, srcLen);
}

size_t wxMBConvOEM::GetMBNulLen() const { return m_conv.GetMBNulLen(); }

wxMBConv* wxMBConvOEM::Clone() const { return new wxMBConvOEM(*this); }

bool SetOemCodePage(const wxString& name) {
  // A name is tried out before it is stored, so a rejected one leaves the old page in force.
  if (name.empty() || !wxCSConv(name).IsOk()) return false;
  std::lock_guard<std::mutex> lock(OemMutex());
  OemCodePage() = name;
  return true;
}

wxString GetOemCodePage() {
  std::lock_guard<std::mutex> lock(OemMutex());
  return OemCodePage();
}

// ---------------------------------------------------------------------------
// Table and marks

int GetEncodingIndex(const wxString& name) {
  for (int i = 0; i < kEncodingCount; ++i)
    if (name.IsSameAs(kEncodingNames[i], false)) return i;
  return -1;
}

wxString GetEncodingName(int index) {
  if (index < 0 || index >= kEncodingCount) return wxString();
  return kEncodingNames[index];
}

// Only UTF-8 and ISO-8859-1 get a converter of their own here. "Unicode", "OEM" and unknown names
// get the system one, unlike in DecodeText and EncodeText, which go by index.
const wxMBConv& GetConverterForEncodingName(const wxString& name) {
  switch (GetEncodingIndex(name)) {
    case 0: return wxConvUTF8;
    case 2: return wxConvISO8859_1;
    default: return *wxConvCurrent;
  }
}

// Returns -1 when the bytes end while a longer mark is still possible, so a caller reading in
// pieces can fetch more: EF BB alone gives -1, EF BB BF gives 5 and EF BB 41 gives 0.
int DetectBOM(const void* data, size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(data);
  if (n == 0 || !b) return -1;
  if (n == 1) return (b[0] == 0x00 || b[0] == 0xFF || b[0] == 0xFE || b[0] == 0xEF) ? -1 : 0;
  if (n < 4) {
    if (b[0] == 0xEF && b[1] == 0xBB) return n == 2 ? -1 : (b[2] == 0xBF ? 5 : 0);
    if (b[0] == 0xFE && b[1] == 0xFF) return 3;
    // FF FE also begins the UTF-32LE mark, so two bytes, or a zero as third, leave the answer
    // open; FF FE 41 can only be UTF-16LE.
    if (b[0] == 0xFF && b[1] == 0xFE) return (n == 3 && b[2] != 0x00) ? 4 : -1;
    if (b[0] == 0x00 && b[1] == 0x00) return n == 2 ? -1 : (b[2] == 0xFE ? -1 : 0);
    return 0;
  }
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return 5;
  if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) return 1;
  // Must come before the two-byte test for FF FE, which would otherwise claim every UTF-32LE mark.
  if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00) return 2;
  if (b[0] == 0xFE && b[1] == 0xFF) return 3;
  if (b[0] == 0xFF && b[1] == 0xFE) return 4;
  return 0;
}

// The bytes belong to the static table. For a kind outside 1 to 5 the length is not written, so
// DecodeText keeps its skip of 0.
const unsigned char* GetBOMBytes(int kind, size_t* length) {
  if (kind < 1 || kind > 5 || !length) return nullptr;
  *length = kBoms[kind - 1].length;
  return kBoms[kind - 1].bytes;
}

const unsigned char* GetEncodingBOMBytes(int index, size_t* length) {
  switch (index) {
    case 0: return GetBOMBytes(5, length);
    case 1: return GetBOMBytes(4, length);
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// Decoding

bool DecodeWithConverter(wxString& text, const void* bytes, const wxMBConv& conv, size_t length) {
  if (length == 0) {
    text.clear();
    return true;
  }
  if (!bytes) return false;
  size_t outLen = 0;
  wxWCharBuffer wide = conv.cMB2WC(static_cast<const char*>(bytes), length, &outLen);
  if (!wide.data()) return false;
  if (outLen == 0 || outLen == wxCONV_FAILED) outLen = wcslen(wide.data());
  // Bytes that yield no characters count as a failure, unlike a zero length above. The text is
  // assigned only after the checks, so a failure leaves it as it was.
  if (outLen == 0) return false;
  text.assign(wide.data(), outLen);
  return true;
}

// Each byte is its own code point, so this cannot fail on any byte value: 0xE9 becomes U+00E9.
wxString DecodeLatin1(const void* bytes, size_t length) {
  wxString text;
  if (!bytes || length == 0) return text;
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  text.reserve(length);
  for (size_t i = 0; i < length; ++i) text += wxUniChar(static_cast<unsigned>(b[i]));
  return text;
}

bool DecodeWithEncodingName(wxString& text, const void* bytes, const wxString& name,
                            size_t length) {
  return DecodeWithConverter(text, bytes, GetConverterForEncodingName(name), length);
}

// Only the first occurrence of the key counts, and its case must match. With the key "charset="
// and the terminator ";", the text "charset=utf-8;" sets the index to 0. An unknown name still
// returns true, with index -1.
bool FindEncodingDeclaration(int* index, const char* text, const char* key, const char* terminators,
                             size_t length) {
  if (!text || !key || !terminators || !*key) return false;
  // Bounded by the length and by the first zero byte, whichever comes first.
  size_t n = length == wxNO_LEN ? strlen(text) : strnlen(text, length);
  size_t keyLen = strlen(key);
  const char* end = text + n;
  const char* found = nullptr;
  for (const char* p = text; p + keyLen <= end; ++p) {
    if (memcmp(p, key, keyLen) == 0) {
      found = p;
      break;
    }
  }
  if (!found) return false;
  const char* value = found + keyLen;
  const char* stop = value;
  while (stop < end && !strchr(terminators, *stop)) ++stop;
  // A value cut off by the end of the text may be incomplete and is not accepted.
  if (stop == end) return false;
  if (index) *index = GetEncodingIndex(DecodeLatin1(value, stop - value));
  return true;
}

wxString DecodeUtf16Bytes(const void* bytes, size_t length, bool bigEndian) {
  wxString text;
  if (!bytes) return text;
  const unsigned char* b = static_cast<const unsigned char*>(bytes);
  size_t units = length / 2;
  auto unit = [&](size_t i) -> char16_t {
    uint16_t u = 0;
    if (bigEndian)
      vfs_get_u16be(b, length, 2 * i, &u);
    else
      vfs_get_u16le(b, length, 2 * i, &u);
    return u;
  };
  text.reserve(units);
  for (size_t i = 0; i < units; ++i) {
    char16_t u = unit(i);
    // Joins a high and a low surrogate: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. A
    // surrogate without its partner is kept as a character of its own.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      char16_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        text += wxUniChar(static_cast<unsigned>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
        ++i;
        continue;
      }
    }
    text += wxUniChar(static_cast<unsigned>(u));
  }
  return text;
}

wxCharBuffer EncodeUtf16LEBytes(const wxString& text, size_t* length) {
  std::u16string units;
  units.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    wxUint32 c = (*it).GetValue();
    if (c > 0x10FFFF) {
      if (length) *length = 0;
      return wxCharBuffer();
    }
    // The reverse split: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      units += char16_t(0xD800 + (c >> 10));
      units += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      units += char16_t(c);
    }
  }
  wxCharBuffer buffer(units.size() * 2);
  char* out = buffer.data();
  // Writes the low byte first by hand, so the result does not depend on the machine's byte order.
  for (size_t i = 0; i < units.size(); ++i) {
    out[2 * i] = char(units[i] & 0xFF);
    out[2 * i + 1] = char(units[i] >> 8);
  }
  if (length) *length = units.size() * 2;
  return buffer;
}

// Kinds 1 to 3 return true with an empty text, so the caller has to look at bomKind. Invalid UTF-8
// after its mark returns false and leaves both outputs unchanged.
bool DecodeTextAuto(wxString* text, const void* bytes, size_t length, int* bomKind) {
  size_t n = BoundedLength(bytes, length);
  const char* b = static_cast<const char*>(bytes);
  int kind = DetectBOM(bytes, n);
  wxString result;
  switch (kind) {
    case -1:
    case 0: result = DecodeSystem(b, n); break;
    case 5:
      if (!DecodeWithConverter(result, b + 3, wxConvUTF8, n - 3)) return false;
      break;
    case 4: result = DecodeUtf16Bytes(b + 2, n - 2, false); break;
    default:  // recognised, not decoded here: the caller reports it
      break;
  }
  if (text) *text = result;
  if (bomKind) *bomKind = kind;
  return true;
}

bool DecodeText(wxString* text, const void* bytes, size_t length, int index, int bomKind) {
  size_t n = BoundedLength(bytes, length);
  const char* b = static_cast<const char*>(bytes);
  size_t skip = 0;
  if (GetBOMBytes(bomKind, &skip)) {
    // Keeps n from wrapping below zero when the buffer is shorter than the mark.
    if (skip > n) skip = n;
    b += skip;
    n -= skip;
  }
  wxString result;
  bool ok = true;
  switch (index) {
    case 0: ok = DecodeWithConverter(result, b, wxConvUTF8, n); break;
    case 1: ok = DecodeUnicode(result, reinterpret_cast<const unsigned char*>(b), n); break;
    case 2: ok = DecodeWithConverter(result, b, wxConvISO8859_1, n); break;
    case 3: ok = DecodeWithConverter(result, b, wxMBConvOEM(), n); break;
    default:
      // The system conversion reads up to the first zero byte, never past n.
      result = DecodeSystem(b, b ? strnlen(b, n) : 0);
      break;
  }
  if (!ok) return false;
  if (text) text->swap(result);
  return true;
}

// ---------------------------------------------------------------------------
// Encoding and writing

wxCharBuffer EncodeWithConverter(const wxString& text, const wxMBConv& conv) {
  wxString copy(text);
  // Without a length the conversion stops at the first zero character, whereas EncodeText carries
  // such characters through.
  return conv.cWC2MB(copy.wc_str());
}

wxCharBuffer ConvertToEncodingByName(const wxString& text, const wxString& name) {
  return EncodeWithConverter(text, GetConverterForEncodingName(name));
}

wxCharBuffer EncodeText(const wxString& text, int index, size_t* length) {
  switch (index) {
    case 0: return EncodeCounted(text, wxConvUTF8, length);
    case 1: return EncodeUtf16LEBytes(text, length);
    case 2: return EncodeCounted(text, wxConvISO8859_1, length);
    case 3: return EncodeCounted(text, wxMBConvOEM(), length);
    case -1: return EncodeCounted(text, *wxConvCurrent, length);
    default:
      if (length) *length = 0;
      return wxCharBuffer();
  }
}

bool WriteEncodedText(const wxString& text, wxOutputStream& stream, int index, bool withMark) {
  // Checked before anything is written, so an unknown index leaves the stream untouched.
  if (index < -1 || index >= kEncodingCount) return false;
  if (withMark) {
    size_t markLength = 0;
    // ISO-8859-1, OEM and the system conversion have no mark, so withMark has no effect on them.
    if (const unsigned char* mark = GetEncodingBOMBytes(index, &markLength)) {
      if (stream.Write(mark, markLength).LastWrite() != markLength) return false;
    }
  }
  size_t length = 0;
  wxCharBuffer bytes = EncodeText(text, index, &length);
  if (!bytes.data()) return false;
  if (length == 0) return true;
  return stream.Write(bytes.data(), length).LastWrite() == length;
}
