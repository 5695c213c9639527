// The quick view's module for web pages (WebKitGTK) and PDF pages
// (poppler): the only code of the program that links either, so that they
// are loaded when the quick view first shows such a file rather than at
// every start (panes/quickweb.h).
#include "panes/quickweb.h"

#include <algorithm>
#include <cstdint>

#include <cairo.h>
#include <glib.h>
#include <poppler.h>
#include <webkit2/webkit2.h>
#include <wx/image.h>
#include <wx/webview.h>

namespace {

// The web page of the quick view: nothing of the page runs, and the page
// reaches nothing outside the computer.
void LockDownWebView(wxWebView* web) {
  auto* native = static_cast<WebKitWebView*>(web->GetNativeBackend());
  if (!native) return;
  WebKitSettings* settings = webkit_web_view_get_settings(native);
  webkit_settings_set_enable_javascript(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_html5_database(settings, FALSE);
  webkit_settings_set_enable_html5_local_storage(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
}

// Every load a page may make, named before anything of it is read: the
// file itself and the files beside it, inline styles and data pictures.
const char kPolicy[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "img-src file: data:; style-src file: 'unsafe-inline'; font-src file: data:; "
    "media-src file:\">";

wxWindow* CreateWebPanel(wxWindow* parent, int id, const wxString& text, const wxString& base) {
  if (!wxWebView::IsBackendAvailable(wxWebViewBackendWebKit)) return nullptr;
  wxWebView* web = wxWebView::New(wxWebViewBackendWebKit);
  if (!web) return nullptr;
  // Hidden until it is locked down: nothing loads before that.
  web->Hide();
  if (!web->Create(parent, id, wxWebViewDefaultURLStr, wxDefaultPosition, wxDefaultSize, 0,
                   "panel")) {
    delete web;
    return nullptr;
  }
  LockDownWebView(web);
  web->EnableContextMenu(false);
  // The page itself is the only one it shows: links, redirections and
  // refreshes lead nowhere, and no window opens.
  web->Bind(wxEVT_WEBVIEW_NAVIGATING, [base](wxWebViewEvent& event) {
    const wxString url = event.GetURL();
    if (url != base && url != wxWebViewDefaultURLStr) event.Veto();
  });
  web->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent&) {});
  web->SetPage(wxString(kPolicy) + text, base);
  return web;
}

bool RenderPdfPage(const char* bytes, size_t size, int maxWidth, int maxHeight, wxImage* out) {
  if (!bytes || !out) return false;
  GBytes* data = g_bytes_new(bytes, size);
  GError* error = nullptr;
  PopplerDocument* document = poppler_document_new_from_bytes(data, nullptr, &error);
  g_bytes_unref(data);
  if (!document) {
    if (error) g_error_free(error);
    return false;
  }
  wxImage image;
  if (PopplerPage* page = poppler_document_get_n_pages(document) > 0
                              ? poppler_document_get_page(document, 0)
                              : nullptr) {
    double width = 0, height = 0;
    poppler_page_get_size(page, &width, &height);
    if (width > 0 && height > 0) {
      double scale = std::min((maxWidth > 0 ? maxWidth : 800) / width,
                              (maxHeight > 0 ? maxHeight : 1000) / height);
      scale = std::max(0.05, std::min(scale, 4.0));
      const int w = std::max(1, static_cast<int>(width * scale));
      const int h = std::max(1, static_cast<int>(height * scale));
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
      cairo_t* cr = cairo_create(surface);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_scale(cr, scale, scale);
      poppler_page_render(page, cr);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      image.Create(w, h, false);
      const unsigned char* pixels = cairo_image_surface_get_data(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      unsigned char* pixel = image.GetData();
      for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels + y * stride);
        for (int x = 0; x < w; ++x) {
          const uint32_t p = row[x];
          *pixel++ = static_cast<unsigned char>(p >> 16);
          *pixel++ = static_cast<unsigned char>(p >> 8);
          *pixel++ = static_cast<unsigned char>(p);
        }
      }
      cairo_surface_destroy(surface);
    }
    g_object_unref(page);
  }
  g_object_unref(document);
  *out = image;
  return image.IsOk();
}

const PvxQuickWebTable kTable = {PVX_QUICKWEB_VERSION, sizeof(PvxQuickWebTable), &CreateWebPanel,
                                 &RenderPdfPage};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PvxQuickWebTable* pvx_quickweb_entry() {
  return &kTable;
}
