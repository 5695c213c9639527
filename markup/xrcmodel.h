// The model of the XRC viewer: an XRC resource file, the dialogs and panels
// it offers, and the one of them the user chose, held as a text of its own
// that the source editor shows. A save writes that resource back into the
// whole file, so that the other resources, the comments and the CDATA keep
// their bytes; a text that cannot go back that way is refused with the
// reason (GetLastSaveError) and nothing is written. The preview is built
// from the text by the toolkit's resource loader, with every file reference
// kept inside the file's own folder.
#pragma once

#include <memory>
#include <string>

#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/xrc/xmlres.h>

#include "formats/xrcresource.h"
#include "markup/mvc.h"
#include "markup/pagedocument.h"

class wxInputStream;
class wxWindow;
class wxXmlDocument;

class XrcModel : public wxObject, public TextModel, public SaveRefusal {
 public:
  XrcModel();
  ~XrcModel() override;

  // Reads the whole stream. False when the file's extension is not "xrc"
  // (when a name is given), it does not parse, its root is not "resource"
  // or it offers no dialog or panel.
  bool Load(const wxString& fileName, wxInputStream& stream) override;
  // The same over bytes already read (the router's probe).
  bool SetFromBytes(const wxString& fileName, std::string bytes);
  // Parses the text; true when it is a resource file. The model keeps its
  // text and tree otherwise.
  bool SetText(const wxString& text) override;
  // The file's declared encoding, "UTF-8" when it declares none.
  wxString GetEncoding() const override;
  // Writes the whole file with the chosen resource replaced by what the
  // text holds inside its root (see SpliceXrcResource). A model that came
  // from a text of its own writes the text. False, nothing written and the
  // reason in GetLastSaveError, when that cannot be done.
  bool SaveText(const wxString& text, wxOutputStream& stream) override;
  const wxString& GetLastSaveError() const override { return m_saveError; }

  // The names of the file's dialogs and panels, in file order.
  const wxArrayString& GetResourceNames() const { return m_names; }
  // With one name, that one; with more, the user picks one ("Select").
  // False when cancelled; the chosen name becomes the model's name.
  bool ChooseResource(wxWindow* parent);
  // The text becomes the resource of that name (the first of the name)
  // written as a file of its own; the model's name becomes the name.
  bool SelectResource(const wxString& name);

  // The preview of the text's first dialog or panel as a child of the
  // canvas (a dialog becomes a borderless panel of its client size); the
  // canvas's previous children go. Null when nothing could be built (the
  // canvas is then left as it was). Nothing the loader logs is shown.
  wxWindow* CreatePreview(wxWindow* canvas);

  // The file the model was read from (empty for a text).
  const wxString& GetFileName() const { return m_fileName; }
  // The tree of the text last accepted, or null.
  const wxXmlDocument* GetDocument() const { return m_document.get(); }

 private:
  wxString m_fileName;
  std::string m_fileBytes;      // the file as read, or as last saved
  XrcParse m_file;              // the file as read: its resources and their tree
  XrcTopLevelElement m_chosen;  // the chosen resource's range in m_fileBytes
  bool m_hasChosen = false;
  wxString m_chosenText;  // the text the resource was opened as
  wxArrayString m_names;
  wxString m_encoding = "UTF-8";
  std::unique_ptr<wxXmlDocument> m_document;
  wxString m_saveError;
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(XrcModel);
};

// The router's model: it also records which entry of the encoding table the
// probe found the file in (-1: none).
class MyXrcModel : public XrcModel {
 public:
  MyXrcModel() = default;
  int GetEncodingIndex() const { return m_encodingIndex; }
  void SetEncodingIndex(int index) { m_encodingIndex = index; }

 private:
  int m_encodingIndex = -1;
  wxDECLARE_DYNAMIC_CLASS_NO_COPY(MyXrcModel);
};

// The toolkit's resource loader for one preview, with every standard handler
// and resource texts translated through the current locale. The document
// is written into the memory file system as "my.xrc" and loaded from there;
// the name is removed again when the loader goes.
class MyXmlResource : public wxXmlResource {
 public:
  MyXmlResource();
  ~MyXmlResource() override;
  bool LoadFromDocument(const wxXmlDocument& document);

 private:
  wxString m_memoryName;
  bool m_registered = false;
};
