// The message table: every interface text the program builds in code, by
// number (1 to 350). Texts are translated through the loaded catalogues
// (the "pvx" catalogue), may begin with a context in braces that selects the
// translation and is removed before use, and may hold several alternatives
// separated by "|" (picked with GetStringToken).
#pragma once

#include <wx/string.h>

enum { MESSAGE_COUNT = 351 };

// The English text of the number, context included; empty for a number
// without a text.
const wchar_t* GetMessageSource(unsigned number);
// The translated text without its context; unless keepMnemonics, menu
// mnemonics are removed ("&&" gives "&") and everything from the first tab
// on is cut off.
wxString GetMessageText(unsigned number, bool keepMnemonics = false);
// A text translated the same way (context removed).
wxString TranslateText(const wxString& text);
// The translation of a text, falling back to the text itself when the
// translation's printf placeholders differ from the original's, so that
// formatting a translated text can never go wrong.
wxString TranslateChecked(const wxString& text);
// The printf conversions of a text in order ("%s", "%d", "%c", ...), with
// "%%" left out.
wxString GetPlaceholderSignature(const wxString& text);
