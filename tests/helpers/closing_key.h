// Keys that end a modal dialog, typed from inside the dialog's own loop in
// GUI tests, with a bounded wait should the key not end it.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace pvx_test {

// The key's work ends the dialog once its loop runs again; should it not,
// the dialog is closed after a while so that the test fails instead of
// waiting for ever.
inline void CloseIfStillOpen(wxDialog* dialog, bool* missed) {
  auto* timer = new wxTimer;
  timer->Bind(wxEVT_TIMER, [dialog, missed](wxTimerEvent&) {
    if (dialog->IsModal()) {
      *missed = true;
      dialog->EndModal(wxID_CANCEL);
    }
  });
  timer->StartOnce(10000);
  // Gone with the dialog, stopped first.
  dialog->Bind(wxEVT_DESTROY, [timer](wxWindowDestroyEvent& event) {
    timer->Stop();
    delete timer;
    event.Skip();
  });
}

// A key that ends the dialog is typed without waiting for it here: ended
// from a loop nested in the dialog's own, the dialog would never return.
// Its loop takes the key once the action is over.
inline void TypeClosingKey(wxDialog* dialog, int key, int modifiers, bool* missed) {
  wxUIActionSimulator().Char(key, modifiers);
  CloseIfStillOpen(dialog, missed);
}

}  // namespace pvx_test
