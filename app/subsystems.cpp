#include "app/subsystems.h"

#include "app/mainwindow.h"
#include "archive/archive_drivers.h"
#include "editor/register.h"
#include "fileops/register.h"
#include "markup/register.h"
#include "panes/register.h"
#include "settings/register.h"
#include "tables/register.h"
#include "tools/register.h"
#include "viewers/register.h"

namespace {

// Every subsystem library, bottom up. A new library adds its line here: its
// Register… function installs its services (core/services.h) and whatever
// else the library fills at start-up.
struct SubsystemEntry {
  const char* name;
  void (*registerLibrary)();
};

const SubsystemEntry kSubsystems[] = {
    {"archive drivers", &archive_register_drivers},
    {"panes", &RegisterPanes},
    {"file operations", &RegisterFileOps},
    {"settings", &RegisterSettings},
    {"viewers", &RegisterViewers},
    {"tools", &RegisterTools},
    {"editor", &RegisterEditor},
    {"tables", &RegisterTables},
    {"markup", &RegisterMarkup},
    {"main window", &RegisterMainWindow},
};

}  // namespace

void RegisterSubsystems() {
  for (const SubsystemEntry& entry : kSubsystems) entry.registerLibrary();
}
