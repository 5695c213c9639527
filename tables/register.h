// The table viewers' library: its document templates and the viewer kinds
// (tables and archive listings) it adds to the viewer router's table.
#pragma once

void RegisterTables();
