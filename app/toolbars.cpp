/*
 * Fills the AUI tool bars from tables of command ids and answers right clicks and hovering on
 * them. A filler turns each command row into a tool with a bitmap and a tip that names its
 * accelerator, then calls Realize to lay the bar out. On the drive bar a tool's label is the
 * volume's root, and the mouse handlers read it back from there; a right click also keeps it for
 * the shell menu command that may follow. Function hooks at file scope can replace the drive list,
 * menus, commands and tips.
 */
#include "app/toolbars.h"

#include <unistd.h>

#include <wx/aui/framemanager.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "core/appdrawing.h"
#include "core/cmdbitmaps.h"
#include "core/contextmenus.h"
#include "core/drives.h"
#include "core/icons.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/popupmenus.h"
#include "helpers/imageutil.h"
#include "helpers/menuutil.h"
#include "helpers/stocktext.h"
#include "helpers/xrcutil.h"

namespace {

// Shared by the bars of the whole process. A new list source or debug value shows at the next fill
// of a drive bar, the other hooks at the next click, command or hover.
bool g_driveDebug = false;
std::function<std::vector<DriveInfo>()> g_driveSource;
std::function<void(wxWindow*)> g_toolbarsMenuHandler;
std::function<bool(wxWindow*, const wxString&, const wxPoint&)> g_driveMenuHandler;
std::function<bool(int, const wxString&)> g_driveCommandHandler;
std::function<wxString(const wxString&)> g_driveTipHandler;

int Xrc(const char* name) { return wxXmlResource::GetXRCID(name); }

// The key bars' ids are looked up once, when first asked for.
struct KeyBarTables {
  ToolTableEntry layouts[KEYBAR_LAYOUT_COUNT][KEYBAR_KEY_COUNT];
};

// Builds the tables on the first call and keeps them until the program ends, so pointers into a
// layout stay valid.
const KeyBarTables& GetKeyBarTables() {
  static const KeyBarTables tables = [] {
    KeyBarTables t{};
    // The kind stays 0 here: FillToolBar picks check tools by id through IsCheckKey and does not
    // read this field.
    auto set = [&t](int layout, int key, int id, int tip) {
      t.layouts[layout][key] = ToolTableEntry{id, nullptr, tip, 0};
    };
    const int plain[] = {wxID_HELP,
                         Xrc("rename"),
                         Xrc("view"),
                         Xrc("edit"),
                         Xrc("file_copy"),
                         Xrc("file_renmov"),
                         Xrc("mkdir"),
                         wxID_CLEAR,
                         Xrc("pulldown"),
                         wxID_EXIT,
                         Xrc("view_fullscreen"),
                         Xrc("usermenu")};
    // Message 20 is read by key index. Keys 0 and 9, wxID_HELP and wxID_EXIT, pass 0 instead and
    // so get their stock menu label as tip.
    for (int i = 0; i < KEYBAR_KEY_COUNT; ++i) set(0, i, plain[i], i == 0 || i == 9 ? 0 : 20);
    const int ctrl[] = {Xrc("left_toggle"), Xrc("right_toggle"), wxID_VIEW_SORTNAME,
                        wxID_VIEW_SORTTYPE, wxID_VIEW_SORTDATE,  wxID_VIEW_SORTSIZE,
                        Xrc("sort_none"),   Xrc("disable0"),     wxID_PREFERENCES,
                        Xrc("disable2"),    Xrc("disable3"),     Xrc("disable4")};
    for (int i = 0; i < KEYBAR_KEY_COUNT; ++i) set(1, i, ctrl[i], i < 7 ? 24 : 0);
    const int alt[] = {Xrc("left_drive"), Xrc("right_drive"),   Xrc("int_view"),
                       Xrc("int_edit"),   Xrc("file_compress"), Xrc("disable4"),
                       Xrc("cmd_find"),   Xrc("cmd_history"),   Xrc("file_decompress"),
                       Xrc("cmd_tree"),   wxID_ICONIZE_FRAME,   Xrc("disable4")};
    for (int i = 0; i < KEYBAR_KEY_COUNT; ++i) set(2, i, alt[i], i == 5 || i >= 10 ? 0 : 22);
    for (int i = 0; i < KEYBAR_KEY_COUNT; ++i)
      set(3, i, wxXmlResource::GetXRCID(wxString::Format("disable%d", i)), 0);
    return t;
  }();
  return tables;
}

// Tells which keys are added as check tools. The range test relies on wxWidgets numbering
// SORTDATE, SORTNAME, SORTSIZE and SORTTYPE in a row, so it covers the four wxID sort commands of
// the Ctrl layout.
bool IsCheckKey(int id) {
  if (id >= wxID_VIEW_SORTDATE && id <= wxID_VIEW_SORTTYPE) return true;
  return id == Xrc("view_fullscreen") || id == Xrc("left_toggle") || id == Xrc("right_toggle") ||
         id == Xrc("sort_none");
}

bool IsStockId(int id) { return id >= wxID_LOWEST && id <= wxID_HIGHEST - 1; }

// Options for a bar filled while no module runs. The object is made on first use and never
// deleted, so its fonts are not destroyed during static destruction, after wxWidgets has shut
// down.
const COptions& DefaultOptions() {
  static const COptions* defaults = [] {
    auto* options = new COptions;
    CreateOptionFonts(*options);
    return options;
  }();
  return *defaults;
}

const COptions& OptionsOrDefaults() {
  const COptions* options = GetToolbarOptions();
  return options ? *options : DefaultOptions();
}

// A fully transparent picture that keeps a tool's place when it has none of its own. InitAlpha
// must come first, as GetAlpha gives null without it; the buffer has one byte per pixel, 16 * 16 =
// 256, so the count has to follow the image's size.
wxBitmap BlankBitmap() {
  wxImage image(16, 16);
  image.InitAlpha();
  memset(image.GetAlpha(), 0, 16 * 16);
  return wxBitmap(image);
}

// Gives the bar its best size and tells the AUI manager as well, which lays panes out from the
// size in the pane info; without BestSize and Update the pane would keep its old extent. A bar
// that is not a pane of the manager is just resized, since GetPane then returns an invalid pane.
void Relayout(wxAuiToolBar* bar) {
  const wxSize best = bar->GetBestSize();
  bar->SetSize(best);
  if (wxAuiManager* manager = wxAuiManager::GetManager(bar)) {
    wxAuiPaneInfo& pane = manager->GetPane(bar);
    if (pane.IsOk()) {
      pane.BestSize(best);
      manager->Update();
    }
  }
}

// One row of the icon bar. A name, when given, is looked up and wins over id, which is 0 in such
// rows.
struct MainToolRow {
  int id;  // -2: separator
  const char* name;
  int tip;  // message; 0: the stock label; -1: stock text 1
  bool check;
  bool dropDown;
};

std::vector<DriveInfo> CurrentDrives() { return g_driveSource ? g_driveSource() : GetDrives(); }

// The folder last used on the drive (else its root), then its name and
// space, one a line.
wxString DefaultDriveTip(const wxString& root) {
  wxString folder = root;
  if (wxOrviskModule* module = GetModule()) {
    const auto& entries = module->GetWorkDirs().entries();
    const auto found = entries.find(root);
    if (found != entries.end() && !found->second.empty()) folder = found->second;
  }
  const COptions* options = GetToolbarOptions();
  if (options && options->separator != '/') SetPathSeparators(folder, options->separator);
  wxString tip = folder;
  // The list is read anew for each tip. A root that is no longer in it gets the folder line alone,
  // and the first match ends the search.
  for (const DriveInfo& drive : CurrentDrives()) {
    if (drive.root != root) continue;
    if (!drive.label.empty()) tip += "\n" + drive.label;
    unsigned long long freeBytes = 0, totalBytes = 0;
    if (GetDriveSpace(root, &freeBytes, &totalBytes))
      tip += "\n" + FormatSize(freeBytes) + " / " + FormatSize(totalBytes);
    break;
  }
  return tip;
}

}  // namespace

