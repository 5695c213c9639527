/*
 * Turns XRC bytes into a node tree plus the byte ranges of the root's children, then works on one
 * or the other. ParseXrcBytes is the base: the text parse goes through it, and its ranges hold
 * only for the very bytes it was given. One object is written out as text from the tree, while
 * writing back cuts and joins the file's bytes by range, so the file's own tree is never turned
 * back into text. The last two public functions change a tree in place, before a preview is built
 * from it.
 */
#include "formats/xrcresource.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/strconv.h>
#include <wx/xml/xml.h>

#include "formats/markuptext.h"
#include "formats/xmlparse.h"

const char kXrcNamespace[] = "http://www.wxwidgets.org/wxxrc";
const char kXrcVersion[] = "2.3.0.1";

// Defined here because the header only declares wxXmlDocument, and destroying or moving the owning
// pointer needs the complete type.
XrcParse::XrcParse() = default;
XrcParse::~XrcParse() = default;
XrcParse::XrcParse(XrcParse&&) noexcept = default;
XrcParse& XrcParse::operator=(XrcParse&&) noexcept = default;

namespace {

// Works on single bytes, which suits UTF-8: no byte of a multibyte character equals one of these
// four.
bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes decide before the declaration does: first a mark, then a zero byte beside the opening
// '<', and only then the declared name. So 3C 00 at the start gives UTF-16LE without a mark,
// whatever is declared. When nothing matches, the default UTF-8 stays.
XrcByteEncoding DetectByteEncoding(const char* bytes, size_t length, const wxString& declared) {
  XrcByteEncoding e;
  const unsigned char* u = reinterpret_cast<const unsigned char*>(bytes);
  if (length >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
    e.withMark = true;
  } else if (length >= 2 && u[0] == 0xFF && u[1] == 0xFE) {
    e.name = "UTF-16LE";
    e.withMark = true;
  } else if (length >= 2 && u[0] == 0xFE && u[1] == 0xFF) {
    e.name = "UTF-16BE";
    e.withMark = true;
  } else if (length >= 2 && u[0] == '<' && u[1] == 0) {
    e.name = "UTF-16LE";
  } else if (length >= 2 && u[0] == 0 && u[1] == '<') {
    e.name = "UTF-16BE";
  } else if (!declared.empty() && declared.CmpNoCase("UTF-8") != 0) {
    e.name = declared;
  }
  return e;
}

}  // namespace

// *out is reset first, so nothing of an earlier parse survives in it. On failure only the error
// and its line are filled in.
bool ParseXrcBytes(const char* bytes, size_t length, bool forceUtf8, XrcParse* out) {
  *out = XrcParse();
  out->document.reset(new wxXmlDocument);
  XmlParseOptions options;
  options.forceUtf8 = forceUtf8;
  // A resource file has no use for entities: refusing their declarations
  // leaves nothing to expand or to fetch.
  options.refuseEntityDeclarations = true;
  options.maxDepth = kXrcMaxDepth;
  XmlParseResult parsed;
  if (!ParseXmlBytes(bytes, length, *out->document, &parsed, options)) {
    // A null document is the sign of a failed parse that IsXrcResourceParse looks for.
    out->document.reset();
    out->error = parsed.error;
    out->errorLine = int(parsed.line);
    return false;
  }
  // Element 0 of the spans is the root. Its content runs from the end of its start tag to the
  // beginning of its end tag.
  const wxXmlNode* root = out->document->GetRoot();
  const std::vector<XmlElementSpan>& spans = parsed.elements;
  out->rootName = root->GetName();
  out->contentBegin = spans[0].startEnd;
  out->contentEnd = spans[0].endBegin;
  // The root's element children, numbered as the parse numbered them: each
  // one's next sibling comes after its last descendant.
  size_t index = 1;
  for (const wxXmlNode* node = root->GetChildren(); node && index < spans.size();
       node = node->GetNext()) {
    // Text, comments and instructions have no span, so the index must not move for them.
    if (node->GetType() != wxXML_ELEMENT_NODE) continue;
    XrcTopLevelElement element;
    element.element = node->GetName();
    element.className = node->GetAttribute("class");
    element.name = node->GetAttribute("name");
    element.begin = spans[index].begin;
    element.end = spans[index].end;
    out->topLevel.push_back(element);
    // With a first child at 1 and two elements below it at 2 and 3, its last is 3 and the next
    // sibling is at 4. Adding just one would give the sibling a descendant's bytes.
    index = size_t(spans[index].last) + 1;
  }
  out->declaredEncoding = parsed.declaredEncoding;
  out->bytes =
      forceUtf8 ? XrcByteEncoding() : DetectByteEncoding(bytes, length, out->declaredEncoding);
  return true;
}

