// Tells when the desktop's clipboard may hold something new, so that what
// was read of it (which formats it offers, a summary of its text) can be
// remembered until then instead of being asked for again at every update of
// the window: each question is a round trip to the owning program. And reads
// what it holds with one question for its formats (and one for its text),
// without waiting for the answers.
#pragma once

#include <string>
#include <vector>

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

// What the clipboard's owner said it holds: the names of the formats it
// offers (none when nobody owns the clipboard or the owner did not answer)
// and, when one of the asked text formats is among them, the text (UTF-8).
struct pvx_clipboard_contents {
  std::vector<std::string> formats;
  bool has_text = false;
  std::string text;
};

// Reads the clipboard without waiting (no event loop of its own runs inside
// the call): done(contents, data) is called later on the main thread from
// the event loop (or at once when the owner is this program). text_formats:
// the format names whose data counts as text, in order of preference (the
// first offered one is read).
// Returns a number for pvx_clipboard_read_cancel, never 0; 0 when no display.
unsigned long pvx_clipboard_read_async(const std::vector<std::string>& text_formats,
                                       void (*done)(const pvx_clipboard_contents&, void*),
                                       void* data);
// done is not called for that read any more (its data may be gone); the
// owner's late answer is dropped. Unknown or finished numbers are ignored.
void pvx_clipboard_read_cancel(unsigned long read);
// Reads started and not yet answered by the owner, cancelled ones included.
size_t pvx_clipboard_reads_pending();
