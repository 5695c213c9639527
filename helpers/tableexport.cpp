/*
 * Turns rows and columns from a wxListProvider into HTML or XML text, line by line. The table
 * writers ask the provider for its counts, fetch each title and cell into a fresh string and print
 * it between tags, while IndentScope objects track the nesting. MakeHtmlTable does this in memory:
 * ArrayStringProvider serves the split lines and StringOutputStream collects the output. Both
 * formats escape through the same function.
 */
#include "helpers/tableexport.h"

#include "helpers/stocktext.h"
#include "helpers/textutil.h"

namespace {

const wxString kIndentStep = "   ";

// Characters that neither XML 1.0 nor HTML can carry as text.
bool IsUnrepresentable(wxUniChar c) {
  const wxUint32 v = c.GetValue();
  if (v < 0x20) return v != '\t' && v != '\n' && v != '\r';
  if (v >= 0xD800 && v <= 0xDFFF) return true;  // lone surrogates (lossless host names)
  return v == 0xFFFE || v == 0xFFFF || v > 0x10FFFF;
}

wxString EscapeMarkup(const wxString& text) {
  wxString out;
  out.reserve(text.length());
  // Each source character is looked at once and the output is not scanned again, so the ampersand
  // of a new reference is not itself escaped.
  for (wxUniChar c : text) {
    switch (c.GetValue()) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += IsUnrepresentable(c) ? wxUniChar(0xFFFD) : c;
    }
  }
  return out;
}

// The gaps between the ranges matter: 0xD7 and 0xF7, the multiplication and division signs, lie
// among letters and are refused. A colon is refused too, so no name gets a namespace prefix.
bool IsNameStart(wxUint32 v) {
  return (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z') || v == '_' || (v >= 0xC0 && v <= 0xD6) ||
         (v >= 0xD8 && v <= 0xF6) || (v >= 0xF8 && v <= 0x2FF) || (v >= 0x370 && v <= 0x37D) ||
         (v >= 0x37F && v <= 0x1FFF) || v == 0x200C || v == 0x200D ||
         (v >= 0x2070 && v <= 0x218F) || (v >= 0x2C00 && v <= 0x2FEF) ||
         (v >= 0x3001 && v <= 0xD7FF) || (v >= 0xF900 && v <= 0xFDCF) ||
         (v >= 0xFDF0 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0xEFFFF);
}

bool IsNameChar(wxUint32 v) {
  return IsNameStart(v) || v == '-' || v == '.' || (v >= '0' && v <= '9') || v == 0xB7 ||
         (v >= 0x300 && v <= 0x36F) || v == 0x203F || v == 0x2040;
}

// Adds one step to the writer's indent for the life of a block. The destructor cuts that many
// characters off the end without looking at them, so any other change to Indent must be undone
// inside the block.
struct IndentScope {
  wxTextOutputStreamEx& writer;
  explicit IndentScope(wxTextOutputStreamEx& w) : writer(w) { writer.Indent += kIndentStep; }
  ~IndentScope() { writer.Indent.RemoveLast(kIndentStep.length()); }
};

}  // namespace

void ArrayStringProvider::GetColumnTitle(unsigned column, wxString& text) {
  if (m_titles && column < m_titles->GetCount()) text = (*m_titles)[column];
}

void ArrayStringProvider::GetValue(wxString& text, unsigned row, unsigned column) {
  if (row >= m_rows.GetCount()) return;
  // The whole line is split again for each cell asked. A row shorter than the column count leaves
  // text as it was: "a\tb" has nothing for column 2.
  const wxArrayString parts = SplitString(m_rows[row], '\t');
  if (column < parts.GetCount()) text = parts[column];
}

size_t StringOutputStream::PutLine(const wxString& line) {
  // PrintLineV has already added the indent and the line end, so the line is appended as it is.
  m_target += line;
  return line.length();
}

wxString& EscapeXmlText(wxString& text, bool doIt) {
  if (doIt) text = EscapeMarkup(text);
  return text;
}

wxString EscapeHtmlText(const wxString& text) { return EscapeMarkup(text); }

wxString MakeXmlName(const wxString& text) {
  wxString name;
  for (wxUniChar c : text) name += IsNameChar(c.GetValue()) ? c : wxUniChar('_');
  // Runs after the replacement, so "2nd col" is first "2nd_col" and then "_2nd_col"; an empty text
  // gives "_".
  if (name.empty() || !IsNameStart(name[0].GetValue())) name.insert(0, "_");
  return name;
}

