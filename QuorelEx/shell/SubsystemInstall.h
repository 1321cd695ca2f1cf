// The program's parts that the shell calls without depending on them are handed to the
// application object here, before it starts. Defined by the program, not by the shell.
#pragma once

namespace qrex {

class CQuorelExApp;

void InstallSubsystems(CQuorelExApp& app);

}  // namespace qrex
