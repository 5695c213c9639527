// Drives modal dialogs in GUI tests without real clicks: a modal-dialog hook
// sees each dialog as it is shown and runs the test's action on it from the
// dialog's own event loop. Message dialogs of the toolkit (wxMessageBox) are
// not shown at all: their text is recorded and they answer `messageAnswer`.
#pragma once

#include <functional>
#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

namespace pvx_test {

class DialogDriver : public wxModalDialogHook {
 public:
  using Action = std::function<void(wxDialog*)>;

  DialogDriver() { Register(); }

  // Actions run in order, one per own dialog shown.
  void Then(Action action) { actions_.push_back(std::move(action)); }

  std::vector<wxString> messages;  // texts of the toolkit's message dialogs
  std::vector<wxString> captions;
  std::vector<long> messageStyles;
  int messageAnswer = wxID_OK;
  int shown = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
      messages.push_back(box->GetMessage());
      captions.push_back(box->GetCaption());
      messageStyles.push_back(box->GetMessageDialogStyle());
      return messageAnswer;
    }
    if (next_ < actions_.size()) {
      Action action = actions_[next_++];
      ++shown;
      dialog->CallAfter([dialog, action] { action(dialog); });
    }
    return wxID_NONE;
  }

 private:
  std::vector<Action> actions_;
  size_t next_ = 0;
};

// Presses the button with the id as a click would (its BUTTON event).
inline bool PressButton(wxWindow* dialog, int id) {
  auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
  if (!button) return false;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
  return true;
}

// A key as the dialog's char hook sees it first.
inline void SendCharHook(wxWindow* window, int keyCode) {
  wxKeyEvent event(wxEVT_CHAR_HOOK);
  event.m_keyCode = keyCode;
  event.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(event);
}

}  // namespace pvx_test
