// Independent helpers of the frames, dialogs, viewers and tools: opening a
// web address, reading and formatting control texts, docked-pane toggles,
// the file drop target of text fields, filling a tree from an XML document,
// the network state, the command-line usage, the all-files filter entry and
// the zoom question.
#pragma once

#include <wx/string.h>

#include "helpers/drawtext.h"
#include "helpers/filechooser.h"

class wxAuiManager;
class wxAuiPaneInfo;
class wxControl;
class wxTreeCtrl;
class wxTreeItemId;
class wxWindow;
class wxXmlDocument;
class wxXmlNode;

enum { OPEN_WEB_NEW_WINDOW = 1, OPEN_WEB_NO_BUSY_CURSOR = 2 };
bool OpenWebPage(const wxString& address, const wxString& statusFormat, int flags);

// A text or combo control's value; a static box's, radio button's or static
// text's label; empty for other controls.
wxString GetControlText(wxControl* control);
// Formats by printf rules and sets the result with SetControlText; with no
// format the control's current text is the format.
void SetControlTextF(wxControl* control, const wxChar* format, ...);

void ToggleAuiPane(wxAuiManager* manager, wxWindow* window, bool update);
void TogglePaneInfo(wxAuiManager* manager, wxAuiPaneInfo& pane, bool update);

DnDFile_TextEntry* NewTextEntryDropTarget(wxControl* control, int mask);

typedef void (*XmlTreeLabelFunction)(wxTreeCtrl* tree, wxXmlNode* node, const wxTreeItemId& item,
                                     void* userData);
void FillXmlTree(wxTreeCtrl* tree, const wxXmlDocument& document, XmlTreeLabelFunction label,
                 void* userData);
void FormatXmlNodeLabel(wxTreeCtrl* tree, wxXmlNode* node, const wxTreeItemId& item,
                        void* userData);
// The label FormatXmlNodeLabel gives a node.
wxString MakeXmlNodeLabel(const wxXmlNode* node);

// Whether the desktop's network monitor reports a usable network.
bool CheckNetworkAlive();
void ShowCommandLineUsage(wxWindow* parent);
void AppendAllFilesSelectorEntry(wxFileSelectorParmArray& entries);
// Asks for a zoom percentage within the range, offering the usual ones; true
// when the user confirmed another value than the current one, which then
// holds it rounded to a whole number.
bool AskZoomPercent(wxWindow* parent, ZoomRange& zoom);
