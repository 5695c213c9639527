// Validators of text and number fields: character filters over a text or
// combo box control, typing rules for numbers (sign, decimal separator,
// exponent) and a number with an optional inclusive range whose message
// names the range.
#pragma once

#include <wx/valtext.h>

class wxComboBox;
class wxSpinButton;
class wxTextCtrl;

class wxTextValidatorEx : public wxTextValidator {
 public:
  wxTextValidatorEx();
  wxTextValidatorEx(const wxTextValidatorEx& other);

  wxObject* Clone() const override { return new wxTextValidatorEx(*this); }
  bool Validate(wxWindow* parent) override;
  bool TransferToWindow() override;
  bool TransferFromWindow() override;

  // The first filter rule that the text breaks, as a message; empty when
  // the text passes.
  wxString CheckFilters(const wxString& text) const;

 protected:
  void OnChar(wxKeyEvent& event);
  // The text or combo box control the validator reads and writes.
  wxWindow* GetTextControl() const;
  bool IsCharRefused(int key) const;

  wxWindow* m_control = nullptr;
  long m_style = 0;
  wxString* m_value = nullptr;
  wxArrayString m_includeList;
  wxArrayString m_excludeList;

 private:
  wxDECLARE_EVENT_TABLE();
};

class wxNumberValidator : public wxTextValidatorEx {
 public:
  explicit wxNumberValidator(wxTextCtrl* text);
  explicit wxNumberValidator(wxComboBox* combo);
  wxNumberValidator(const wxNumberValidator& other);

  wxObject* Clone() const override { return new wxNumberValidator(*this); }
  virtual int GetBase() const { return 10; }

  // Whether the key may be typed at the position (-1: the insertion point);
  // out receives what to insert (an e typed into an empty text gives "1E").
  bool IsCharOk(wxString& out, int key, long position) const;

  bool m_allowSign = true;
  bool m_allowDecimal = true;
  bool m_allowExponent = false;

 protected:
  void OnChar(wxKeyEvent& event);
  wxString GetControlValue() const;

  wxTextCtrl* m_textCtrl = nullptr;
  wxComboBox* m_comboBox = nullptr;
  wxString m_text;

 private:
  wxDECLARE_EVENT_TABLE();
};

class wxRangeNumberValidator : public wxNumberValidator {
 public:
  wxRangeNumberValidator(wxTextCtrl* text, double value);
  wxRangeNumberValidator(wxComboBox* combo, double value);
  wxRangeNumberValidator(const wxRangeNumberValidator& other) = default;

  wxObject* Clone() const override { return new wxRangeNumberValidator(*this); }
  bool TransferToWindow() override;
  bool TransferFromWindow() override;

  // The message for a text that is no number in the range; empty when the
  // text passes (value then receives the number).
  wxString CheckRange(const wxString& text, double* value) const;

  double m_value;
  double m_minimum;  // NaN: no bound
  double m_maximum;  // NaN: no bound
};

// An integer field from minimum to maximum without sign or decimals. With a
// spin button, the button steps the number within the range and follows
// what is typed (the up-down buddy of the field). The control keeps a copy
// of the validator: read the value back from text->GetValidator().
void AttachRangeValidator(int value, int minimum, int maximum, wxTextCtrl* text,
                          wxSpinButton* spin);
