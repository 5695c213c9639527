#include "support/keyboard_walk.h"

#include <set>

#include <gtk/gtk.h>

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "helpers/event_pump.h"
#include "support/window_picture.h"

namespace pvx_test {

namespace {

// Windows the keyboard can stop at, outermost first: a panel that hands the
// focus on is looked into, a control is one stop however many windows it is
// made of.
void CollectStops(wxWindow* window, std::vector<wxWindow*>& stops) {
  for (wxWindow* child : window->GetChildren()) {
    if (child->IsTopLevel() || !child->IsShownOnScreen() || !child->IsEnabled()) continue;
    // A panel, a static box with controls inside and a book of pages hand the focus on to
    // what they hold.
    if (child->AcceptsFocusFromKeyboard() && !child->IsKindOf(wxCLASSINFO(wxPanel)) &&
        !child->IsKindOf(wxCLASSINFO(wxStaticBox)) &&
        !child->IsKindOf(wxCLASSINFO(wxBookCtrlBase))) {
      stops.push_back(child);
      continue;
    }
    CollectStops(child, stops);
  }
}

// The window that has the keyboard: the toolkit's answer, or, where it has none (a choice
// whose inner button holds the focus), the control whose native widget holds it.
wxWindow* FocusedControl(wxDialog* dialog, const std::vector<wxWindow*>& stops) {
  if (wxWindow* focus = wxWindow::FindFocus()) return focus;
  GtkWidget* native = gtk_window_get_focus(GTK_WINDOW(dialog->GetHandle()));
  if (!native) return nullptr;
  for (wxWindow* stop : stops) {
    GtkWidget* widget = stop->GetHandle();
    if (widget && (widget == native || gtk_widget_is_ancestor(native, widget))) return stop;
  }
  return nullptr;
}

wxString Describe(wxWindow* window) {
  wxString text = window->GetClassInfo()->GetClassName();
  text << " \"" << window->GetName() << "\"";
  if (!window->GetLabel().empty()) text << " '" << window->GetLabel() << "'";
  return text;
}

// Labels and buttons given less room than they ask for, or reaching out of
// the dialog's client area.
void CollectCut(wxDialog* dialog, wxWindow* window, std::vector<wxString>& cut) {
  const wxRect client(dialog->GetClientAreaOrigin() + dialog->GetScreenPosition(),
                      dialog->GetClientSize());
  for (wxWindow* child : window->GetChildren()) {
    if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
    const bool labelled =
        child->IsKindOf(wxCLASSINFO(wxStaticText)) || child->IsKindOf(wxCLASSINFO(wxButton)) ||
        child->IsKindOf(wxCLASSINFO(wxCheckBox)) || child->IsKindOf(wxCLASSINFO(wxRadioButton)) ||
        child->IsKindOf(wxCLASSINFO(wxRadioBox));
    const wxSize size = child->GetSize(), best = child->GetBestSize();
    if (labelled && !child->GetLabel().empty() && (size.x < best.x || size.y < best.y))
      cut.push_back(Describe(child) +
                    wxString::Format(" %dx%d < %dx%d", size.x, size.y, best.x, best.y));
    // A static box that holds controls reports its screen place below where it stands, by
    // the height of its label (GTK's frame); the controls in it are measured themselves.
    const wxRect rect = child->GetScreenRect();
    const bool box = child->IsKindOf(wxCLASSINFO(wxStaticBox)) && !child->GetChildren().empty();
    if (!box && rect.width > 0 && rect.height > 0 && !client.Contains(rect))
      cut.push_back(Describe(child) + " outside the dialog");
    CollectCut(dialog, child, cut);
  }
}

}  // namespace

KeyboardWalk WalkWithTab(wxDialog* dialog, const std::string& picture) {
  KeyboardWalk walk;
  walk.title = dialog->GetTitle();
  if (!picture.empty()) SaveWindowPicture(dialog, picture);
  CollectCut(dialog, dialog, walk.cut);
  std::vector<wxWindow*> stops;
  CollectStops(dialog, stops);
  walk.stops = stops.size();
  std::set<wxWindow*> reached;
  // Every window the focus comes to is noted as it comes, besides where it stands after each
  // key: on a loaded display the focus can reach a window only after the key's release.
  struct FocusRecorder : wxEventFilter {
    std::set<wxWindow*>* reached = nullptr;
    int FilterEvent(wxEvent& event) override {
      if (event.GetEventType() == wxEVT_SET_FOCUS)
        if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject())) reached->insert(window);
      return Event_Skip;
    }
  } recorder;
  recorder.reached = &reached;
  wxEvtHandler::AddFilter(&recorder);
  if (wxWindow* focus = FocusedControl(dialog, stops)) reached.insert(focus);
  for (size_t i = 0; i < 2 * stops.size() + 2; ++i) {
    PressKey(WXK_TAB);
    if (wxWindow* focus = FocusedControl(dialog, stops)) reached.insert(focus);
  }
  wxEvtHandler::RemoveFilter(&recorder);
  // A group of radio buttons is one stop: the arrow keys and the mnemonics
  // choose within it.
  auto sameGroup = [](wxWindow* a, wxWindow* b) {
    return a->IsKindOf(wxCLASSINFO(wxRadioButton)) && b->IsKindOf(wxCLASSINFO(wxRadioButton)) &&
           a->GetParent() == b->GetParent();
  };
  for (wxWindow* stop : stops) {
    bool found = false;
    for (wxWindow* focus : reached)
      found = found || focus == stop || stop->IsDescendant(focus) || sameGroup(focus, stop);
    if (!found) walk.unreached.push_back(Describe(stop));
  }
  return walk;
}

void ExpectWalkedWhole(const KeyboardWalk& walk) {
  EXPECT_GT(walk.stops, 1u) << walk.title;
  for (const wxString& control : walk.unreached)
    ADD_FAILURE() << walk.title << ": Tab never reaches " << control;
  for (const wxString& control : walk.cut) ADD_FAILURE() << walk.title << ": " << control;
}

}  // namespace pvx_test
