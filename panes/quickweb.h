// The quick view's web page and PDF page are made by a module of the
// program's own, loaded the first time one is shown: WebKitGTK and poppler
// bring about a hundred libraries with them, whose loading and symbol
// look-ups were most of the program's start, and only these two views use
// them. The module is built with the program and found beside it (or in the
// install's library folder, helpers/ownmodule.h); this is what the two agree on.
#pragma once

#include <cstddef>

class wxImage;
class wxString;
class wxWindow;

// Raised whenever the table below changes: a module of another build is
// refused rather than called through a table of another shape.
#define PVX_QUICKWEB_VERSION 1
#define PVX_QUICKWEB_FILE "pvx-quickweb.so"
#define PVX_QUICKWEB_ENTRY "pvx_quickweb_entry"

extern "C" {

struct PvxQuickWebTable {
  int version;
  size_t size;  // sizeof(PvxQuickWebTable) as the module was built
  // The web page of the text, made hidden and locked down before anything
  // of it loads, under a policy that lets it load nothing from outside the
  // computer; it shows base as its address and never leaves it. Null when
  // WebKit cannot make one.
  wxWindow* (*createWebPanel)(wxWindow* parent, int id, const wxString& text, const wxString& base);
  // The first page of the PDF document in bytes, scaled to fit maxWidth
  // (and maxHeight when above 0); false when it is none.
  bool (*renderPdfPage)(const char* bytes, size_t size, int maxWidth, int maxHeight, wxImage* out);
};

typedef const PvxQuickWebTable* (*PvxQuickWebEntry)();

}  // extern "C"
