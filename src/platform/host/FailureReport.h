// Words for the ends nobody can mend from inside: an exception the libraries underneath throw
// (memory or a thread refused by the system, deep inside the graphics driver as well) and a fault.
// Without them the program would end with "terminate called" or nothing at all.
#pragma once

namespace host {

// Installs the reports once: an unhandled exception names its type and, for a refused allocation
// or thread, says that the system ran out; a fault names its signal and any limit on the address
// space that may be why. The program then ends as it would have (abort, or the signal's own
// action, so core dumps stay). A fault handler already in place (a sanitizer's) is left alone.
void InstallFailureReports();

} // namespace host
