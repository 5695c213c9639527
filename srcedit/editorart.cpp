// The editor component's art provider and its application icon.
#include "srcedit/editorart.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/module.h>
#include <wx/settings.h>

#include <map>
#include <memory>

#include "editorartdata.inc"

namespace {

struct ArtRow {
  const char* id;
  const char* const* xpm;  // a built-in picture, or
  const char* stock;       // the toolkit's picture of similar meaning
};

const ArtRow kArt[] = {
    {"wxART_SREDIT_SAVEALL", kSaveAll, nullptr},
    {"wxART_SREDIT_PRINTSETUP", kPrintSetup, nullptr},
    {"wxART_SREDIT_PRINTPAGESETUP", kPrintPageSetup, nullptr},
    {"wxART_SREDIT_FINDNEXT", kFindNext, nullptr},
    {"wxART_SREDIT_FINDUP", kFindUp, nullptr},
    {"wxART_SREDIT_FINDDOWN", kFindDown, nullptr},
    {"wxART_SREDIT_PREFDLG_VIEW", nullptr, "wxART_FIND"},
    {"wxART_SREDIT_PREFDLG_TABSEOL", nullptr, "wxART_LIST_VIEW"},
    {"wxART_SREDIT_PREFDLG_FOLDWRAP", nullptr, "wxART_COPY"},
    {"wxART_SREDIT_PREFDLG_PRINT", nullptr, "wxART_PRINT"},
    {"wxART_SREDIT_PREFDLG_LOADSAVE", nullptr, "wxART_FILE_SAVE"},
    {"wxART_SREDIT_PREFDLG_HIGHLIGHT", nullptr, "wxART_TIP"},
    {"wxART_SREDIT_PREFDLG_STYLES", nullptr, "wxART_HELP_BOOK"},
    {"wxART_SREDIT_PREFDLG_LANGS", nullptr, "wxART_HELP_SETTINGS"},
    {"wxART_SREDIT_CLEAR", nullptr, "wxART_DELETE"},
    {"wxART_SREDIT_FIND", nullptr, "wxART_FIND"},
    {"wxART_SREDIT_REPLACE", nullptr, "wxART_FIND_AND_REPLACE"},
    {"wxART_SREDIT_CUT", nullptr, "wxART_CUT"},
    {"wxART_SREDIT_COPY", nullptr, "wxART_COPY"},
    {"wxART_SREDIT_PASTE", nullptr, "wxART_PASTE"},
    {"wxART_SREDIT_UNDO", nullptr, "wxART_UNDO"},
    {"wxART_SREDIT_REDO", nullptr, "wxART_REDO"},
    {"wxART_SREDIT_NEW", nullptr, "wxART_NEW"},
    {"wxART_SREDIT_OPEN", nullptr, "wxART_FILE_OPEN"},
    {"wxART_SREDIT_SAVE", nullptr, "wxART_FILE_SAVE"},
    {"wxART_SREDIT_SAVEAS", nullptr, "wxART_FILE_SAVE_AS"},
    {"wxART_SREDIT_PRINT", nullptr, "wxART_PRINT"},
    {"wxART_SREDIT_QUIT", nullptr, "wxART_QUIT"},
    {"wxART_SREDIT_PRINTPREVIEW", kPrintPreview, nullptr},
    {"wxART_SREDIT_PLUS", kPlus, nullptr},
    {"wxART_SREDIT_MINUS", kMinus, nullptr},
    {"wxART_SREDIT_CLOSE", kClose, nullptr},
};

const char* const kAppId = "wxART_SREDIT_APP";

// A picture with an alpha channel instead of a mask colour: GTK takes such a
// bitmap as it is, where one with a mask is copied into a new picture that
// the tool bar never gives back.
wxBitmap WithAlpha(wxImage image) {
  if (image.HasMask() && !image.HasAlpha()) image.InitAlpha();
  return wxBitmap(image);
}

// The pictures GetSourceEditorArtBitmap made, by client and id; they go
// with the toolkit (the module below), before the display does.
std::map<wxString, wxBitmap>& MadeBitmaps() {
  static std::map<wxString, wxBitmap> made;
  return made;
}

wxBitmap FromXpm(const char* const* xpm) { return WithAlpha(wxBitmap(xpm).ConvertToImage()); }

wxBitmap AppPicture(bool large) { return FromXpm(large ? kApp32 : kApp16); }

// The system's icon sizes, read once; GTK may not know them.
wxSize SystemIconSize(bool small) {
  static const wxSize sizes[2] = {
      wxSize(wxSystemSettings::GetMetric(wxSYS_SMALLICON_X),
             wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y)),
      wxSize(wxSystemSettings::GetMetric(wxSYS_ICON_X), wxSystemSettings::GetMetric(wxSYS_ICON_Y))};
  const wxSize size = sizes[small ? 0 : 1];
  if (size.x > 0 && size.y > 0) return size;
  return small ? wxSize(16, 16) : wxSize(32, 32);
}

}  // namespace

