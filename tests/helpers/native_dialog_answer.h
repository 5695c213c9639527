// Answers the toolkit's native dialogs (colour, font, file, folder) without
// showing them; the action may change the dialog's data as a user would.
#pragma once

#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

#include <functional>

#include <gtest/gtest.h>

namespace pvx_test {

class DialogAnswer : public wxModalDialogHook {
 public:
  explicit DialogAnswer(int answer, std::function<void(wxDialog*)> action = nullptr)
      : answer_(answer), action_(std::move(action)) {
    Register();
  }
  ~DialogAnswer() override { Unregister(); }
  int count = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    ++count;
    if (action_) action_(dialog);
    return answer_;
  }
  void Exit(wxDialog*) override {}

 private:
  int answer_;
  std::function<void(wxDialog*)> action_;
};

// The native colour dialog reads the colour back from its widget after OK;
// a chosen colour is put there as the user would leave it.
struct ColourDialogAccess : wxColourDialog {
  static void Choose(wxDialog* dialog, const wxColour& colour) {
    auto* colours = dynamic_cast<wxColourDialog*>(dialog);
    ASSERT_NE(colours, nullptr);
    colours->GetColourData().SetColour(colour);
    void (wxColourDialog::*toDialog)() = &ColourDialogAccess::ColourDataToDialog;
    (colours->*toDialog)();
  }
};

}  // namespace pvx_test
