// The model/view/controller layer of the markup viewers. A viewer shows one
// text document in several panes at once (a canvas and a source editor);
// every pane is a view of one model that holds the source and its parsed
// form, and the controller owns the model, makes the panes and passes each
// change from one pane to the others.
#pragma once

#include <memory>
#include <vector>

#include <wx/buffer.h>
#include <wx/string.h>

class wxAuiManager;
class wxInputStream;
class wxOutputStream;
class wxToolBar;
class wxWindow;
class ControllerBase;
class TextEditor;

// One pane of a controller. A view registers with its controller when it is
// made and leaves the list when it is destroyed; the views belong to their
// windows, not to the controller.
class ViewBase {
 public:
  explicit ViewBase(ControllerBase* controller);
  virtual ~ViewBase();

  virtual wxWindow* GetWindow() = 0;
  virtual bool IsModified() { return false; }
  // The model changed (ok: it parsed), or a model was attached (sender
  // null). `sender` is the view whose change this is.
  virtual void UpdateFromModel(bool /*ok*/, ViewBase* /*sender*/) {}

  ControllerBase* GetController() const { return m_controller; }

 private:
  friend class ControllerBase;
  ControllerBase* m_controller;
};

class ModelBase {
 public:
  virtual bool Load(const wxString& fileName, wxInputStream& stream) = 0;
  virtual bool Save(wxOutputStream& stream) = 0;
  virtual ~ModelBase() = default;

  // The display name the document takes as its title once loaded; empty
  // leaves the file's name.
  const wxString& GetName() const { return m_name; }
  void SetName(const wxString& name) { m_name = name; }

 protected:
  wxString m_name;
};

class ControllerBase {
 public:
  ControllerBase() = default;
  virtual ~ControllerBase();
  ControllerBase(const ControllerBase&) = delete;
  ControllerBase& operator=(const ControllerBase&) = delete;

  virtual bool Create(wxWindow* parent);
  virtual void ActivateView(ViewBase* /*view*/) {}
  virtual void SetEditable(bool /*editable*/) {}
  virtual void UpdateLayout() {}
  virtual void SetStatusText(const wxString& /*text*/) {}
  // UpdateFromModel on every view, in the order they registered.
  virtual void NotifyViews(bool ok, ViewBase* sender);

  void AddView(ViewBase* view);
  void RemoveView(ViewBase* view);
  const std::vector<ViewBase*>& GetViews() const { return m_views; }
  wxWindow* GetParentWindow() const { return m_host; }
  ModelBase* GetModel() const { return m_model.get(); }
  // Deletes the previous model; no view is told.
  void SetModel(std::unique_ptr<ModelBase> model);
  std::unique_ptr<ModelBase> DetachModel() { return std::move(m_model); }

 protected:
  wxWindow* m_host = nullptr;
  std::vector<ViewBase*> m_views;  // not owned
  std::unique_ptr<ModelBase> m_model;
};

// A model whose content is one source text.
class TextModel : public ModelBase {
 public:
  // The name of the encoding the source was read in ("UTF-8", "Unicode" for
  // UTF-16LE, "ISO-8859-1", "OEM", any name iconv knows, or empty for the
  // system's).
  virtual wxString GetEncoding() const = 0;
  // The byte-order mark the file began with (kinds of DetectBOM,
  // helpers/encoding.h: 0 none, 3 UTF-16BE, 4 UTF-16LE, 5 UTF-8, ...); a
  // save writes it again, in the byte order it names.
  virtual int GetBOMKind() const { return 0; }
  // Validates or parses the text; on failure the model keeps what it had.
  virtual bool SetText(const wxString& text);
  // The last text that was accepted.
  const wxString& GetText() const { return m_text; }

  // The model's text in its encoding (with the mark when the file had one).
  bool Save(wxOutputStream& stream) override;
  // Any text in the model's encoding: what the user typed is saved even when
  // it does not parse. False, with nothing written, when the encoding
  // cannot hold a character of the text or the stream takes fewer bytes.
  virtual bool SaveText(const wxString& text, wxOutputStream& stream);

 protected:
  wxString m_text;
};

// The controller of a viewer with a canvas and a source editor, laid out by
// a docking manager: an optional tool bar on top, the canvas ("view") and
// the editor ("editor") side by side in the centre.
class TextController : public ControllerBase {
 public:
  TextController();
  ~TextController() override;

  // Makes the tool bar, the canvas and the editor as panes of the parent.
  bool Create(wxWindow* parent) override;
  // The editor is read-only exactly when `editable` is false.
  void SetEditable(bool editable) override;
  void UpdateLayout() override;

  // The editor's text reached the model: SetText, then every view is told
  // the outcome. The outcome.
  virtual bool UpdateModel(const wxString& text, ViewBase* sender);
  virtual wxWindow* CreateCanvas() = 0;
  virtual wxToolBar* CreateToolBar() { return nullptr; }
  // The kind's editor, created as a child of the parent; null on failure.
  virtual TextEditor* CreateEditor() = 0;

  TextModel* GetTextModel() const;
  // Deletes the old model, keeps the new one and tells every view (ok, no
  // sender).
  void ReplaceModel(std::unique_ptr<TextModel> model);

  // What a save writes: the source as the user typed it, which may be newer
  // than the model's text (the delayed update has not run yet, or the text
  // does not parse). The model's text without an editor.
  wxString GetSourceText() const;
  // Whether the model holds exactly the source as typed.
  bool IsSourceInModel() const;
  // Saves the source as typed in the model's encoding; false (nothing
  // written) without a model or when the encoding cannot hold the text.
  bool SaveSource(wxOutputStream& stream);

  wxAuiManager& GetAuiManager() const { return *m_aui; }
  wxWindow* GetCanvas() const { return m_canvas; }
  TextEditor* GetEditor() const { return m_editor; }

 protected:
  std::unique_ptr<wxAuiManager> m_aui;
  wxWindow* m_canvas = nullptr;    // not owned: a child of the parent
  TextEditor* m_editor = nullptr;  // not owned: a child of the parent
};

// The token of "Reloaded|Syntax error" (translated) a canvas reports after
// a reload: 0 "Reloaded", 1 "Syntax error".
wxString GetReloadStatusText(int token);

// The bytes of the text as TextModel::SaveText writes them. A UTF-16 or
// UTF-32 mark decides the encoding and is written first (a file read by its
// mark goes back in the same byte order); a UTF-8 mark is written before
// UTF-8. Otherwise the name decides: "UTF-8", "Unicode" (UTF-16LE),
// "ISO-8859-1" and "OEM" by the program's table, empty by the system's
// conversion, any other name through iconv. False when the encoding is
// unknown or cannot hold a character of the text.
bool EncodeMarkupText(const wxString& text, const wxString& encoding, int bomKind,
                      wxMemoryBuffer& bytes);
// The reverse: the bytes (after any mark) decoded the same way. False when
// the encoding is unknown or the bytes are not valid in it.
bool DecodeMarkupText(const void* bytes, size_t length, const wxString& encoding, int bomKind,
                      wxString& text);
// Whether the named encoding can be both read and written (the table's
// names, empty, or a name iconv knows).
bool IsKnownEncoding(const wxString& encoding);
