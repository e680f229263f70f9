// The program's start and end: APPSYS, MAIN, the box-drawing characters and the menu entry of
// the toolkit's system parameters.
#pragma once

#include "documents/program_version.h"
#include "platform/core/value.h"

namespace app {


// The end of the run: MFKONIEC raises it with the exit code (0 for a normal end), so that
// the run unwinds to run_program.
struct ProgramEnd {
    int code;
};

// APPSYS(): the main text window (public WrkEkran) with the program's title.
void appsys();
// MAIN(_pathini): the start-up steps, the main menu and the end. Never returns normally: it
// ends through MFKONIEC (ProgramEnd).
[[noreturn]] void main(const platform::Value& _pathini);
// INI_ZN(): the box-drawing characters of printed tables from p_graf.
void ini_zn();
// S_PAR_SYS(plik): the toolkit's system parameters, then INI_ZN.
void s_par_sys(const platform::Value& plik);
// After a change of enterprise (GO_WYB_ZAKL) the start-up tables are opened again from the new
// enterprise's folder; a failure ends the program. Installed once by MAIN.
void reopen_tables_on_enterprise_change();
// Binds the cash-drawer dialogue to Ctrl+Backspace (127).
void install_drawer_key();

// Runs APPSYS and MAIN with the first command-line argument (nil when there is none) and
// gives the exit code MFKONIEC ended with.
int run_program(const platform::Value& first_arg);

}  // namespace app
