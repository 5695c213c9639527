// Answers the modal dialogs of the code under test (message boxes, the
// progress dialog's final wait) without showing them: every dialog that
// would be shown modally is counted, its message kept, and the chosen
// answer returned from ShowModal.
#pragma once

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

namespace pvx_test {

class ModalAnswer : public wxModalDialogHook {
 public:
  explicit ModalAnswer(int answer = wxID_CANCEL) : answer(answer) { Register(); }
  ~ModalAnswer() override { Unregister(); }

  int answer;
  int count = 0;
  wxString lastMessage;
  wxString lastCaption;

 protected:
  int Enter(wxDialog* dialog) override {
    ++count;
    lastCaption = dialog->GetTitle();
    if (wxMessageDialogBase* box = dynamic_cast<wxMessageDialogBase*>(dialog))
      lastMessage = box->GetMessage();
    else
      lastMessage.clear();
    return answer;
  }
  void Exit(wxDialog*) override {}
};

}  // namespace pvx_test
