// What the clipboard offers now, one view shared by everything that shows it
// or decides from it at idle moments (the status bar's clipboard field, the
// paste commands' states): the names of the formats its owner offers and,
// when one of them is text, the text. The owner is asked once for each change
// of the clipboard, without waiting, and its answer comes from the event
// loop; until then the last answer stands. An update of the window's menus
// and bars therefore never waits on another program, nor runs an event loop
// of its own inside the update (other event sources would then run inside
// it). Commands the user runs read the clipboard itself (helpers/clipboard.h).
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/clipwatch.h"

// The last answer (nothing offered before the first one). Asks the owner
// again, without waiting, when the clipboard has changed since the question
// that answer came from, or, where the desktop cannot tell of changes, when
// it is half a second old; never while a question is out. When this program
// owns the clipboard the answer comes within the call.
const pvx_clipboard_contents& ClipboardOffer();
// Answers taken so far: moves with each one (0 before the first), so that
// whatever shows the offer can tell whether what it shows is old.
unsigned long ClipboardOfferAnswers();
// Whether a question is out and its answer has not come yet.
bool IsClipboardOfferAsked();

// Whether the offer (ClipboardOffer) holds one of the formats, given by the
// toolkit's ids as in ClipboardHasFormat (Unicode text is also found as
// plain text, as the toolkit's own question finds it), or by its name.
bool ClipboardOffers(const int* formats, size_t count);
bool ClipboardOffersNamed(const std::string& name);
// Whether an answer of the owner names the format.
bool ContentsOffer(const pvx_clipboard_contents& contents, const std::string& name);

// The names of the formats whose data is text, Unicode first: the offer's
// text is read from the first one offered.
const std::vector<std::string>& ClipboardTextFormats();

// Called after each answer has been taken, on the main thread (within
// ClipboardOffer when this program owns the clipboard). A number for
// RemoveClipboardOfferListener, never 0; a removed listener is not called
// again, even by an answer being told about.
unsigned long AddClipboardOfferListener(std::function<void()> listener);
void RemoveClipboardOfferListener(unsigned long number);
