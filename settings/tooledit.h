// One external tool on the external tools page: its switch, its program
// (typed or browsed for), its parameter template with a "Default" button,
// and a link to a web page about such a tool.
#pragma once

#include "core/options.h"
#include "helpers/dialogbase.h"

class CPathField;

class CToolEditPanel : public wxTransferPanel {
 public:
  CToolEditPanel();
  ~CToolEditPanel() override;

  // Binds the controls; the title is the box label.
  void Init(const wxString& title);
  // The tool's index (its default program kind) and a copy of its entry.
  void SetTool(int index, const ToolEntry& entry);
  const ToolEntry& GetTool() const { return m_entry; }

  bool TransferDataFromWindow() override;

 protected:
  void OnDefault(wxCommandEvent& event);

 private:
  int m_index = 0;
  ToolEntry m_entry;
  bool m_enabled = false;
  wxString m_path;
  wxString m_parameters;
  CPathField* m_picker;

  wxDECLARE_DYNAMIC_CLASS(CToolEditPanel);
};

// The first line of a tool's default parameter text.
wxString FirstParameterLine(const ToolEntry& entry);
