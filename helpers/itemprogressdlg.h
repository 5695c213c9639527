// The two-level progress dialog of file operations: a path row (a label and
// a path), a caption and gauge for the current item, the message and gauge
// for the whole operation, a transfer-speed row above the time rows and a
// line above the buttons. Both gauges show their percentage.
#pragma once

#include <cstdint>

#include "helpers/progressdlg.h"

class wxFlexGridSizer;

struct ProgressDialogParams {
  wxString title;
  wxString message;
  int maximum = 0;
  int style = 0;
};

// Twice the pixel width of 2 horizontal dialog units of the window.
int GetDialogSpacing(wxWindow* window);
// "-" for 0, else the size text of the speed and "/sec"; nothing without a
// text.
void ShowTransferSpeed(uint64_t bytesPerSecond, wxStaticText* text);
// Asks whether to cancel; true when the user answered No (go on, and call
// Resume).
bool ConfirmCancel(wxWindow* dialog, const wxString& caption);

class wxProgressDialogEx : public pvx::wxGenericProgressDialog {
 public:
  wxProgressDialogEx();
  bool Create(wxWindow* parent, const ProgressDialogParams& params);

 protected:
  void MakeProgressItems() override;

  wxWindow* m_messageWindow = nullptr;  // first item of the message area
  wxWindow* m_gaugeWindow = nullptr;    // its second item
};

class CProgressDialog : public wxProgressDialogEx {
 public:
  CProgressDialog() {}
  bool Create(wxWindow* parent, const ProgressDialogParams& params);

  // Sets the item gauge (at most its range) and runs Update for the total;
  // the path text, when given, goes to the path row.
  bool UpdateItemAndTotal(int itemValue, int totalValue, const wxString& message,
                          const wxString& path);
  // Shows or hides the item and path rows and sets their texts; hiding the
  // path row hides the speed row too. Starts the speed measurement.
  void ShowProgressRows(const wxString& pathLabel, const wxString& caption, bool showItem,
                        bool showPath);

  CPaintedGauge* GetItemGauge() const { return m_itemGauge; }
  wxStaticText* GetPathValue() const { return m_pathValue; }
  wxStaticText* GetPathLabel() const { return m_pathLabel; }
  wxStaticText* GetCaption() const { return m_caption; }
  wxStaticText* GetSpeedValue() const { return m_speedValue; }
  wxStaticText* GetSpeedLabel() const { return m_speedLabel; }

 protected:
  wxSizer* CreateButtonSizer(long flags) override;
  void MakeProgressItems() override;

  CPaintedGauge* m_itemGauge = nullptr;
  wxStaticText* m_pathValue = nullptr;
  wxStaticText* m_caption = nullptr;
  wxStaticText* m_pathLabel = nullptr;
  unsigned long m_speedStart = 0;
  uint64_t m_lastSpeed = 0;
  unsigned long m_speedChanged = 0;
  wxStaticText* m_speedValue = nullptr;
  wxStaticText* m_speedLabel = nullptr;
  wxFlexGridSizer* m_pathGrid = nullptr;

 private:
  void OnCancelButton(wxCommandEvent& event);

  wxDECLARE_EVENT_TABLE();
};