const COptions* GetToolbarOptions() { return GetOptions(); }

// Points at KEYBAR_KEY_COUNT entries in a row. FillToolBar reads that many without being told a
// length, so another table handed to it must be as long.
const ToolTableEntry* GetKeyBarLayout(int layout) {
  if (layout < 0 || layout >= KEYBAR_LAYOUT_COUNT) return nullptr;
  return GetKeyBarTables().layouts[layout];
}

int GetKeyBarLabelMessage(int layout) {
  static const int messages[KEYBAR_LAYOUT_COUNT] = {19, 23, 21, 0};
  return layout >= 0 && layout < KEYBAR_LAYOUT_COUNT ? messages[layout] : 0;
}

// Replaces the bar's tools with twelve keys; labels is one string that GetStringToken splits by
// key index. A null bar or table gives false and leaves the bar as it was.
bool FillToolBar(wxAuiToolBar* bar, const ToolTableEntry* entries,
                 const wxAcceleratorArray& accelerators, const wxString& labels, bool relayout) {
  if (!bar || !entries) return false;
  bar->SetWindowStyleFlag(bar->GetWindowStyleFlag() & ~0x100L);
  bar->ClearTools();
  const COptions& options = OptionsOrDefaults();
  const wxFont& font =
      options.fonts[FONT_KEYBAR].IsOk() ? options.fonts[FONT_KEYBAR] : *wxNORMAL_FONT;
  const std::vector<wxBitmap> bitmaps =
      MakeKeyBarBitmaps(KEYBAR_KEY_COUNT, labels, font, options.keybarColours);
  for (int i = 0; i < KEYBAR_KEY_COUNT; ++i) {
    const ToolTableEntry& entry = entries[i];
    const wxBitmap& bitmap = bitmaps[static_cast<size_t>(i)];
    const wxItemKind kind = IsCheckKey(entry.id) ? wxITEM_CHECK : wxITEM_NORMAL;
    bar->AddTool(entry.id, GetStringToken(labels, i), bitmap, wxNullBitmap, kind, wxString(),
                 wxString(), nullptr);
    wxString tip;
    // Key 3 of layout 0, for example, takes token 3 of message 20. An empty result, from a 0
    // message or an empty token, falls back to the stock label for stock ids and "goto", an id
    // that this file's layouts do not use.
    if (entry.tipMessage) tip = GetStringToken(GetMessageText(entry.tipMessage, true), i);
    if (tip.empty() && (IsStockId(entry.id) || entry.id == Xrc("goto")))
      tip = GetStockMenuLabel(entry.id, STOCK_LABEL_NO_ELLIPSIS);
    bar->SetToolShortHelp(entry.id, MakeToolTipWithAccelerator(tip, accelerators, entry.id));
  }
  bar->Realize();
  if (relayout) Relayout(bar);
  return true;
}

