// What the helper library makes known to the toolkit by name before the
// application runs. Each class registers its own run-time class record in
// its own file (the toolkit's static registration), so that XRC resources
// create it through their "subclass" attribute and IsKindOf works; each
// event table looks its XRC-named command ids up when it is set up; the
// idle-once event type lives with wxIdleOnceEvtHandler (tooltips.h).
// The library is a static archive: a class that no code names would be left
// out by the linker together with its record, and XRC could not create it.
// The table below names every record, so calling RegisterHelperClasses once
// at start-up links them all in.
#pragma once

#include <wx/arrstr.h>

class wxClassInfo;

struct HelperClassRecord {
  const char* name;
  const char* base;
  bool createdByName;       // an XRC "subclass" may name it
  const wxClassInfo* info;  // none while the class is not part of the library
};
enum { HELPER_CLASS_RECORD_COUNT = 34 };
extern const HelperClassRecord kHelperClassRecords[HELPER_CLASS_RECORD_COUNT];

enum HelperClassRecordState {
  CLASS_RECORD_OK,
  CLASS_RECORD_MISSING,
  CLASS_RECORD_WRONG_BASE,
  CLASS_RECORD_NOT_CREATABLE,  // registered, but not creatable by name
};
HelperClassRecordState CheckHelperClassRecord(const HelperClassRecord& record);
// "name: problem" for every row of the table that is not in order.
wxArrayString FindHelperClassRecordProblems();
// Links every class of the table in; returns FindHelperClassRecordProblems().
wxArrayString RegisterHelperClasses();
