// What the packer, lister and content plug-in loaders share: finding the
// libraries of one kind in the plug-in folder, loading one only when the
// folder and the file cannot have been changed by another user, reporting a
// library that is refused, and the text conversions at the interface.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Where the loaders' messages go ("x.wcx: not loaded, ..."); null writes them
// to the standard error. The application points it at its log.
typedef void (*plugin_message_fn)(const wchar_t* text);
void plugin_set_message_hook(plugin_message_fn fn);
void plugin_message(const wchar_t* format, ...);

// The libraries of the folder whose names match `pattern` ("*.wcx", letters
// without regard to case), as host paths sorted by name: the load order.
// Empty when the folder is missing or refused (with a message): it must be
// a folder owned by the user or by root that no one else may write to.
std::vector<std::string> plugin_find(const wchar_t* folder, const wchar_t* pattern);

// Loads the library at `path` (from plugin_find) when it is a regular file
// owned by the user or by root that no one else may write to; the module
// handle, or null with a message.
void* plugin_open(const std::string& path);
void plugin_close(void* module);
// A symbol of the module, or null.
void* plugin_symbol(void* module, const char* name);

// The file name of a host path as wide text.
std::wstring plugin_file_name(const std::string& path);

// Text at the interface. A narrow text is the host's bytes; a wide one is
// UTF-16. The copies into fixed fields refuse (false, out "") what does not
// fit with its terminator: a name is never cut.
bool plugin_to_narrow(const wchar_t* text, char* out, size_t capacity);
bool plugin_to_utf16(const wchar_t* text, char16_t* out, size_t capacity);
std::u16string plugin_to_utf16(const std::wstring& text);
// Reads at most `capacity` units; stops at the first 0. An unpaired
// surrogate becomes U+FFFD.
std::wstring plugin_from_utf16(const char16_t* text, size_t capacity);
std::wstring plugin_from_narrow(const char* text, size_t capacity);