bool FillKeyBar(wxAuiToolBar* bar, int flags, int index, const wxAcceleratorArray& accelerators) {
  const ToolTableEntry* entries = GetKeyBarLayout(index);
  if (!entries) return false;
  const int message = GetKeyBarLabelMessage(index);
  return FillToolBar(bar, entries, accelerators, message ? GetMessageText(message) : wxString(),
                     (flags & 1) != 0);
}

wxAuiToolBarEx::wxAuiToolBarEx(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style)
    : CCachedLook<wxAuiToolBar>(parent, id, pos, size, style) {}

bool wxAuiToolBarEx::FillFromTable(const ToolTableEntry* entries,
                                   const wxAcceleratorArray& accelerators, const wxString& labels,
                                   bool relayout) {
  FillToolBar(this, entries, accelerators, labels, relayout);
  return true;
}

bool wxAuiToolBarEx::FillKeyBar(bool relayout, int layout, const wxAcceleratorArray& accelerators) {
  // The leading :: is needed, as the member of the same name hides the free function here.
  return ::FillKeyBar(this, relayout ? 1 : 0, layout, accelerators);
}

bool wxAuiToolBarEx::FillMainToolBar(const wxBitmapMap* bitmaps,
                                     const wxAcceleratorArray& accelerators) {
  const MainToolRow rows[] = {
      {0, "mkfile_text", 56, false, false},
      {wxID_OPEN, nullptr, 0, false, true},
      {-2, nullptr, 0, false, false},
      {0, "left_drive", 2, false, false},
      {0, "left_tree", 6, true, false},
      {0, "right_tree", 6, true, false},
      {0, "right_drive", 4, false, false},
      {-2, nullptr, 0, false, false},
      {0, "selection_inv", 230, false, false},
      {-2, nullptr, 0, false, false},
      {wxID_UP, nullptr, 28, false, false},
      {wxID_DOWN, nullptr, 29, false, false},
      {-2, nullptr, 0, false, false},
      {wxID_BACKWARD, nullptr, 0, false, true},
      {wxID_FORWARD, nullptr, 0, false, false},
      {-2, nullptr, 0, false, false},
      {wxID_HOME, nullptr, 30, false, false},
      {0, "folder", 31, false, false},
      {0, "mkdir", 57, false, false},
      {-2, nullptr, 0, false, false},
      {0, "file_compress", 32, false, false},
      {0, "cmd_find", 61, false, false},
      {0, "ftp", 51, true, false},
      {-2, nullptr, 0, false, false},
      {0, "disk_mount", 225, false, false},
      {0, "disk_eject", 226, false, false},
      {-2, nullptr, 0, false, false},
      {wxID_COPY, nullptr, 0, false, false},
      {wxID_PASTE, nullptr, 0, false, false},
      {wxID_CLEAR, nullptr, 53, false, false},
      {-2, nullptr, 0, false, false},
      {0, "listview", -1, false, false},
      {-2, nullptr, 0, false, false},
      {0, "view_fullscreen", 175, true, false},
      {-2, nullptr, 0, false, false},
      {wxID_PRINT, nullptr, 0, false, false},
      {wxID_PREVIEW, nullptr, 0, false, false},
      {-2, nullptr, 0, false, false},
      {0, "explorer", 58, false, false},
      {0, "dir_cmd", 59, false, false},
      {-2, nullptr, 0, false, false},
      {wxID_PREFERENCES, nullptr, 60, false, false},
      {wxID_HELP, nullptr, 0, false, false},
      {0, "runadmin", 69, false, false},
      {wxID_EXIT, nullptr, 0, false, true},
  };
  const wxBitmapMap* map = bitmaps ? bitmaps : GetAppBitmapMap();
  const int runadmin = Xrc("runadmin");
  const int ftp = Xrc("ftp");
  for (const MainToolRow& row : rows) {
    if (row.id == -2) {
      AddSeparator();
      continue;
    }
    const int id = row.name ? Xrc(row.name) : row.id;
    // Elevation is only offered to a process that does not have it.
    if (id == runadmin && geteuid() == 0) continue;
    wxBitmap bitmap;
    if (!map || !map->GetBitmap(id, &bitmap)) bitmap = BlankBitmap();
    AddTool(id, wxString(), bitmap, wxNullBitmap, row.check ? wxITEM_CHECK : wxITEM_NORMAL,
            wxString(), wxString(), nullptr);
    wxString tip;
    if (row.tip > 0)
      tip = GetMessageText(row.tip);
    else if (row.tip < 0)
      tip = GetStockText(1, false);
    else
      tip = GetStockMenuLabel(id, STOCK_LABEL_NO_ELLIPSIS);
    if (id == runadmin) tip.Replace("%s", GetAppName(), false);
    // The ftp tool shows the key of "ftp_connect", while the tool and its picture stay under
    // "ftp".
    const int keysOf = id == ftp ? Xrc("ftp_connect") : id;
    SetToolShortHelp(id, MakeToolTipWithAccelerator(tip, accelerators, keysOf));
    if (row.dropDown) SetToolDropDown(id, true);
  }
  Realize();
  return true;
}

