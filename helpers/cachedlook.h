// A window whose default look (the font and colours of its widget's style)
// is asked of the toolkit once. Every drawing context made on a window asks
// for its font, text colour and background colour, and on GTK each asking
// resolves the widget's whole style anew; windows that measure text often
// (tool bars, lists measuring their rows, captions sizing themselves) paid
// that again and again at each start. The look is asked again after the
// theme changes, the window moves to another parent, or its own font or
// colours are set.
#pragma once

#include <utility>

#include <wx/event.h>
#include <wx/window.h>

template <class Base>
class CCachedLook : public Base {
 public:
  template <class... Args>
  explicit CCachedLook(Args&&... args) : Base(std::forward<Args>(args)...) {
    this->Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
      m_lookKnown = false;
      event.Skip();
    });
    this->Bind(wxEVT_DPI_CHANGED, [this](wxDPIChangedEvent& event) {
      m_lookKnown = false;
      event.Skip();
    });
  }
  wxVisualAttributes GetDefaultAttributes() const override {
    if (!m_lookKnown) {
      m_look = Base::GetDefaultAttributes();
      m_lookKnown = true;
    }
    return m_look;
  }
  bool SetFont(const wxFont& font) override {
    m_lookKnown = false;
    return Base::SetFont(font);
  }
  bool SetForegroundColour(const wxColour& colour) override {
    m_lookKnown = false;
    return Base::SetForegroundColour(colour);
  }
  bool SetBackgroundColour(const wxColour& colour) override {
    m_lookKnown = false;
    return Base::SetBackgroundColour(colour);
  }
  bool Reparent(wxWindowBase* parent) override {
    m_lookKnown = false;
    return Base::Reparent(parent);
  }

 private:
  mutable wxVisualAttributes m_look;
  mutable bool m_lookKnown = false;
};