wxBitmap GetSourceEditorBuiltInBitmap(const wxString& id) {
  if (id == kAppId) return AppPicture(false);
  for (const ArtRow& row : kArt)
    if (id == row.id && row.xpm) return FromXpm(row.xpm);
  return wxBitmap();
}

wxBitmap FitSourceEditorBitmap(const wxBitmap& bitmap, const wxSize& size) {
  if (!bitmap.IsOk() || size.x <= 0 || size.y <= 0 || bitmap.GetSize() == size) return bitmap;
  wxImage image = bitmap.ConvertToImage();
  const wxPoint offset((size.x - image.GetWidth()) / 2, (size.y - image.GetHeight()) / 2);
  image.Resize(size, offset, -1, -1, -1);
  return WithAlpha(image);
}

wxSourceEditorArtProvider::wxSourceEditorArtProvider() = default;

namespace {

// Puts the component's provider on top of the toolkit's as the program starts,
// so that the first dialog asking for one of its pictures finds it.
class SourceEditorArtModule : public wxModule {
 public:
  bool OnInit() override {
    wxSourceEditorArtProvider::Install();
    return true;
  }
  void OnExit() override { MadeBitmaps().clear(); }

 private:
  wxDECLARE_DYNAMIC_CLASS(SourceEditorArtModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(SourceEditorArtModule, wxModule);

}  // namespace

void wxSourceEditorArtProvider::Install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  wxArtProvider::Push(new wxSourceEditorArtProvider);
}

wxBitmap wxSourceEditorArtProvider::CreateBitmap(const wxArtID& id, const wxArtClient& client,
                                                 const wxSize& givenSize) {
  if (!id.StartsWith("wxART_SREDIT_")) return wxNullBitmap;
  const wxSize size = givenSize == wxDefaultSize ? GetSizeHint(client) : givenSize;
  const wxSize smallSize = AppPicture(false).GetSize();
  const bool large = size.x > smallSize.x + 5 || size.y > smallSize.y + 5;
  wxBitmap bitmap;
  if (id == kAppId) {
    bitmap = AppPicture(large);
  } else {
    for (const ArtRow& row : kArt) {
      if (id != row.id) continue;
      bitmap = row.xpm ? FromXpm(row.xpm) : wxArtProvider::GetBitmap(row.stock, wxART_OTHER, size);
      break;
    }
  }
  return FitSourceEditorBitmap(bitmap, size);
}

wxIconBundle wxSourceEditorArtProvider::CreateIconBundle(const wxArtID& id, const wxArtClient&) {
  if (id == kAppId) return GetEditorIconBundle();
  return wxIconBundle();
}

wxBitmap GetSourceEditorArtBitmap(const wxString& id, const wxString& client) {
  // Every editor window asks for the same some 40 pictures: each is made,
  // and its mask turned into alpha, once a run.
  std::map<wxString, wxBitmap>& made = MadeBitmaps();
  const wxString key = client + "\n" + id;
  const auto found = made.find(key);
  if (found != made.end()) return found->second;
  wxSourceEditorArtProvider::Install();
  wxBitmap bitmap = wxArtProvider::GetBitmap(id, client);
  if (bitmap.IsOk() && bitmap.GetMask()) bitmap = WithAlpha(bitmap.ConvertToImage());
  made[key] = bitmap;
  return bitmap;
}

wxIconBundle GetEditorIconBundle() {
  wxSourceEditorArtProvider::Install();
  wxIconBundle bundle;
  for (bool small : {true, false}) {
    const wxBitmap bitmap = wxArtProvider::GetBitmap(kAppId, wxART_OTHER, SystemIconSize(small));
    if (!bitmap.IsOk()) continue;
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    bundle.AddIcon(icon);
  }
  return bundle;
}