// Rebuilds the bar from the current volumes. Texts and icons run in parallel, and roots[i] belongs
// to the tool whose id comes from pattern and i. With no volumes the bar is left empty and the
// result is false.
bool wxAuiToolBarEx::FillDriveToolBar(const wxString& pattern, wxArrayString* roots) {
  wxArrayString texts;
  std::vector<wxIcon> icons;
  ListVolumesOf(CurrentDrives(), texts, &icons, GetSmallIconSize());
  // The copy goes to the end of both lists, because the loop reads them by the same index. With 32
  // or more volumes it falls past the limit and is not shown.
  if (g_driveDebug && !texts.empty()) {
    texts.Add(texts[0]);
    icons.push_back(icons[0]);
  }
  // Only the reserved "drive%d" ids reach the panes' drive commands.
  const size_t count =
      texts.size() < size_t(DRIVE_TOOL_COUNT) ? texts.size() : size_t(DRIVE_TOOL_COUNT);
  ClearTools();
  if (roots) roots->clear();
  for (size_t i = 0; i < count; ++i) {
    // A text "/mnt/data\tData\t..." gives the root "/mnt/data" and the name "Data". Without a tab
    // the name is empty, and the button is drawn with the root instead.
    const wxString root = texts[i].BeforeFirst('\t');
    const wxString name = texts[i].AfterFirst('\t').BeforeFirst('\t');
    const int id = wxXmlResource::GetXRCID(wxString::Format(pattern, static_cast<int>(i)));
    wxBitmap bitmap;
    if (!MakeDriveButtonBitmap(bitmap, name.empty() ? root : name, icons[i], this))
      bitmap = BlankBitmap();
    // The label is the volume's root: the tip and the shell menu go by it.
    AddTool(id, root, bitmap, wxNullBitmap, wxITEM_CHECK, wxString(), wxString(), nullptr);
    if (roots) roots->Add(root);
  }
  Realize();
  return count > 0;
}

