// Small program-wide helpers of the panes, settings pages and viewers:
// text splitting, a change fingerprint for string lists,
// selected names joined into one line, dropped files turned into node
// chains, and hex dumps and base64 written into toolkit streams.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "filesystem/vfs_types.h"

class wxInputStream;
class wxOutputStream;
class wxTextCtrl;

// The sum of the name hashes of all strings (case-folded unless
// caseSensitive); it changes when the list changes.
int HashStrings(const wxArrayString& strings, bool caseSensitive);
// Cuts the text at the first occurrence of the separator: the part before
// stays in text, the part after the separator goes to rest. False, and
// nothing changed, when the separator does not occur.
bool SplitAtSubstring(wxString& text, wxString& rest, const wxString& separator);
// Selects the base name of the control's text (after the last "/", before
// the last "."), where renaming starts.
bool SelectBaseName(wxTextCtrl* text);
// Tokens 0-3 of the text split at "|"; missing tokens are empty.
void SplitFourTokens(const wxString& text, wxString tokens[4]);

// The first entry whose id equals the id, or null.
template <class T>
T* FindEntryById(const std::vector<T*>& list, int id) {
  for (T* entry : list)
    if (entry && entry->id == id) return entry;
  return nullptr;
}
// Deletes every object of the list; the list keeps its size (with nulls).
template <class T>
void DeleteArrayObjects(std::vector<T*>& list) {
  for (T*& entry : list) {
    delete entry;
    entry = nullptr;
  }
}

// Appends "name=value" for every variable of the process environment, in
// order; returns how many were appended.
size_t GetEnvironmentStrings(wxArrayString& strings);
// Kind 1 Ctrl, 2 Alt, 3 Shift; false for any other kind.
bool IsModifierKeyDown(int kind);
// This computer's IPv4 address as dotted text: the host name's address, or,
// when that is a loopback address, the first non-loopback address of an
// interface that is up.
bool GetLocalIpAddress(wxString* address);
// Whether the desktop's MIME database knows a type for the path's extension.
bool HasRegisteredFileType(const wxString& path);

// The names of the chain starting at node 0 (following next_sibling),
// separated by one blank, until the running length reaches maximum (tested
// before each name). With more than one node a name holding a blank is
// written in double quotes; a single name never is. Returns the number of
// names written.
size_t JoinFileNames(uint32_t layout, const vfs_tree* chain, wxString* text, size_t maximum);
// One top-level node per file name that exists (stat), in order: the status
// in the given layout, the full path (no trailing separators, except a root)
// as the name, no children. Paths that do not fit the name field are
// skipped. Null when no name qualifies; otherwise the tree is the caller's
// (vfs_tree_free).
vfs_tree* MakeNodeChain(uint32_t layout, const wxArrayString& fileNames, wxPathFormat format);

// Byte-I/O tables whose stream argument is a toolkit stream.
void MakeInputStreamCallbacks(vfs_io_callbacks* table);
void MakeOutputStreamCallbacks(vfs_io_callbacks* table);
// A hex dump of the whole input, 16 bytes a line, each ended by CR LF;
// false when reading or writing failed.
bool WriteHexDump(wxInputStream& input, wxOutputStream& output);
// The bytes as base64 text; the count of characters written (0 when the
// encoding failed or there was nothing to encode).
size_t WriteBase64(const void* data, size_t length, wxOutputStream& output);
// The text decoded from base64; the count of bytes written (0 when the text
// is not base64).
size_t WriteBase64Decoded(const wxString& text, wxOutputStream& output);
