// XRC resource files (the toolkit's XML dialog resources) without windows:
// reading a file into a document tree while noting where each top-level
// resource lies in the file's bytes, the text of one resource as a file of
// its own (what the XRC viewer lets the user edit), writing an edited
// resource back into the whole file so that the other resources, comments
// and CDATA stay as they were, and keeping a preview's file references
// inside the file's own folder.
//
// Every parse goes through expat with entity declarations refused (no
// entity can be expanded, none is fetched), a nesting limit, and encodings
// beyond expat's own four read through the toolkit's converters when they
// are single-byte.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxXmlDocument;
class wxXmlNode;

// One element child of the root: its element name, its "class" and "name"
// attributes (empty when missing) and its bytes [begin, end) in the input.
struct XrcTopLevelElement {
  wxString element;
  wxString className;
  wxString name;
  size_t begin = 0;
  size_t end = 0;
};

// The byte encoding of a file: a name the converters know ("UTF-8",
// "UTF-16LE", "UTF-16BE", "ISO-8859-1", "windows-1252", ...) and whether
// the bytes start with a byte-order mark.
struct XrcByteEncoding {
  wxString name = "UTF-8";
  bool withMark = false;
};

struct XrcParse {
  std::unique_ptr<wxXmlDocument> document;  // whole tree, comments and CDATA kept
  wxString rootName;
  std::vector<XrcTopLevelElement> topLevel;  // in file order
  size_t contentBegin = 0;                   // the root's content bytes [contentBegin, contentEnd)
  size_t contentEnd = 0;
  wxString declaredEncoding;  // the XML declaration's, empty when none
  XrcByteEncoding bytes;      // how the input's bytes are encoded
  wxString error;             // why the parse failed
  int errorLine = 0;

  XrcParse();
  ~XrcParse();
  XrcParse(XrcParse&&) noexcept;
  XrcParse& operator=(XrcParse&&) noexcept;
};

// Elements nested deeper than this are refused (the tree is freed
// recursively, and so is everything that walks it).
constexpr int kXrcMaxDepth = 256;

// Parses bytes[0..length). With forceUtf8 the bytes are UTF-8 whatever the
// declaration says (the editor's text). False with out->error set when the
// bytes are not well-formed XML, declare an entity, nest too deeply or use
// an encoding that cannot be read.
bool ParseXrcBytes(const char* bytes, size_t length, bool forceUtf8, XrcParse* out);
// The same over a text, as UTF-8.
bool ParseXrcText(const wxString& text, XrcParse* out);

// An XRC document: the root is "resource". On failure out->error says so.
bool IsXrcResourceParse(XrcParse* parse);
// Whether the class is one the preview shows ("wxDialog", "wxPanel", with
// regard to case).
bool IsPreviewableXrcClass(const wxString& className);
// The names of the top-level "object" elements of a previewable class, in
// file order (duplicates kept).
wxArrayString ListPreviewableXrcNames(const XrcParse& parse);
// The index in parse.topLevel of the first previewable object of that name
// (with regard to case), or -1.
int FindXrcResource(const XrcParse& parse, const wxString& name);

// The namespace and version the XRC text of one object declares.
extern const char kXrcNamespace[];
extern const char kXrcVersion[];

// The text of one object as an XRC file of its own: the XML declaration
// (naming `encoding` when it is not empty), the root "resource" with the
// version and the namespace, the object with everything below it
// (attributes in order, text, comments and CDATA), elements whose content
// is elements alone indented by two blanks a level.
wxString XrcObjectText(const wxXmlNode& object, const wxString& encoding);

// The bytes of the text in the encoding; empty with *error (naming the line
// and column of the first character it cannot hold) on failure.
bool EncodeXrcText(const wxString& text, const XrcByteEncoding& encoding, std::string* out,
                   wxString* error);

// Writing an edited resource back: `original` is the file's bytes, `at` the
// range of the resource that was opened, `generated` the text it was
// opened as (XrcObjectText) and `edited` what the user made of that. The
// root's content of the edited text (what lies between the root's tags,
// without the blanks around it) takes the range's place, in the file's
// encoding and line ends; everything else keeps its bytes. Refused, with
// *error saying why, when the edited text does not parse, its root is not
// "resource", its declaration or root tags differ from the generated
// ones, a character cannot be written in the file's encoding or the result
// does not parse. *newEnd is the end of the written range in *result.
bool SpliceXrcResource(const std::string& original, const XrcTopLevelElement& at,
                       const wxString& generated, const wxString& edited, std::string* result,
                       size_t* newEnd, wxString* error);

// Before a preview is built from the tree: every file reference (the
// bitmap and icon properties, an HTML window's page and code) that leads
// outside `folder` (absolute, with a protocol or an anchor, climbing out,
// or through a link that leaves it) is emptied; one that names an existing
// file inside becomes that file's "file:" address, so that it resolves
// wherever the preview is loaded from. `folder` empty: every reference is
// emptied. The number emptied.
int ConfineXrcFileReferences(wxXmlNode* root, const wxString& folder);

// Before a preview of one resource is built: every "object_ref" goes. The
// preview's tree holds that resource alone, so a reference can only name
// the resource itself, which the loader would then nest inside itself
// without end. The number removed.
int DropXrcObjectReferences(wxXmlNode* root);
