// The facts the system information shows, read from the system itself:
// /proc/cpuinfo, /sys/class/dmi/id (empty where it cannot be read, as in many
// containers), os-release and the kernel's release, /proc/meminfo, the
// network interfaces, and the user's environment. No windows here.
#pragma once

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

// "vendor ~MHz" from a cpuinfo text: the first processor's vendor_id (its
// model name on machines that give no vendor) and clock ("cpu MHz", 0 when
// not given).
wxString DescribeProcessor(const wxString& cpuinfo);
// The firmware's maker and version from the dmi folder; empty when neither
// can be read.
wxString DescribeFirmware(const wxString& dmiFolder = "/sys/class/dmi/id");
// The memory available for new programs ("MemAvailable", else free memory),
// in bytes; -1 when unknown.
int64_t ReadAvailableMemory(const wxString& meminfo);
// The first IPv4 address of an interface that is up and not the loopback;
// empty when there is none.
wxString FindLocalIPAddress();
// The lines of the system information: label, tab, value; a heading without
// a tab; an empty line between the computer's and the user's groups.
wxArrayString GatherSystemInfoLines();
// The environment as lines, the first "=" of each made a tab.
wxArrayString GatherEnvironmentLines(const wxArrayString& variables);
// The program's own environment, "name=value" in its order.
wxArrayString ReadOwnEnvironment();
