// The source pane of the HTML viewer: the markup source editor with HTML
// colouring and key commands that wrap the selection in a tag or insert
// markup at the caret. Every command key has a modifier or is Shift+Enter,
// so that typing text (a capital H included) inserts that text.
#pragma once

#include "markup/texteditor.h"

class HtmlEditor : public TextEditor {
 public:
  explicit HtmlEditor(ControllerBase* controller) : TextEditor(controller) {}
  bool Create(wxWindow* parent, wxWindowID id) override;

  // With a selection the tags go round it (the closing one first, so that
  // the selected text ends between them); without one both go in at the
  // caret, the caret behind them. Nothing in a read-only editor.
  void WrapWithTag(const wxString& tag);
  // Replaces the selection with the markup, or inserts it at the caret.
  void InsertMarkup(const wxString& markup);

  // The two-by-two table the table command inserts.
  static const char kTableTemplate[];

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnCommand(wxCommandEvent& event);
};
