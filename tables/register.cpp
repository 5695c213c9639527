/*
 * Connects the table viewers to the program: one service for the document templates and two viewer
 * kinds, for tables and for archives. A kind works in two steps. CanShow tries to open the stream
 * as a model, and Open puts a model into a DatabaseViewer. Between the two the probed model is
 * kept with its stream and path, and it is used once at most. The stream passes to the viewer when
 * it loads and returns to the caller if the viewer finds no place.
 */
#include "tables/register.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/stream.h>

#include "core/coreutils.h"
#include "core/fsclasses.h"
#include "core/messages.h"
#include "core/module.h"
#include "core/options.h"
#include "core/services.h"
#include "core/viewerwindow.h"
#include "filesystem/vfs_wxstream.h"
#include "formats/csvtable.h"
#include "tables/tablemodels.h"
#include "tables/tableviewer.h"

namespace {

// The option that overrides the locale's list separator of CSV files: its
// first character.
void ApplyListSeparatorOption() {
  // False keeps wxConfigBase from creating a configuration when none is set.
  wxConfigBase* config = wxConfigBase::Get(false);
  wxString separator;
  // The separator is handed on as a single char, so only ASCII counts: ";x" gives ';', while an
  // empty or non-ASCII entry gives 0, which drops the override.
  if (config && config->Read("/Viewers/ListSeparator", &separator) && !separator.empty() &&
      separator[0] < 128)
    csv_set_list_separator(static_cast<char>(separator[0].GetValue()));
  else
    csv_set_list_separator(0);
}

bool ViewerEnabled(int which) {
  // Without options every viewer counts as enabled.
  COptions* options = GetOptions();
  return !options || options->viewerEnable[which] != 0;
}

wxString ExtensionOf(const wxString& path) { return wxFileName(path).GetExt().Lower(); }

bool GetStreamInfo(wxInputStream& stream, ViewerFileInfo& info) {
  // Only this stream class carries a name and times; for any other, Open loads the viewer without
  // file information.
  auto* z = dynamic_cast<wxInputStreamZ*>(&stream);
  if (!z) return false;
  info.name = z->name;
  // An unknown length, which wxWidgets reports as -1, becomes 0.
  info.size = z->GetLength() > 0 ? z->GetLength() : 0;
  info.created = z->created;
  info.accessed = z->accessed;
  info.written = z->modified;
  return true;
}

// One kind of table viewer: the probe opens the file as a model and keeps
// it, so that opening the chosen viewer does not read the file again.
class CTableKind : public CViewerKind {
 public:
  CTableKind(bool archive) : m_archive(archive) {}

  wxString GetName() const override {
    wxString name = GetMessageText(m_archive ? 208 : 207);
    name.Replace("&", "");
    return name;
  }

  bool CanShow(const wxString& path, wxInputStream& stream, int mode) override {
    // The earlier probe is dropped before any return, so a refusal leaves no model of another
    // stream behind.
    m_probed.reset();
    m_probedStream = nullptr;
    if (mode == VIEWER_MODE_EDIT) return false;
    // The extension decides which switch applies, csv and msg sharing one. A file with any other
    // extension goes on to the probe without a switch being asked.
    const wxString ext = ExtensionOf(path);
    if (m_archive) {
      if (!ViewerEnabled(VIEWER_ARCHIVE)) return false;
    } else if ((ext == "dbf" && !ViewerEnabled(VIEWER_DBF)) ||
               ((ext == "csv" || ext == "msg") && !ViewerEnabled(VIEWER_CSV)) ||
               (ext == "mdb" && !ViewerEnabled(VIEWER_MDB))) {
      return false;
    }
    m_probed = Probe(path, stream, nullptr);
    m_probedStream = m_probed ? &stream : nullptr;
    m_probedPath = path;
    return m_probed != nullptr;
  }

  wxDocument* Open(CTwoPaneHost* panes, CFileSystemDir* folder, const wxString& path,
                   std::unique_ptr<wxInputStream>& stream, int mode, int* result) override {
    // Null panes give a null parent, so the return below also guards the later use of panes.
    wxWindow* parent = panes ? panes->GetViewerParent() : nullptr;
    if (!parent || !stream) return nullptr;
    std::unique_ptr<wxDataModel> model;
    // The probe's model reads this very stream; a dBase table is opened
    // again with its folder, where its memo file lies.
    if (m_probed && m_probedStream == stream.get() && m_probedPath == path &&
        !(folder && ExtensionOf(path) == "dbf"))
      model = std::move(m_probed);
    // A kept model that did not match is dropped too; it must not outlast the stream it reads.
    m_probed.reset();
    m_probedStream = nullptr;
    if (!model) model = Probe(path, *stream, folder);
    if (!model) return nullptr;
    ViewerFileInfo info;
    // Taken before Load, which may take the stream over.
    const bool hasInfo = GetStreamInfo(*stream, info);
    auto* viewer =
        new DatabaseViewer(m_archive ? CLASSINFO(ArchiveDocument) : CLASSINFO(DatabaseDocument));
    // If Create fails the viewer is simply deleted; once it exists as a window it has to go
    // through Destroy.
    if (!viewer->Create(parent, -1)) {
      delete viewer;
      return nullptr;
    }
    if (!viewer->Load(path, stream, std::move(model), hasInfo ? &info : nullptr)) {
      viewer->Destroy();
      return nullptr;
    }
    const int placed = panes->ShowViewer(mode == VIEWER_MODE_OPEN ? 2 : 1, viewer, 0);
    // Set on failure as well, so the caller can tell how the placing ended.
    if (result) *result = placed;
    if (placed != VIEWER_RESULT_PLACED) {
      // The stream goes back to the caller.
      stream.reset(dynamic_cast<wxInputStream*>(viewer->DetachData()));
      viewer->Destroy();
      return nullptr;
    }
    return viewer->GetDocument();
  }

 private:
  std::unique_ptr<wxDataModel> Probe(const wxString& path, wxInputStream& stream,
                                     CFileSystemDir* folder) {
    // Read again for each probe and before the CSV trial, so a changed option holds from the next
    // file on.
    ApplyListSeparatorOption();
    // Clears an end or error state left by an earlier reader, then goes back to the start. The
    // same is done after the trials, so whoever reads next finds the stream rewound.
    stream.Reset();
    stream.SeekI(0);
    const wxFileName fileName(path);
    std::unique_ptr<wxDataModel> model;
    if (m_archive) {
      model =
          CreateDataModel(TABLE_ARCHIVE, stream, path, fileName, folder, GetFileSystemContext());
    } else {
      // The first kind that opens the file wins, so the order matters where a file would suit
      // several.
      for (int kind : {TABLE_DBASE, TABLE_CSV, TABLE_ACCESS, TABLE_MESSAGE}) {
        model = CreateDataModel(kind, stream, path, fileName, folder, GetFileSystemContext());
        if (model) break;
      }
    }
    stream.Reset();
    stream.SeekI(0);
    return model;
  }

  const bool m_archive;
  std::unique_ptr<wxDataModel> m_probed;
  wxInputStream* m_probedStream = nullptr;
  wxString m_probedPath;
};

class CTables : public CTableServices {
 public:
  void AddDocTemplates(wxDocManager* manager) override {
    RegisterTableDocTemplates(manager);
    LoadArchiveColumnTitles();
  }
};

}  // namespace

void RegisterTables() {
  static CTables services;
  // Static because they are registered by address and must outlive this call.
  static CTableKind tables(false), archives(true);
  InstallService<CTableServices>(&services);
  AddViewerKind(&tables);
  AddViewerKind(&archives);
}
