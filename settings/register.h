// The settings' entry in the program's subsystem table (app/subsystems.cpp).
#pragma once

// Installs the settings' services (CSettingsServices of core/services.h):
// the options dialog, the list pages' classes their XRC panels name, and
// the favourites, mount and FTP dialogs.
void RegisterSettings();