void wxAuiToolBarEx::OnRightClick(wxAuiToolBarEvent&) { ShowToolbarsMenu(this); }

wxBEGIN_EVENT_TABLE(wxAuiToolBarEx, wxAuiToolBar)
  EVT_AUITOOLBAR_RIGHT_CLICK(wxID_ANY, wxAuiToolBarEx::OnRightClick)
wxEND_EVENT_TABLE()

CDriveToolbar::CDriveToolbar(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style)
    : wxAuiToolBarEx(parent, id, pos, size, style) {}

CDriveToolbar::~CDriveToolbar() = default;

void CDriveToolbar::OnDriveRightClick(wxAuiToolBarEvent& event) {
  wxAuiToolBarItem* tool = event.GetId() == wxID_ANY ? nullptr : FindTool(event.GetId());
  if (!tool) {
    ShowToolbarsMenu(this);
    return;
  }
  // Stored before the menu opens, since a command chosen there reaches OnMenu with an id but no
  // drive.
  m_contextPath = tool->GetLabel();
  // The desktop's menu of the volume; when none can be shown the bar keeps
  // to its own menu.
  const bool shown = g_driveMenuHandler
                         ? g_driveMenuHandler(this, m_contextPath, event.GetClickPoint())
                         : ShowDriveContextMenu(this, m_contextPath, event.GetClickPoint());
  if (!shown) ShowToolbarsMenu(this);
}

