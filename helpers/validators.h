// Validators that move values between controls and records: the toolkit's
// generic validator extended to combo boxes and list controls, a check that
// a typed file or folder exists, and text fields bound to a float, a double
// or a file name, and radio-button groups bound to one index.
#pragma once

#include <wx/filename.h>
#include <wx/valgen.h>

class MyGenericValidator : public wxGenericValidator {
 public:
  explicit MyGenericValidator(int* index) : wxGenericValidator(index) {}
  explicit MyGenericValidator(wxString* text) : wxGenericValidator(text) {}
  MyGenericValidator(const MyGenericValidator& other) = default;

  wxObject* Clone() const override { return new MyGenericValidator(*this); }
  bool TransferToWindow() override;
  bool TransferFromWindow() override;

 private:
  wxDECLARE_CLASS(MyGenericValidator);
};

class CFileSystemValidator : public MyGenericValidator {
 public:
  enum { MODE_FILE = 0, MODE_FOLDER = 1, MODE_ANY = 2 };

  CFileSystemValidator(wxString* text, int mode) : MyGenericValidator(text), mode(mode) {}
  CFileSystemValidator(const CFileSystemValidator& other) = default;

  wxObject* Clone() const override { return new CFileSystemValidator(*this); }
  bool TransferFromWindow() override;
  // The toolkit's message box with the application's name as caption.
  virtual void ShowMessage(wxWindow* parent, const wxString& text, int flags);

  bool allow_empty = false;
  bool no_check = false;
  int mode;

 private:
  wxDECLARE_CLASS(CFileSystemValidator);
};

// Whether the path names what the mode asks for: 0 an existing file (not a
// folder), 1 an existing folder (trailing separators ignored, "/" kept),
// 2 either.
bool PathExistsForMode(const wxString& path, int mode);

class wxGenericValidatorEx : public wxGenericValidator {
 public:
  // A group of radio buttons named by their XRC names, bound to the index of
  // the checked one. The names are copied.
  wxGenericValidatorEx(int* index, const wxString* names, size_t count);
  explicit wxGenericValidatorEx(float* value);
  explicit wxGenericValidatorEx(double* value);
  explicit wxGenericValidatorEx(wxFileName* fileName);
  wxGenericValidatorEx(const wxGenericValidatorEx& other);
  ~wxGenericValidatorEx() override;

  wxObject* Clone() const override { return new wxGenericValidatorEx(*this); }
  bool Validate(wxWindow* parent) override;
  bool TransferToWindow() override;
  bool TransferFromWindow() override;

  bool m_allowEmpty = false;
  bool m_validate = true;

 private:
  wxGenericValidatorEx& operator=(const wxGenericValidatorEx&) = delete;
  // Applies the text rule of the bound kind; stores the value when asked.
  // *handled is false when no text kind is bound.
  bool CheckText(const wxString& text, bool store, bool* handled);

  wxFileName* m_fileName = nullptr;
  float* m_float = nullptr;
  double* m_double = nullptr;
  size_t m_radioCount = 0;
  wxString* m_radioNames = nullptr;
};

// The float and double text rule: every '.' and ',' counts as the locale's
// decimal separator; a text holding it twice fails; an empty text passes
// only with allowEmpty and gives 0.
bool ParseDecimalText(const wxString& text, bool allowEmpty, double* value);
// The decimal separator of the C library's current numeric locale.
wxChar GetDecimalSeparator();
