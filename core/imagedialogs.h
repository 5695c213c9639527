// The small questions of the image viewer and editor: the new size of an
// image (width and height, or a percentage of the given size), the slide
// show's speed, how an image is added to the current one, and the colour
// depth to reduce to. The viewer decides what to do with the answers.
#pragma once

#include <vector>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>

class wxImage;
class wxWindow;

// The size at a percentage of the given one, in 64 bits so that no
// percentage overflows; a result below 1 pixel is 1.
wxSize ScaleSizeByPercent(const wxSize& size, long percent);
// On OK the size becomes the typed width and height (each 1 to 100000);
// with okAfterChange, OK stays disabled until a field was edited.
bool ShowSizeDialog(wxWindow* parent, const wxString& title, wxSize& size, bool okAfterChange);
// The slide show's speed in seconds, 1 to 3600, and, when given, the memory
// the undo states of one picture may take, in megabytes (with a line that
// says how the limit works).
const int kLeastUndoMegabytes = 1;
const int kMostUndoMegabytes = 65536;
bool ShowImageSetupDialog(wxWindow* parent, int& seconds, int* undoMegabytes = nullptr);
// How an image joins the current one: mode 0 replaces it, 1 adds it at the
// placement (0 above, 1 below, 2 left, 3 right), 2 adds it as a new frame.
struct AddImageChoice {
  int mode = 0;
  int placement = 0;
};
bool ShowAddImageDialog(wxWindow* parent, AddImageChoice& choice);
// The depths offered (24, 8, 4, 1 bits, without 24 when left out), their
// texts and the one proposed for a palette of that many colours (0: none).
void ColourDepthChoices(int paletteColours, bool leaveOut24, std::vector<int>& depths,
                        wxArrayString& texts, int& proposed);
bool ChooseColourDepth(wxWindow* parent, const wxImage& image, int& depth, bool leaveOut24);
