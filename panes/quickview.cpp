#include "panes/quickview.h"

#include <algorithm>
#include <chrono>
#include <cwchar>
#include <memory>
#include <vector>

#include <dlfcn.h>
#include <gdk/gdk.h>
#include <wx/busyinfo.h>
#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/tokenzr.h>
#include <wx/sstream.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>
#include <wx/xrc/xmlres.h>

#include "archive/cpc_basic.h"
#include "core/descriptions.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/smallops.h"
#include "filesystem/sh_checksum.h"
#include "filesystem/vfs_entry.h"
#include "filesystem/vfs_fs.h"
#include "filesystem/vfs_path.h"
#include "filesystem/vfs_tree.h"
#include "helpers/imageutil.h"
#include "helpers/ownmodule.h"
#include "helpers/streamadaptor.h"
#include "panes/quickweb.h"
#include "widgets/media.h"
#include "widgets/mediawindow.h"
#include "formats/vectordrawing.h"
#include "widgets/vectorwindowex.h"
#include "formats/wordstream.h"

namespace {

// The text preview reads at most this much of a file; a window never shows more.
constexpr size_t kPreviewBytes = 256 * 1024;
// Pictures and documents are decoded from memory up to this size.
constexpr size_t kDecodeBytes = 64 * 1024 * 1024;

bool HasExtensionIn(const wxString& path, const wxString& list) {
  const wxString extension = wxFileName(path).GetExt().Lower();
  if (extension.empty()) return false;
  wxStringTokenizer tokens(list.Lower(), ",; ");
  while (tokens.HasMoreTokens())
    if (tokens.GetNextToken() == extension) return true;
  return false;
}

// Up to limit bytes of the stream from its start.
std::string ReadPrefix(wxInputStream& stream, size_t limit) {
  if (stream.IsSeekable()) stream.SeekI(0);
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < limit) {
    const size_t want = std::min(sizeof buffer, limit - bytes.size());
    const size_t got = stream.Read(buffer, want).LastRead();
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  if (stream.IsSeekable()) stream.SeekI(0);
  return bytes;
}

bool LooksLikeText(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const long count = static_cast<long>(std::min<size_t>(bytes.size(), 4096));
  return sh_is_unicode_text(data, count) || sh_has_only_text_bytes(data, count, 0, 1);
}

bool IsWideText(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  return sh_is_unicode_text(data, static_cast<long>(std::min<size_t>(bytes.size(), 4096)));
}

// The web and PDF module, loaded the first time either is asked for (and
// asked once: a program without it shows such files as text or pictures).
const PvxQuickWebTable* QuickWebModule() {
  static const PvxQuickWebTable* const table = []() -> const PvxQuickWebTable* {
    void* module = LoadProgramModule(PVX_QUICKWEB_FILE);
    auto entry =
        module ? reinterpret_cast<PvxQuickWebEntry>(dlsym(module, PVX_QUICKWEB_ENTRY)) : nullptr;
    const PvxQuickWebTable* found = entry ? entry() : nullptr;
    if (!found || found->version != PVX_QUICKWEB_VERSION || found->size != sizeof(PvxQuickWebTable))
      return nullptr;
    return found;
  }();
  return table;
}

}  // namespace

int GetQuickViewKind(bool isFolder, uint64_t size, bool opened) {
  if (isFolder) return QUICK_KIND_FOLDER;
  if (size == 0) return QUICK_KIND_EMPTY;
  return opened ? QUICK_KIND_FILE : QUICK_KIND_LOCKED;
}

// ---- web page and PDF ----------------------------------------------------------

wxWindow* CreateWebPanel(wxWindow* parent, wxWindowID id, wxInputStream& openFile,
                         const wxString& path, bool onDisk, const wxString& htmlTypes) {
  wxLogNull quiet;
  const wxString types = htmlTypes.empty() ? wxString("htm,html") : htmlTypes;
  if (!HasExtensionIn(path, types) || HasExtensionIn(path, "pdf")) return nullptr;
  const PvxQuickWebTable* module = QuickWebModule();
  if (!module) return nullptr;
  const std::string bytes = ReadPrefix(openFile, kDecodeBytes);
  wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
  if (text.empty() && !bytes.empty()) text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
  const wxString base = onDisk ? wxString("file://") + path : wxString("about:blank");
  return module->createWebPanel(parent, id, text, base);
}