bool WriteHtmlTable(const wxString& title, wxListProvider& provider, wxTextOutputStreamEx& writer,
                    bool utf8Meta, bool header, int border, bool escape) {
  auto text = [escape](const wxString& s) { return escape ? EscapeMarkup(s) : s; };
  writer.PrintLine("<html>");
  {
    IndentScope head(writer);
    writer.PrintLine("<head>");
    {
      IndentScope inHead(writer);
      writer.PrintLine("<title>%s</title>", text(title));
      if (utf8Meta)
        writer.PrintLine(
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />");
    }
    writer.PrintLine("</head>");
    writer.PrintLine("<body>");
    {
      IndentScope body(writer);
      writer.PrintLine("<table cellpadding=\"1\" cellspacing=\"1\" border=\"%d\">", border);
      {
        IndentScope table(writer);
        writer.PrintLine("<tbody>");
        {
          IndentScope tbody(writer);
          if (header) {
            writer.PrintLine("<tr>");
            {
              IndentScope row(writer);
              for (unsigned c = 0; c < provider.GetColumnCount(); ++c) {
                wxString s;
                provider.GetColumnTitle(c, s);
                writer.PrintLine("<td><strong>%s</strong></td>", text(s));
              }
            }
            writer.PrintLine("</tr>");
          }
          for (unsigned r = 0; r < provider.GetRowCount(); ++r) {
            writer.PrintLine("<tr>");
            {
              IndentScope row(writer);
              for (unsigned c = 0; c < provider.GetColumnCount(); ++c) {
                // A new string for each cell: the provider may leave it unchanged, and a reused
                // one would show the previous cell's value.
                wxString s;
                provider.GetValue(s, r, c);
                writer.PrintLine("<td>%s</td>", s.empty() ? wxString("<br>") : text(s));
              }
            }
            writer.PrintLine("</tr>");
          }
        }
        writer.PrintLine("</tbody>");
      }
      writer.PrintLine("</table>");
    }
    writer.PrintLine("</body>");
  }
  writer.PrintLine("</html>");
  return true;
}

wxString MakeHtmlTable(const wxArrayString& lines, const wxString& title, int border, bool header) {
  wxArrayString rows(lines);
  const wxArrayString titles = lines.empty() ? wxArrayString() : SplitString(lines[0], '\t');
  if (header && !rows.empty()) rows.RemoveAt(0);
  // The provider keeps a reference to rows and a pointer to titles, so both must outlive it.
  ArrayStringProvider provider(rows, header ? &titles : nullptr,
                               static_cast<unsigned>(titles.GetCount()));
  wxString result;
  StringOutputStream writer(result);
  WriteHtmlTable(title, provider, writer, true, header, border, false);
  return result;
}

bool WriteTableXml(const wxString& tableName, wxListProvider& provider,
                   wxTextOutputStreamEx& writer) {
  const wxString root = MakeXmlName(tableName.empty() ? wxString("table") : tableName);
  // Made once, before any output, because each name is needed in the opening and the closing tag
  // of every record.
  wxArrayString names;
  for (unsigned c = 0; c < provider.GetColumnCount(); ++c) {
    wxString title;
    provider.GetColumnTitle(c, title);
    names.Add(MakeXmlName(title));
  }
  writer.PrintLine("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
  writer.PrintLine("<%s>", root);
  {
    IndentScope records(writer);
    for (unsigned r = 0; r < provider.GetRowCount(); ++r) {
      writer.PrintLine("<%s>", "record");
      {
        IndentScope fields(writer);
        for (unsigned c = 0; c < names.GetCount(); ++c) {
          wxString value;
          provider.GetValue(value, r, c);
          writer.PrintLine("<%s>%s</%s>", names[c], EscapeXmlText(value, true), names[c]);
        }
      }
      writer.PrintLine("</%s>", "record");
    }
  }
  writer.PrintLine("</%s>", root);
  return true;
}

wxString WrapHtmlPage(const wxArrayString& lines, const wxString& title) {
  wxString page = "<html>\n  <head>\n     <title>" + title + "</title>\n  </head>\n  <body>\n";
  for (const wxString& line : lines) page += line + "<br>\n";
  page += "  </body>\n</html>\n";
  return page;
}
