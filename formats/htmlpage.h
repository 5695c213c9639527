// HTML pages without windows: which files are pages, the markup check the
// viewer's source must pass, and how a page's bytes become its text and go
// back again in the same encoding, mark included, so that a page that was
// opened and saved unchanged keeps every byte.
#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

// How a page's bytes are encoded: a name the converters know ("UTF-8",
// "UTF-16LE", "UTF-16BE", "ISO-8859-1", "windows-1251", the page standing
// in for the system code page, ...) and whether the bytes begin with a
// byte-order mark.
struct HtmlPageEncoding {
  wxString name;
  bool withMark = false;
};

// How far into the bytes a charset declaration is looked for.
constexpr size_t kHtmlDeclarationScan = 1024;

// The extension is "htm" or "html", without regard to case.
bool IsHtmlFileName(const wxString& path);
// The first character after blanks, CR and LF (tabs do not count as blank)
// is "<"; a text of nothing else is no page.
bool IsHtmlMarkup(const wxString& text);
// The character set the page names in its first kHtmlDeclarationScan bytes:
// a "charset=" of a meta element (its own attribute or its content), or the
// encoding of an XML declaration. Empty when none is named.
wxString FindHtmlCharset(const char* bytes, size_t length);
// Decodes the page. A byte-order mark decides first, then the declared
// character set when the converters know it and every byte reads in it,
// then UTF-8 when the bytes are valid UTF-8, then `systemPage` when it reads
// every byte, and last ISO-8859-1, which reads any byte. Line ends are kept
// as they are. False only for bytes a mark promises but that do not follow
// it (an odd UTF-16 length, a broken surrogate pair).
bool DecodeHtmlPage(const char* bytes, size_t length, const wxString& systemPage, wxString* text,
                    HtmlPageEncoding* encoding);
// The page's bytes in its encoding; false, with *error naming the line and
// column of the first character that encoding cannot hold, otherwise.
bool EncodeHtmlPage(const wxString& text, const HtmlPageEncoding& encoding, std::string* out,
                    wxString* error);