wxImage RenderPdfFirstPage(wxInputStream& openFile, int maxWidth, int maxHeight) {
  const std::string bytes = ReadPrefix(openFile, kDecodeBytes);
  if (bytes.size() < 5 || bytes.compare(0, 5, "%PDF-") != 0) return wxImage();
  const PvxQuickWebTable* module = QuickWebModule();
  wxImage image;
  if (!module || !module->renderPdfPage(bytes.data(), bytes.size(), maxWidth, maxHeight, &image))
    return wxImage();
  return image;
}

// ---- picture -----------------------------------------------------------------------

CQuickImageWindow::CQuickImageWindow(wxWindow* parent, const wxImage& image)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxBORDER_STATIC, "panel"),
      m_bitmap(image) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetScrollRate(10, 10);
  SetVirtualSize(m_bitmap.GetWidth(), m_bitmap.GetHeight());
  Bind(wxEVT_PAINT, &CQuickImageWindow::OnPaint, this);
}

void CQuickImageWindow::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  DoPrepareDC(dc);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0, false);
}

// ---- text ----------------------------------------------------------------------------

namespace {

// The text a reader of the program makes of the file, for the files whose
// bytes are no text to read: a Word document's text (of a document on the
// disk) and a CPC BASIC program's listing. Null for any other file; the file
// is left at its start.
std::unique_ptr<wxInputStream> ReadableTextOf(const QuickViewItem& item, wxInputStream& file) {
  // Looking costs the stream its first bytes: a stream that cannot go back
  // (a member read out of an archive) is shown as its bytes.
  if (!file.IsSeekable()) return nullptr;
  static const char kCompound[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
  std::unique_ptr<wxInputStream> text;
  if (item.onDisk && ReadPrefix(file, 8) == std::string(kCompound, 8)) {
    // The document's text is UTF-16 behind its mark, else in the Windows
    // code page; the preview reads it as UTF-8.
    if (std::unique_ptr<wxInputStream> word = OpenWordDocumentText(item.path)) {
      const std::string bytes = ReadPrefix(*word, kPreviewBytes);
      wxString decoded;
      if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        decoded = wxString(bytes.data() + 2, wxMBConvUTF16LE(), (bytes.size() - 2) & ~size_t(1));
      else
        decoded = wxString(bytes.data(), wxCSConv(wxFONTENCODING_CP1252), bytes.size());
      text = std::make_unique<wxStringInputStream>(decoded);
    }
  }
  if (!text && item.size > 0 && item.size <= CPCBAS_MAX_FILE) {
    file.SeekI(0);
    vfs_io_callbacks io{}, table{};
    FillInputStreamIoCallbacks(&io);
    if (cpcbas_stream* listing = cpcbas_open(&file, &io, &table)) {
      std::string bytes;
      char buffer[4096];
      size_t got = 0;
      while (bytes.size() < kPreviewBytes &&
             (got = cpcbas_read(nullptr, listing, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
      cpcbas_close(&listing);
      text = std::make_unique<wxStringInputStream>(
          wxString(bytes.data(), wxConvISO8859_1, bytes.size()));
    }
  }
  file.SeekI(0);
  return text;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CQuickStaticText, wxTextCtrl);

CQuickStaticText::~CQuickStaticText() = default;

void CQuickStaticText::SetFile(const wxString& name, std::unique_ptr<wxInputStream> openFile,
                               int kind) {
  m_file = std::move(openFile);
  m_name = name;
  m_kind = kind;
  m_isText = false;
  if (m_file) m_isText = LooksLikeText(ReadPrefix(*m_file, 4096));
  if (GetParent()) SetBackgroundColour(GetParent()->GetBackgroundColour());
  Bind(wxEVT_SIZE, &CQuickStaticText::OnSize, this);
  RefreshPreview();
}

void CQuickStaticText::RefreshPreview() {
  if (!m_file) {
    ChangeValue(FormatQuickViewText(m_kind, m_name));
    return;
  }
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  const wxSize client = GetClientSize();
  const int charHeight = std::max(1, dc.GetCharHeight());
  const int charWidth = std::max(1, dc.GetCharWidth());
  const size_t rows = static_cast<size_t>(std::max(1, client.y / charHeight));
  const size_t columns = static_cast<size_t>(std::max(1, client.x / charWidth));
  const std::string bytes =
      ReadPrefix(*m_file, std::min(kPreviewBytes, rows * std::max<size_t>(columns, 16) * 4 + 4096));
  wxString text;
  if (m_isText) {
    wxMemoryInputStream memory(bytes.data(), bytes.size());
    ReadPreviewText(text, memory, IsWideText(bytes), rows, columns);
  } else {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t line = 0; line < rows && line * 16 < bytes.size(); ++line) {
      wchar_t buffer[256];
      const size_t count = std::min<size_t>(16, bytes.size() - line * 16);
      vfs_hex_dump_line(buffer, sizeof buffer / sizeof buffer[0], line * 16, data + line * 16,
                        count, 16, 1, nullptr, 0);
      wxString out(buffer);
      for (wxString::iterator it = out.begin(); it != out.end(); ++it)
        if (*it > 126 || *it == '`') *it = '.';
      text += out;
      if (!text.EndsWith("\n")) text += "\r\n";
    }
    while (text.EndsWith("\n") || text.EndsWith("\r")) text.RemoveLast();
  }
  ChangeValue(text);
}

void CQuickStaticText::OnSize(wxSizeEvent& event) {
  RefreshPreview();
  event.Skip();
}

// ---- folder --------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CQuickPanel_Dir, wxPanel);

wxBEGIN_EVENT_TABLE(CQuickPanel_Dir, wxPanel)
  EVT_MOUSE_EVENTS(CQuickPanel_Dir::OnMouse)
wxEND_EVENT_TABLE()

void CQuickPanel_Dir::OnMouse(wxMouseEvent& event) {
  if (event.ButtonDown()) SetFocus();
  event.Skip();
}

// ---- choosing the content -------------------------------------------------------

namespace {

// The media player is only hidden (it stops playing) and kept for the next
// media file; any other content goes.
void DropContent(wxWindow*& current) {
  if (!current) return;
  if (current->GetId() == XRCID("media"))
    current->Hide();
  else
    current->Destroy();
  current = nullptr;
}

wxMediaWindow* FindMediaWindow(wxWindow* window) {
  for (wxWindow* child : window->GetChildren())
    if (child->GetId() == XRCID("media"))
      if (auto* media = dynamic_cast<wxMediaWindow*>(child)) return media;
  return nullptr;
}

void SetStaticText(wxWindow* panel, const char* name, const wxString& text) {
  if (auto* label = dynamic_cast<wxStaticText*>(panel->FindWindow(name))) label->SetLabel(text);
}

// Counting a folder blocks the window, as it always has: no event is
// handled until it ends. Now and then the display's queue is read without
// handling anything: a press of Escape is taken out of it and ends the
// count; every other event goes back in its order and is handled after the
// count, as before.
class CEscapeWatch {
 public:
  CEscapeWatch() : m_last(std::chrono::steady_clock::now()) {}

  // Whether Escape was pressed; the queue is read at most every 20 ms.
  bool Pressed() {
    if (m_escape) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_last < std::chrono::milliseconds(20)) return false;
    m_last = now;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return false;
    std::vector<GdkEvent*> kept;
    while (GdkEvent* event = gdk_display_get_event(display)) {
      const bool escape = (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) &&
                          event->key.keyval == GDK_KEY_Escape;
      if (escape && event->type == GDK_KEY_PRESS) m_escape = true;
      // The release of the Escape that ends the count goes with it.
      if (escape && m_escape) {
        gdk_event_free(event);
        continue;
      }
      kept.push_back(event);
    }
    for (GdkEvent* event : kept) {
      gdk_display_put_event(display, event);
      gdk_event_free(event);
    }
    return m_escape;
  }

 private:
  std::chrono::steady_clock::time_point m_last;
  bool m_escape = false;
};

// The walk of vfs_fs_count_sizes, which the user can end with Escape.
struct FolderCount {
  vfs_size_totals* totals;
  const wchar_t* dir;
  CEscapeWatch* watch;
  bool* cancelled;
};

int CountFolderEntry(vfs_finder* finder, vfs_entry* entry, void* user) {
  auto* count = static_cast<FolderCount*>(user);
  if (*count->cancelled || count->watch->Pressed()) {
    *count->cancelled = true;
    return 0;
  }
  vfs_fs* fs = finder->fs;
  entry->name[VFS_MAX_NAME - 1] = L'\0';
  if (std::wcscmp(entry->name, L".") == 0 || std::wcscmp(entry->name, L"..") == 0) return 1;
  if (!vfs_entry_is_dir(fs->stat_layout, entry)) {
    ++count->totals->files;
    count->totals->bytes += vfs_entry_counted_size(fs->stat_layout, entry);
    return 1;
  }
  ++count->totals->directories;
  std::wstring sub;
  if (vfs_path_join(&sub, count->dir, entry->name, vfs_fs_separator(fs))) {
    FolderCount below{count->totals, sub.c_str(), count->watch, count->cancelled};
    vfs_fs_walk(fs, sub.c_str(), nullptr, CountFolderEntry, &below);
  }
  return *count->cancelled ? 0 : 1;
}

}  // namespace

bool CountFolderSizes(vfs_fs* fs, const wchar_t* path, vfs_size_totals* totals, bool* cancelled) {
  *totals = vfs_size_totals{};
  *cancelled = false;
  CEscapeWatch watch;
  FolderCount count{totals, path ? path : L"", &watch, cancelled};
  const bool listed = vfs_fs_walk(fs, count.dir, nullptr, CountFolderEntry, &count) != 0;
  return listed && !*cancelled;
}

bool ShowQuickView(wxWindow* window, wxSizer* sizer, bool show, wxWindow*& current,
                   const QuickViewItem* item, std::unique_ptr<wxInputStream>& openFile,
                   CFileSystemDir* folder, QuickViewTotals* totals) {
  if (!show || !item) {
    DropContent(current);
    return true;
  }
  wxBusyCursor busy;
  wxWindowUpdateLocker freeze(window);
  DropContent(current);
  COptions* options = GetOptions();
  const int kind = GetQuickViewKind(item->isFolder, item->size, openFile != nullptr);
  wxWindow* content = nullptr;
  bool isImage = false;

  if (kind == QUICK_KIND_FILE) {
    wxLogNull quiet;
    // Sound, video or a moving picture on disk: the player, made once and
    // kept for the next.
    if (item->onDisk) {
      if (openFile->IsSeekable()) openFile->SeekI(0);
      if (auto media = ProbeMediaFile(openFile.get(), item->path,
                                      options ? options->mediaTypes : wxString())) {
        wxMediaWindow* player = FindMediaWindow(window);
        if (!player) {
          player = new wxMediaWindow();
          player->SetTakesFocus(false);
          if (!player->Create(window, XRCID("media"))) {
            delete player;
            player = nullptr;
          }
        }
        if (player && player->Open(*media, media.get())) content = player;
      }
      if (openFile->IsSeekable()) openFile->SeekI(0);
    }
    // A page of the web, unless an .htm(l) file is no text at all.
    const bool html = HasExtensionIn(item->path, "htm,html");
    if (!content && (!html || LooksLikeText(ReadPrefix(*openFile, 4096))))
      content = CreateWebPanel(window, XRCID("html"), *openFile, item->path, item->onDisk,
                               options ? options->htmlTypes : wxString());
    // A PDF file's first page.
    if (!content && HasExtensionIn(item->path, "pdf")) {
      wxImage page = RenderPdfFirstPage(*openFile, window->GetClientSize().x, 0);
      if (page.IsOk()) {
        content = new CQuickImageWindow(window, page);
        isImage = true;
      }
    }
    // A picture any image handler reads.
    if (!content) {
      const std::string bytes = ReadPrefix(*openFile, kDecodeBytes);
      wxMemoryInputStream memory(bytes.data(), bytes.size());
      wxImage image;
      if (LoadImageAutoType(&image, memory, false) && image.IsOk()) {
        content = new CQuickImageWindow(window, image);
        isImage = true;
      }
    }
    // A Windows metafile, enhanced or old-style, scaled to the window.
    if (!content) {
      if (openFile->IsSeekable()) openFile->SeekI(0);
      auto drawing = std::make_unique<wxVectorDrawing>();
      if (drawing->Load(*openFile)) {
        auto* vector = new wxVectorWindowEx(drawing.release());
        if (vector->Create(window, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxHSCROLL | wxVSCROLL | wxBORDER_STATIC, "panel")) {
          vector->SetFitToWindow(true);
          content = vector;
          isImage = true;
        } else {
          delete vector;  // and the drawing with it
        }
      }
      if (openFile->IsSeekable()) openFile->SeekI(0);
    }
  }

  if (kind == QUICK_KIND_FOLDER) {
    if (!options || options->Word(OPT_QUICK_DIR))
      content = wxXmlResource::Get()->LoadPanel(window, "panel_quickdir");
  } else if (!content) {
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(window, "panel_quicktext");
    auto* text = panel ? dynamic_cast<CQuickStaticText*>(panel->FindWindow("edit0")) : nullptr;
    if (text) {
      content = panel;
      if (kind == QUICK_KIND_FILE && openFile)
        if (std::unique_ptr<wxInputStream> readable = ReadableTextOf(*item, *openFile))
          openFile = std::move(readable);
      text->SetFile(item->name, std::move(openFile), kind);
      openFile.reset();
    } else if (panel) {
      panel->Destroy();
    }
  }

  if (content) {
    if (!isImage) ApplyQuickViewStyle(content, options);
    if (!sizer->GetItem(content)) sizer->Add(content, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, 0);
    content->Show();
    sizer->Layout();
    current = content;
    // The text takes its panel's colours as they are now (the style gives the
    // children only its text colour), and fills itself for its final size.
    if (auto* text = dynamic_cast<CQuickStaticText*>(content->FindWindow("edit0"))) {
      text->SetBackgroundColour(content->GetBackgroundColour());
      text->RefreshPreview();
    }
  }

  if (kind == QUICK_KIND_FOLDER) {
    auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(window));
    if (frame) frame->PushStatusText(GetMessageText(63));
    const auto started = std::chrono::steady_clock::now();
    vfs_size_totals counted{};
    bool ok = false;
    bool cancelled = false;
    // Given up with Escape, the count is as one that failed: the list keeps
    // the old size, the panel shows what was counted.
    if (folder && folder->GetFs())
      ok = CountFolderSizes(folder->GetFs(), item->relativePath.wc_str(), &counted, &cancelled);
    if (totals) {
      totals->counted = ok;
      totals->totals = counted;
    }
    if (content) {
      wxString name = item->name;
      name.Replace("&", "&&");
      SetStaticText(content, "static0", FormatQuickViewText(QUICK_KIND_FOLDER, name));
      SetStaticText(content, "static1",
                    wxString::Format("%llu", static_cast<unsigned long long>(counted.files)));
      SetStaticText(content, "static2",
                    wxString::Format("%llu", static_cast<unsigned long long>(counted.directories)));
      SetStaticText(content, "static3", FormatSizeText(counted.bytes, true, true));
      content->Layout();
    }
    if (options && options->Word(OPT_TIMING)) {
      const long elapsed = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - started)
                                                 .count());
      ReportOperationTime(window, "Directory", elapsed);
    }
    if (frame) frame->PopStatusText();
  }
  return content != nullptr;
}
