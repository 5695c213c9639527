// The brightness and contrast tool of the image viewer: a modeless window
// beside the viewer with a slider and a number for each value. Moving
// either shows the picture adjusted at once (nothing is kept yet); Apply
// makes it an edit of the picture, and further Applies while the window
// stays open adjust the same picture again from where the series started,
// so that the history holds one state for the whole series. Closing the
// window (Close, Escape, the command again) shows the picture as it was
// before anything not applied, exactly.
#pragma once

#include <wx/image.h>
#include <wx/panel.h>

#include "helpers/dialogbase.h"

class ImageViewer;
class wxSlider;
class wxSpinCtrl;

// One value the tool edits: its label (a message number) and the value
// last applied (-100 to 100).
struct CLightValue {
  unsigned label;
  int value;
};

// A row of the window (XRC "panel_light"): a box labelled with the value's
// name around a slider and a number that follow each other.
class CLightPanel : public wxPanel {
 public:
  // Finds the controls and labels the box; false when the layout lacks
  // them.
  bool Attach(CLightValue* value);
  int GetSliderValue() const;
  // Both controls show the value.
  void ShowValue(int value);
  CLightValue* GetLightValue() const { return m_value; }

 private:
  void OnSlider(wxCommandEvent& event);
  void OnNumber(wxCommandEvent& event);

  CLightValue* m_value = nullptr;
  wxSlider* m_slider = nullptr;
  wxSpinCtrl* m_number = nullptr;
};

class CLightDialog : public CDialog {
 public:
  CLightDialog();
  ~CLightDialog() override;
  // The window for the viewer, made hidden; false when its layout cannot
  // be loaded.
  bool Create(wxWindow* parent, const wxString& title, ImageViewer* viewer);
  // Showing sets both rows to the values last applied; hiding ends the
  // series and puts back the picture shown before a preview not applied.
  bool Show(bool show = true) override;
  // The rows' values become the applied ones and the picture is adjusted
  // by them, as the first edit of a series or in place of the series' last.
  bool Apply();
  // The picture adjusted by the rows' current values, shown and not kept.
  void Preview();
  // The picture shown before the preview comes back (nothing applied).
  void CancelPreview();

  // The viewer's commands: "filter_light" shows and hides the window (made
  // at its first use, into `dialog`); any other command first takes back a
  // preview, so that it works on the picture as it is. True when handled.
  static bool ProcessViewerCommand(ImageViewer* viewer, CLightDialog*& dialog,
                                   wxCommandEvent& event);
  static bool ProcessViewerUpdate(ImageViewer* viewer, CLightDialog* dialog,
                                  wxUpdateUIEvent& event);
  CLightPanel* GetRow(int index) const { return m_rows[index]; }
  int GetAppliedValue(int index) const { return m_values[index].value; }
  bool IsPreviewing() const { return m_previewing; }
  bool IsInSeries() const { return m_series; }

 private:
  // The picture a new adjustment starts from: the series' start while the
  // series' result is still the picture of its entry, else the current one.
  bool GetBase(wxImage* image);
  void EndSeries();
  void OnInit(wxInitDialogEvent& event);
  void OnApply(wxCommandEvent& event);
  void OnApplyUpdate(wxUpdateUIEvent& event);
  void OnValueChanged(wxCommandEvent& event);
  // The viewer goes: so does its window.
  void OnViewerDestroyed(wxWindowDestroyEvent& event);

  ImageViewer* m_viewer = nullptr;
  CLightPanel* m_rows[2] = {nullptr, nullptr};
  CLightValue m_values[2] = {{40, 0}, {41, 0}};  // "Brightness", "Contrast"
  bool m_placed = false;
  bool m_series = false;
  size_t m_seriesEntry = 0;
  wxImage m_seriesBase;     // the picture before the series' first Apply
  wxImage m_seriesResult;   // the state the series keeps in the history
  wxImage m_beforePreview;  // what the canvas showed when the preview began
  bool m_previewing = false;
  bool m_previewQueued = false;
};
