/*
 * Reads an XRC file, narrows it to one top-level resource for editing, puts the edit back among
 * the file's bytes and builds a live preview. SetFromBytes must come first: it fills the parse,
 * bytes and names that choosing works on. SelectResource then passes the resource's own text
 * through SetText, which sets the document CreatePreview draws from. The preview is loaded by a
 * short-lived MyXmlResource, which reads the document from wxWidgets' memory file system.
 */
#include "markup/xrcmodel.h"

#include <atomic>

#include <wx/app.h>
#include <wx/choicdlg.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/fs_mem.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "core/coreutils.h"
#include "formats/markuptext.h"
#include "helpers/textstream.h"

wxIMPLEMENT_DYNAMIC_CLASS(XrcModel, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(MyXrcModel, XrcModel);

namespace {

const wxXmlNode* NthElement(const wxXmlDocument& document, int index) {
  const wxXmlNode* root = document.GetRoot();
  // Only elements use up the index, because the type is tested before the decrement. With a
  // comment, an object, some text and another object, index 1 gives the second object. A negative
  // or too large index gives null.
  for (const wxXmlNode* node = root ? root->GetChildren() : nullptr; node; node = node->GetNext())
    if (node->GetType() == wxXML_ELEMENT_NODE && index-- == 0) return node;
  return nullptr;
}

}  // namespace

XrcModel::XrcModel() = default;
XrcModel::~XrcModel() = default;

bool XrcModel::Load(const wxString& fileName, wxInputStream& stream) {
  wxCharBuffer buffer;
  const size_t length = ReadStreamToBuffer(stream, buffer);
  // Reaching the end of the stream is the normal outcome, not an error.
  if (stream.GetLastError() != wxSTREAM_NO_ERROR && stream.GetLastError() != wxSTREAM_EOF)
    return false;
  return SetFromBytes(fileName, std::string(buffer.data() ? buffer.data() : "", length));
}

// Works on a local parse and changes members only when the checks have passed, so a refused file
// leaves the model as it was. An empty name skips the extension test; "A.XRC" passes it.
bool XrcModel::SetFromBytes(const wxString& fileName, std::string bytes) {
  if (!fileName.empty() && wxFileName(fileName).GetExt().CmpNoCase("xrc") != 0) return false;
  XrcParse parse;
  if (!ParseXrcBytes(bytes.data(), bytes.size(), false, &parse) || !IsXrcResourceParse(&parse))
    return false;
  wxArrayString names = ListPreviewableXrcNames(parse);
  if (names.empty()) return false;
  // The whole file as text, for a model that is never narrowed to one
  // resource; the tree is the file's.
  const std::string mark = parse.bytes.withMark ? EncodingMark(parse.bytes.name) : std::string();
  wxString text;
  DecodeBytesStrictly(bytes.data() + mark.size(), bytes.size() - mark.size(), parse.bytes.name,
                      &text);
  m_fileName = fileName;
  m_fileBytes.swap(bytes);
  m_names = names;
  m_encoding = parse.declaredEncoding.empty() ? wxString("UTF-8") : parse.declaredEncoding;
  // An earlier choice holds places in the old bytes, so it is forgotten with them.
  m_hasChosen = false;
  m_chosen = XrcTopLevelElement();
  m_chosenText.clear();
  m_text = text;
  // Moved last, because the lines above still read the parse.
  m_file = std::move(parse);
  return true;
}

// Replaces document and text together, or neither. The file's bytes and the chosen resource's
// first text stay, since SaveText needs them.
bool XrcModel::SetText(const wxString& text) {
  XrcParse parse;
  if (!ParseXrcText(text, &parse) || !IsXrcResourceParse(&parse)) return false;
  m_document = std::move(parse.document);
  m_text = text;
  return true;
}

wxString XrcModel::GetEncoding() const { return m_encoding; }

bool XrcModel::SaveText(const wxString& text, wxOutputStream& stream) {
  m_saveError.clear();
  // With no resource chosen the text is the whole file, and the base class writes it.
  if (!m_hasChosen) {
    if (TextModel::SaveText(text, stream)) return true;
    m_saveError = wxString::Format(
        _("The text holds characters that the file's encoding (%s) cannot store."), m_encoding);
    return false;
  }
  std::string result;
  size_t end = 0;
  if (!SpliceXrcResource(m_fileBytes, m_chosen, m_chosenText, text, &result, &end, &m_saveError))
    return false;
  // After a short write m_fileBytes is still the old content, so saving can be tried again.
  if (stream.Write(result.data(), result.size()).LastWrite() != result.size()) {
    m_saveError = _("The file could not be written.");
    return false;
  }
  // The next save goes into what this one wrote.
  m_fileBytes.swap(result);
  // The resource's end moves with its length: one that ended at 300 and grew by 20 now ends at
  // 320. The next splice depends on it.
  m_chosen.end = end;
  return true;
}

bool XrcModel::ChooseResource(wxWindow* parent) {
  int index = 0;
  // A single name is taken without asking. With no names index 0 fails the range check below.
  if (m_names.size() > 1) {
    wxSingleChoiceDialog dialog(parent, _("Select"), GetAppName(), m_names, nullptr,
                                wxDEFAULT_DIALOG_STYLE | wxOK | wxCANCEL | wxCENTRE);
    // At least 200 by 150 pixels, and as large as the list and its buttons
    // need: squeezed, GTK gives the list's scroll bar too little room.
    for (wxWindow* child : dialog.GetChildren())
      if (dynamic_cast<wxListBox*>(child)) child->SetMinSize(wxSize(200, 150));
    // Fit must come after the minimum size is set, or the dialog would be sized without it.
    dialog.Fit();
    dialog.Centre();
    if (dialog.ShowModal() != wxID_OK) return false;
    index = dialog.GetSelection();
  }
  if (index < 0 || size_t(index) >= m_names.size()) return false;
  return SelectResource(m_names[size_t(index)]);
}

bool XrcModel::SelectResource(const wxString& name) {
  wxLogNull quiet;
  // One index serves three lists: the name search, the root's element children and
  // m_file.topLevel. They have to stay in the same order, or a save would replace another
  // resource.
  const int index = FindXrcResource(m_file, name);
  if (index < 0 || !m_file.document) return false;
  const wxXmlNode* object = NthElement(*m_file.document, index);
  if (!object) return false;
  const wxString text = XrcObjectText(*object, m_encoding);
  if (!SetText(text)) return false;
  // The choice is recorded only after SetText took the text, so a failure keeps the previous one.
  // m_chosenText keeps the text as first shown, for the splice.
  m_chosen = m_file.topLevel[size_t(index)];
  m_hasChosen = true;
  m_chosenText = text;
  SetName(name);
  return true;
}

// ---- The preview ------------------------------------------------------------

namespace {

// The dialog's windows move to a panel of the dialog's client size, laid
// out as the dialog lays them out; the dialog goes.
wxWindow* DialogToPanel(wxDialog* dialog, wxWindow* canvas) {
  wxPanel* panel = new wxPanel(canvas, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
  panel->SetClientSize(dialog->GetClientSize());
  // A copy, because Reparent takes each child out of the dialog's own list during the loop.
  const wxWindowList children = dialog->GetChildren();
  for (wxWindow* child : children)
    if (!child->IsTopLevel()) child->Reparent(panel);
  if (wxSizer* sizer = dialog->GetSizer()) {
    // False keeps the sizer alive while it is detached; the panel then takes it over. Left with
    // the dialog, it would be deleted along with it.
    dialog->SetSizer(nullptr, false);
    sizer->SetContainingWindow(panel);
    panel->SetSizer(sizer);
    panel->Layout();
  }
  if (dialog->UseBgCol()) panel->SetBackgroundColour(dialog->GetBackgroundColour());
  dialog->Destroy();
  return panel;
}

}  // namespace

wxWindow* XrcModel::CreatePreview(wxWindow* canvas) {
  wxLogNull quiet;
  if (!m_document || !m_document->GetRoot()) return nullptr;
  // The steps below rewrite the tree, so they work on a copy and the model's document stays as
  // parsed.
  wxXmlDocument copy(*m_document);
  copy.SetFileEncoding("UTF-8");
  // The preview may open files the resource names only inside its own
  // folder, and never a remote one.
  ConfineXrcFileReferences(copy.GetRoot(),
                           m_fileName.empty() ? wxString() : wxFileName(m_fileName).GetPath());
  DropXrcObjectReferences(copy.GetRoot());
  const wxXmlNode* object = nullptr;
  for (const wxXmlNode* node = copy.GetRoot()->GetChildren(); node && !object;
       node = node->GetNext())
    if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == "object" &&
        IsPreviewableXrcClass(node->GetAttribute("class")))
      object = node;
  if (!object) return nullptr;
  const wxString className = object->GetAttribute("class");
  const wxString name = object->GetAttribute("name");
  MyXmlResource resource;
  // Every failure up to here leaves the canvas's children alone, and XrcCanvas relies on that to
  // keep the old preview. From DestroyChildren on, the old preview is gone even if loading fails.
  if (!resource.LoadFromDocument(copy)) return nullptr;
  canvas->Freeze();
  canvas->DestroyChildren();
  wxWindow* window = nullptr;
  // A dialog is a top-level window and cannot sit inside the canvas, so its contents move to a
  // panel.
  if (className == "wxDialog") {
    if (wxDialog* dialog = resource.LoadDialog(canvas, name))
      window = DialogToPanel(dialog, canvas);
  } else {
    window = resource.LoadPanel(canvas, name);
  }
  if (window) {
    // A colour set by the resource is kept; otherwise the button face colour sets the preview off
    // from the canvas.
    if (!window->UseBgCol())
      window->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    window->Move(0, 0);
    window->Show();
  }
  canvas->Thaw();
  return window;
}

// ---- MyXmlResource ----------------------------------------------------------

namespace {

// Memory files share one name space in the process, so a repeated name would clash. The counter is
// raised before use: the first name is my-1.xrc.
wxString NextMemoryName() {
  // One name a loader: two viewers may preview at once.
  static std::atomic<unsigned> serial{0};
  return wxString::Format("my-%u.xrc", ++serial);
}

}  // namespace

MyXmlResource::MyXmlResource() : wxXmlResource(wxXRC_USE_LOCALE, wxEmptyString) {
  // Without handlers the loader could not create a window from any class in the resource.
  InitAllHandlers();
}

MyXmlResource::~MyXmlResource() {
  if (m_registered) wxMemoryFSHandler::RemoveFile(m_memoryName);
}

bool MyXmlResource::LoadFromDocument(const wxXmlDocument& document) {
  // One object loads one document, since it remembers a single memory file to remove.
  if (m_registered) return false;
  static bool memoryHandler = false;
  // The handler is added on the first call only; wxFileSystem owns it from then on.
  if (!memoryHandler) {
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    memoryHandler = true;
  }
  wxMemoryOutputStream out;
  if (!document.Save(out, 1)) return false;
  m_memoryName = NextMemoryName();
  const size_t length = size_t(out.GetLength());
  std::string bytes(length, '\0');
  out.CopyTo(&bytes[0], length);
  // The memory file system copies the bytes, so the local string may go.
  wxMemoryFSHandler::AddFile(m_memoryName, bytes.data(), bytes.size());
  // Set before Load, so that the destructor removes the file even when loading fails.
  m_registered = true;
  return Load("memory:" + m_memoryName);
}
