// The XRC and HTML viewers' entries for the viewer router and their
// document templates: F3 on an XRC resource file with a dialog or panel
// offers the XRC viewer (not for editing), on an "htm" or "html" page the
// HTML viewer.
#pragma once

// Adds both kinds to the router's table and installs the templates' hook.
void RegisterMarkupPages();
