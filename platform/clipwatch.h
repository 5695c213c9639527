// Tells when the desktop's clipboard may hold something new, so that what
// was read of it (which formats it offers, a summary of its text) can be
// remembered until then instead of being asked for again at every update of
// the window: each question is a round trip to the owning program.
#pragma once

// A number that moves whenever the clipboard changes owner (another program
// or this one takes it over, or its owner goes away) and whenever this
// program notes a change of its own. 0 when the desktop cannot tell: nothing
// read of the clipboard may then be remembered. Main thread only.
unsigned long pvx_clipboard_generation();
// This program has just written or cleared the clipboard: what was read of
// it is old at once, before the desktop's notice arrives.
void pvx_clipboard_note_change();
// Called (on the main thread) after each change the desktop tells of, so that
// whatever shows the clipboard can look again; null for none.
void pvx_clipboard_on_change(void (*callback)());
// Whether a window of this program owns the clipboard now (what it holds
// was written here); false when another program owns it or nobody does.
bool pvx_clipboard_owned_here();
