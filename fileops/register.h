// Installs the file-operation services (core/services.h).
#pragma once

void RegisterFileOps();
