// The editor's documents in the toolkit's document/view framework: once the
// template is registered with a document manager, the shared data of every new
// editor is a wxSourceEditorDoc, a toolkit document that the manager lists
// (so that its window handling and histories know it) with one view. The text
// stays in the editor control; the document follows its name and modified
// state.
#pragma once

#include <wx/docview.h>

#include "srcedit/sourceeditor.h"

class wxSourceEditorDocTemplate : public wxDocTemplate {
 public:
  // "Text" documents of "*.txt;*.text;*.h;*.c;*.cpp", visible; stores itself
  // in g_steDocTemplate and makes every new editor's shared data a
  // wxSourceEditorDoc.
  explicit wxSourceEditorDocTemplate(wxDocManager* manager);
  // Gives the editors back their plain shared data and clears
  // g_steDocTemplate, so that nothing made later reaches a deleted template.
  ~wxSourceEditorDocTemplate() override;

 private:
  wxDECLARE_CLASS(wxSourceEditorDocTemplate);
  wxDECLARE_NO_COPY_CLASS(wxSourceEditorDocTemplate);
};

// The registered template, null while there is none.
extern wxSourceEditorDocTemplate* g_steDocTemplate;

// The shared data of an editor's document, which is also a toolkit document.
// It lives as long as the editors that share it (they count the references);
// the document manager only lists it and never deletes it.
class wxSourceEditorDoc : public wxDocument, public wxSourceEditorRefData {
 public:
  // Registers with the template when there is one: named by the empty path,
  // added to the document manager, given its view.
  wxSourceEditorDoc();
  ~wxSourceEditorDoc() override;

  // The toolkit's modified flag; a change re-titles the view's frame.
  void Modify(bool modified) override;
  // The editor's modified state and file name, followed by the document.
  void SetModifiedHook(bool modified) override;
  void SetFileName(const wxFileName& fileName) override;

  // The editor asks its own questions about unsaved text (its window's close,
  // the program's exit); the toolkit's question would come a second time.
  bool OnSaveModified() override { return true; }
  // The document goes with its editors only: a manager closing "all
  // documents" leaves this one with the editors that still show it.
  bool Close() override { return false; }
  bool DeleteAllViews() override;

  bool IsRegistered() const { return m_registered; }

 private:
  bool m_registered = true;
  bool m_destroying = false;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxSourceEditorDoc);
};

class wxSourceEditorView : public wxView {
 public:
  wxSourceEditorView() = default;

  // The frame's title: the document's printable name, "*" when modified.
  void OnChangeFilename() override;
  // A printout of the view's editor; none while the view knows no editor.
  wxPrintout* OnCreatePrintout() override;
  void OnDraw(wxDC*) override {}
  virtual wxSourceEditor* GetEditor() const { return m_editor; }
  void SetEditor(wxSourceEditor* editor) { m_editor = editor; }

 private:
  wxSourceEditor* m_editor = nullptr;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxSourceEditorView);
};

// The document of an editor (its shared data as a document), null when the
// editor's data is not one.
wxSourceEditorDoc* GetSourceEditorDoc(const wxSourceEditor* editor);