bool ParseXrcText(const wxString& text, XrcParse* out) {
  // The buffer has to stay alive through the parse, and the offsets in *out count its UTF-8 bytes,
  // not the text's characters.
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return ParseXrcBytes(utf8.data(), utf8.length(), true, out);
}

// A failed parse keeps its own error and line; only a wrong root name sets a new error here.
bool IsXrcResourceParse(XrcParse* parse) {
  if (!parse->document) return false;
  if (parse->rootName != "resource") {
    parse->error = "the root element is not \"resource\"";
    return false;
  }
  return true;
}

// Listing and finding both ask this, so they agree on which objects count.
bool IsPreviewableXrcClass(const wxString& className) {
  return className == "wxDialog" || className == "wxPanel";
}

// An object without a name adds an empty string, so the list has one entry for each previewable
// object.
wxArrayString ListPreviewableXrcNames(const XrcParse& parse) {
  wxArrayString names;
  for (const XrcTopLevelElement& e : parse.topLevel)
    if (e.element == "object" && IsPreviewableXrcClass(e.className)) names.Add(e.name);
  return names;
}

// The first of several equal names wins. The index counts the other top-level elements too, so it
// is no index into the list of names: with a menu at 0 and a dialog at 1, the dialog is 1 here but
// 0 in that list.
int FindXrcResource(const XrcParse& parse, const wxString& name) {
  for (size_t i = 0; i < parse.topLevel.size(); ++i) {
    const XrcTopLevelElement& e = parse.topLevel[i];
    if (e.element == "object" && IsPreviewableXrcClass(e.className) && e.name == name)
      return int(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// The text of one object.

namespace {

// The apostrophe needs no escape, since WriteElement puts attribute values between double quotes.
wxString EscapeXml(const wxString& text, bool attribute) {
  wxString out;
  out.reserve(text.length());
  for (wxUniChar c : text) {
    switch (c.GetValue()) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // A raw CR would be read back as a line end; keep it a character.
      case '\r': out += "&#13;"; break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        out += c;
        break;
      case '\t':
      case '\n':
        // Inside an attribute a parser turns them into blanks.
        if (attribute) {
          // A tab becomes character reference 9 and a line feed 10, which a parser gives back
          // unchanged.
          out += wxString::Format("&#%d;", int(c.GetValue()));
          break;
        }
        out += c;
        break;
      default: out += c;
    }
  }
  return out;
}

// The first section ends after the two brackets and the second begins with the '>', so the joined
// content is unchanged, though a parse sees two sections.
wxString CdataText(const wxString& content) {
  wxString body = content;
  // "]]>" cannot stand inside a section: it is split over two.
  body.Replace("]]>", "]]]]><![CDATA[>");
  return "<![CDATA[" + body + "]]>";
}

// Looks at direct children only. Comments and instructions do not count, but a text node of blanks
// does.
bool HasInlineContent(const wxXmlNode& element) {
  for (const wxXmlNode* c = element.GetChildren(); c; c = c->GetNext())
    if (c->GetType() == wxXML_TEXT_NODE || c->GetType() == wxXML_CDATA_SECTION_NODE) return true;
  return false;
}

// Declared ahead because elements and nodes write each other in turn.
void WriteNode(wxString& out, const wxXmlNode& node, int indent, bool indented);

// The caller has already written the blanks before the start tag. Once an element holds text,
// childIndented is false for everything below it, even for elements that hold only elements.
void WriteElement(wxString& out, const wxXmlNode& node, int indent, bool indented) {
  out += "<" + node.GetName();
  for (const wxXmlAttribute* a = node.GetAttributes(); a; a = a->GetNext())
    out += " " + a->GetName() + "=\"" + EscapeXml(a->GetValue(), true) + "\"";
  if (!node.GetChildren()) {
    out += "/>";
    return;
  }
  out += ">";
  // Text is content: where there is any, nothing is added between children.
  const bool childIndented = indented && !HasInlineContent(node);
  for (const wxXmlNode* c = node.GetChildren(); c; c = c->GetNext()) {
    // An object at indent 2 gets its children at 4, and its end tag goes back to 2.
    if (childIndented) out += "\n" + wxString(' ', size_t(indent + 2));
    WriteNode(out, *c, indent + 2, childIndented);
  }
  if (childIndented) out += "\n" + wxString(' ', size_t(indent));
  out += "</" + node.GetName() + ">";
}

void WriteNode(wxString& out, const wxXmlNode& node, int indent, bool indented) {
  switch (node.GetType()) {
    case wxXML_ELEMENT_NODE: WriteElement(out, node, indent, indented); break;
    case wxXML_TEXT_NODE: out += EscapeXml(node.GetContent(), false); break;
    case wxXML_CDATA_SECTION_NODE: out += CdataText(node.GetContent()); break;
    case wxXML_COMMENT_NODE: {
      // One pass is not enough: "---" becomes "- --" and only the second pass makes it "- - -".
      // The loop stops when a pass replaces nothing.
      wxString body = node.GetContent();
      // "--" ends a comment early; a blank between keeps the words.
      while (body.Replace("--", "- -")) {
      }
      // A last hyphen would run into the comment's closing mark and form a double hyphen there.
      if (body.EndsWith("-")) body += " ";
      out += "<!--" + body + "-->";
      break;
    }
    case wxXML_PI_NODE: out += "<?" + node.GetName() + " " + node.GetContent() + "?>"; break;
    default: break;
  }
}

}  // namespace

// The encoding is only named in the declaration; the result is still characters, and EncodeXrcText
// makes the bytes. The line end and blanks around the object are layout, which SpliceXrcResource
// trims off again.
wxString XrcObjectText(const wxXmlNode& object, const wxString& encoding) {
  wxString out = "<?xml version=\"1.0\"";
  if (!encoding.empty()) out += " encoding=\"" + encoding + "\"";
  out += "?>\n";
  out += wxString("<resource version=\"") + kXrcVersion + "\" xmlns=\"" + kXrcNamespace + "\">\n  ";
  WriteNode(out, object, 2, true);
  out += "\n</resource>\n";
  return out;
}

bool EncodeXrcText(const wxString& text, const XrcByteEncoding& encoding, std::string* out,
                   wxString* error) {
  return EncodeTextStrictly(text, encoding.name, encoding.withMark, out, error);
}

// ---------------------------------------------------------------------------
// Writing an edited resource back into its file.

namespace {

// A run of blanks becomes one, and those at either end vanish, because a blank is written only
// once another character follows it. "  a \n b " gives "a b".
std::string Collapsed(const std::string& s) {
  std::string out;
  bool blank = false;
  for (char c : s) {
    if (IsXmlBlank(c)) {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

// *result and *newEnd are set only after the last check, so a refusal leaves both as they were.
bool SpliceXrcResource(const std::string& original, const XrcTopLevelElement& at,
                       const wxString& generated, const wxString& edited, std::string* result,
                       size_t* newEnd, wxString* error) {
  XrcParse e;
  if (!ParseXrcText(edited, &e)) {
    *error = wxString::Format(
        "The resource does not parse (line %d: %s), so it cannot be written into the file "
        "without losing its other resources. Nothing was written.",
        e.errorLine, e.error);
    return false;
  }
  if (!IsXrcResourceParse(&e)) {
    *error = "The text is no resource file any more (" + e.error + "). Nothing was written.";
    return false;
  }
  XrcParse g;
  // The range must come from a parse of these same bytes. The test on the bounds keeps the cuts
  // below inside the file; it cannot tell whether the file has changed since.
  if (!ParseXrcText(generated, &g) || at.begin > at.end || at.end > original.size()) {
    *error = "The resource's place in the file is not known. Nothing was written.";
    return false;
  }
  // The content offsets count UTF-8 bytes, so the cuts are made in UTF-8 copies, not in the
  // wxString.
  const wxScopedCharBuffer e8 = edited.utf8_str();
  const wxScopedCharBuffer g8 = generated.utf8_str();
  const std::string eText(e8.data(), e8.length()), gText(g8.data(), g8.length());
  // Compares everything before the root's content and everything after it, comments there
  // included. Blanks are collapsed, so a moved line break passes while a changed attribute does
  // not.
  if (Collapsed(eText.substr(0, e.contentBegin)) != Collapsed(gText.substr(0, g.contentBegin)) ||
      Collapsed(eText.substr(e.contentEnd)) != Collapsed(gText.substr(g.contentEnd))) {
    *error =
        "Only what lies inside the \"resource\" element is written back into the file; the XML "
        "declaration and the root's tags are the file's own. Undo the changes to them to save. "
        "Nothing was written.";
    return false;
  }
  // Content that is all blanks ends with from equal to to, and the range is then replaced by
  // nothing. The cuts fall at tags or ASCII blanks, so no multibyte character is split.
  size_t from = e.contentBegin, to = e.contentEnd;
  while (from < to && IsXmlBlank(eText[from])) ++from;
  while (to > from && IsXmlBlank(eText[to - 1])) --to;
  wxString inner = wxString::FromUTF8(eText.data() + from, to - from);

  // Parsed again to learn the encoding from the bytes themselves, and to refuse a file that is
  // already broken before anything is joined to it.
  XrcParse file;
  if (!ParseXrcBytes(original.data(), original.size(), false, &file)) {
    *error = "The file no longer parses (" + file.error + "). Nothing was written.";
    return false;
  }
  XrcByteEncoding bytes = file.bytes;
  // The piece goes into the middle of the file, where a mark would be a stray character. The
  // file's own mark stays in the bytes before the range.
  bytes.withMark = false;
  std::string lineEnd, scratch;
  wxString why;
  // The check over the whole text names the line and column the user sees.
  if (!EncodeXrcText(edited, bytes, &scratch, &why)) {
    *error = why + " Nothing was written.";
    return false;
  }
  // One CR LF pair anywhere makes the whole piece use CR LF. The pair is encoded first because it
  // is two bytes in UTF-8 but four in UTF-16.
  if (EncodeXrcText("\r\n", bytes, &lineEnd, &why) && original.find(lineEnd) != std::string::npos) {
    // Going through plain line feeds first keeps a pair already in the text from becoming CR CR
    // LF.
    inner.Replace("\r\n", "\n");
    inner.Replace("\n", "\r\n");
  }
  std::string innerBytes;
  if (!EncodeXrcText(inner, bytes, &innerBytes, &why)) {
    *error = why + " Nothing was written.";
    return false;
  }
  // With a range of [100, 180) and 95 new bytes, the tail is copied from 180 and *newEnd becomes
  // 195.
  std::string spliced = original.substr(0, at.begin);
  spliced += innerBytes;
  spliced += original.substr(at.end);
  // The joined bytes are parsed as a file would be, by their own mark and declaration, so a result
  // that cannot be read back is not handed out.
  XrcParse check;
  if (!ParseXrcBytes(spliced.data(), spliced.size(), false, &check) ||
      !IsXrcResourceParse(&check)) {
    *error = "The file would no longer parse with the resource written into it (" + check.error +
             "). Nothing was written.";
    return false;
  }
  *newEnd = at.begin + innerBytes.size();
  result->swap(spliced);
  return true;
}

// ---------------------------------------------------------------------------
// A preview's file references.

namespace {

// The first three match anywhere in the name, so "bitmap2" counts too; the listed names must match
// whole. Case matters in both.
bool IsFileProperty(const wxString& name) {
  static const char* const kNamed[] = {"pressed", "focus",     "current", "disabled", "selected",
                                       "hover",   "animation", "url",     "htmlcode"};
  if (name.Contains("bitmap") || name.Contains("icon") || name.Contains("image")) return true;
  for (const char* n : kNamed)
    if (name == n) return true;
  return false;
}

// Resolves links and dot parts. Given a null buffer, realpath allocates the result, which must be
// freed. A path that does not exist gives an empty string.
wxString RealPath(const wxString& path) {
  char* real = realpath(path.fn_str(), nullptr);
  if (!real) return wxString();
  wxString result = wxString(real, *wxConvFileName);
  free(real);
  return result;
}

// Empty when the reference leads outside, else what it should read.
bool ConfinePiece(const wxString& piece, const wxString& realFolder, wxString* replacement) {
  // On a refusal *replacement may still hold the trimmed text, so the caller must go by the return
  // value. A blank piece is accepted even without a folder, as it names nothing.
  wxString p = piece;
  p.Trim(true).Trim(false);
  *replacement = p;
  if (p.empty()) return true;
  if (realFolder.empty()) return false;
  // A protocol, a drive, an anchor into an archive or another protocol, an
  // absolute path or the home folder: all lead elsewhere.
  if (p.Contains(":") || p.Contains("#") || p[0] == '/' || p[0] == '\\' || p[0] == '~')
    return false;
  // Follows the depth below the folder part by part: "a/../b" goes 1, 0, 1 and passes, "a/../../b"
  // goes 1, 0, -1 and is refused. This needs no disk, so it also covers paths that do not exist.
  int depth = 0;
  // The null character turns off wxSplit's escape, which is otherwise the backslash, so that
  // backslashes in a name are left alone.
  for (const wxString& part : wxSplit(p, '/', '\0')) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  const wxString path = realFolder + "/" + p;
  if (!wxFileName::Exists(path)) return true;  // left relative: it names nothing readable
  // The text alone cannot show a link that leaves the folder, so the resolved path is compared.
  // The added slash keeps "/a/bc" from passing as inside "/a/b"; the root folder is tested apart
  // because it already ends in one.
  const wxString real = RealPath(path);
  if (real.empty() || !(real.StartsWith(realFolder + "/") || realFolder == "/")) return false;
  *replacement = wxFileSystem::FileNameToURL(wxFileName(real));
  return true;
}

// Checks the elements below the node, not the node itself, and counts emptied properties rather
// than single paths.
int ConfineNode(wxXmlNode* node, const wxString& realFolder) {
  int emptied = 0;
  for (wxXmlNode* c = node->GetChildren(); c; c = c->GetNext()) {
    if (c->GetType() != wxXML_ELEMENT_NODE) continue;
    bool leaf = true;
    wxString content;
    for (wxXmlNode* t = c->GetChildren(); t; t = t->GetNext()) {
      if (t->GetType() == wxXML_TEXT_NODE || t->GetType() == wxXML_CDATA_SECTION_NODE)
        content += t->GetContent();
      else if (t->GetType() == wxXML_ELEMENT_NODE)
        leaf = false;
    }
    // An element that holds elements is walked into even when its name is a file property's; only
    // a leaf's content is taken as paths.
    if (!leaf || !IsFileProperty(c->GetName())) {
      emptied += ConfineNode(c, realFolder);
      continue;
    }
    if (content.empty()) continue;
    wxString rewritten;
    // This property holds HTML itself, not a path that could be checked, so any content in it is
    // dropped.
    bool inside = c->GetName() != "htmlcode";
    if (inside) {
      // A property can list several files between semicolons. One refused piece empties the whole
      // property, including pieces already accepted.
      for (const wxString& piece : wxSplit(content, ';', '\0')) {
        wxString one;
        if (!ConfinePiece(piece, realFolder, &one)) {
          inside = false;
          break;
        }
        if (!rewritten.empty()) rewritten += ";";
        rewritten += one;
      }
    }
    if (!inside) {
      rewritten.clear();
      ++emptied;
    }
    // RemoveChild only unlinks the node, so it must be deleted here. Text, CDATA and comments all
    // go, and one text node takes their place.
    while (wxXmlNode* t = c->GetChildren()) {
      c->RemoveChild(t);
      delete t;
    }
    // Constructed with a parent, the node attaches itself to it and is owned by the tree.
    if (!rewritten.empty()) new wxXmlNode(c, wxXML_TEXT_NODE, wxString(), rewritten);
  }
  return emptied;
}

}  // namespace

int ConfineXrcFileReferences(wxXmlNode* root, const wxString& folder) {
  if (!root) return 0;
  wxString realFolder = folder.empty() ? wxString() : RealPath(folder);
  // ConfinePiece adds its own slash, so none may be left at the end, except for the root folder. A
  // folder that cannot be resolved stays empty, and then every nonblank reference is refused.
  if (realFolder.EndsWith("/") && realFolder != "/") realFolder.RemoveLast();
  return ConfineNode(root, realFolder);
}

// The root itself is never removed. A removed element counts once, whatever references lie inside
// it.
int DropXrcObjectReferences(wxXmlNode* root) {
  if (!root) return 0;
  int dropped = 0;
  wxXmlNode* child = root->GetChildren();
  while (child) {
    // Read before the child may be deleted, since its link to the next one goes with it.
    wxXmlNode* next = child->GetNext();
    if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "object_ref") {
      root->RemoveChild(child);
      delete child;
      ++dropped;
    } else {
      dropped += DropXrcObjectReferences(child);
    }
    child = next;
  }
  return dropped;
}
