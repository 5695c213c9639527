// Turning a file's bytes into the editor's text, without any window: the
// encoding given by name, declared on an HTML or XML first line, or shown by
// a byte-order mark; UTF-8 without a mark; else the configured single-byte
// page that stands in for the system code page. And the way back: the text
// in a document's encoding, or where it cannot be.
#pragma once

#include <wx/buffer.h>
#include <wx/filename.h>
#include <wx/string.h>

class wxSourceEditorLangs;

// The single-byte page (an iconv name) that stands in for the "system code
// page", encoding index -1 (an empty encoding name). "CP1252" by default.
// False, the setting kept, when iconv does not know the name.
bool SetSourceEditorSystemCodePage(const wxString& name);
wxString GetSourceEditorSystemCodePage();

struct SteDecodeResult {
  wxString text;
  wxString encoding;         // the encoding actually used (empty: the system page)
  bool withMark = false;     // the bytes began with a byte-order mark
  int language = -1;         // the language chosen (-1: none chosen)
  bool badEncoding = false;  // the chosen encoding failed and the system page was used
  // Set by the caller: UTF-8 bytes may stay as they are. The editor's
  // control holds UTF-8 itself, so a large file need not be widened and
  // narrowed again on its way in. When taken, `raw` is set, `text` stays
  // empty and the text is the bytes from `rawOffset` on (after the mark).
  bool acceptRaw = false;
  bool raw = false;
  size_t rawOffset = 0;
};

// Decodes bytes[0..length). encodingIndex is the table index asked for (-1:
// none). With chooseLanguage the language comes from the file name or an XML
// declaration (langs may be empty: the default languages answer), and an
// HTML or XML first line may declare the encoding. False when nothing could
// decode the bytes (a non-empty file never decodes to an empty text).
bool SteDecodeBytes(const char* bytes, size_t length, const wxFileName& fileName, int encodingIndex,
                    const wxSourceEditorLangs& langs, bool chooseLanguage, SteDecodeResult* result);

// The text in the encoding of the name (empty: the system page), with the
// mark of UTF-8 or "Unicode" first when withMark. On failure a null buffer,
// and *line and *column (counted from 1, in characters) of the first
// character the encoding cannot hold.
wxCharBuffer SteEncodeText(const wxString& text, const wxString& encoding, bool withMark, int* line,
                           int* column);