// Builds a drive's tip when the pointer comes to another tool than the last one. Comparing with
// m_tipTool spares the drive list and free space queries on each small movement.
void CDriveToolbar::OnMouseMove(wxMouseEvent& event) {
  wxAuiToolBarItem* tool = FindToolByPosition(event.GetX(), event.GetY());
  if (tool && tool->GetId() != m_tipTool) {
    m_tipTool = tool->GetId();
    const wxString root = tool->GetLabel();
    SetToolShortHelp(m_tipTool,
                     g_driveTipHandler ? g_driveTipHandler(root) : DefaultDriveTip(root));
  }
  // wxAuiToolBar's own motion handler still has to run, as it does the hover highlight.
  event.Skip();
}

// Turns an id from "expctx0" to "expctx999" into its offset, so "expctx12" calls the hook with 12
// and the root last right-clicked. The table entry catches every menu command that arrives here,
// so whatever the hook does not carry out must be skipped on to other handlers.
void CDriveToolbar::OnMenu(wxCommandEvent& event) {
  const int id = event.GetId();
  if (g_driveCommandHandler && IsInXrcRange(id, "expctx%d", 0, 999) &&
      g_driveCommandHandler(XrcRangeIndex(id, "expctx%d", 0), m_contextPath))
    return;
  event.Skip();
}

wxBEGIN_EVENT_TABLE(CDriveToolbar, wxAuiToolBarEx)
  EVT_AUITOOLBAR_RIGHT_CLICK(wxID_ANY, CDriveToolbar::OnDriveRightClick)
  EVT_MOTION(CDriveToolbar::OnMouseMove)
  EVT_MENU(wxID_ANY, CDriveToolbar::OnMenu)
wxEND_EVENT_TABLE()

bool FillIconToolbar(wxAuiToolBarEx* bar, const wxBitmapMap* bitmaps,
                     const wxAcceleratorArray& accelerators) {
  return bar && bar->FillMainToolBar(bitmaps, accelerators);
}

bool FillDriveToolbar(wxAuiToolBar* bar, const wxString& prefix, wxArrayString& roots) {
  auto* ex = dynamic_cast<wxAuiToolBarEx*>(bar);
  if (!ex) return false;
  // A bare prefix such as "drive" becomes "drive%d"; one with a percent sign is taken as a
  // complete pattern.
  const wxString pattern = prefix.Find('%') == wxNOT_FOUND ? prefix + "%d" : prefix;
  return ex->FillDriveToolBar(pattern, &roots);
}

void SetDriveToolbarDebug(bool on) { g_driveDebug = on; }
bool GetDriveToolbarDebug() { return g_driveDebug; }
void SetDriveListSource(std::function<std::vector<DriveInfo>()> source) {
  g_driveSource = std::move(source);
}

// The hook, when set, gets the window as it is, even null; the built-in menu needs a window and
// does nothing without one.
void ShowToolbarsMenu(wxWindow* window) {
  if (g_toolbarsMenuHandler) {
    g_toolbarsMenuHandler(window);
    return;
  }
  if (!window) return;
  wxMenu* menu = LoadPopupMenu(POPUP_TOOLBARS);
  if (!menu) return;
  PopupMenuTracked(window, menu, wxDefaultPosition);
  // The loaded menu belongs to this function, so it is deleted once PopupMenuTracked returns.
  delete menu;
}

void SetToolbarsMenuHandler(std::function<void(wxWindow*)> handler) {
  g_toolbarsMenuHandler = std::move(handler);
}

void SetDriveContextMenuHandler(
    std::function<bool(wxWindow*, const wxString&, const wxPoint&)> handler) {
  g_driveMenuHandler = std::move(handler);
}

void SetDriveContextCommandHandler(std::function<bool(int, const wxString&)> handler) {
  g_driveCommandHandler = std::move(handler);
}

void SetDriveToolTipHandler(std::function<wxString(const wxString&)> handler) {
  g_driveTipHandler = std::move(handler);
}
