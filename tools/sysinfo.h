// The system information: the computer's, the system's and the user's facts
// in two columns, the environment in a second list, and the desktop's own
// system information tool when one is installed.
#pragma once

#include "core/infolist.h"

class CSystemInfoDialog : public CInfoDialog {
 public:
  CSystemInfoDialog();
  bool Create(wxWindow* parent);

 private:
  void OnEnvironment(wxCommandEvent& event);
  void OnMore(wxCommandEvent& event);
};

// The environment's own dialog, over the parent.
void ShowEnvironment(wxWindow* parent);
void ShowSystemInfo(wxWindow* parent);
