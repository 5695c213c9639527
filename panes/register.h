// The panes' entry in the program's subsystem table (app/subsystems.cpp).
#pragma once

// Installs the panes' services (CPaneServices of core/services.h): the pane
// classes their XRC panels name and the pane document template.
void RegisterPanes();
