// The output files of the Pepsi runs: the daily sales report (kind "s") and the daily
// stocktaking (kind "i", and any other kind), written into a temporary file of this process in
// the kind's folder and given their final name only when whole.
#pragma once

#include <string>
#include <string_view>

namespace exchange::pepsi {

// The kind's output folder (sp_psi_ka2 for "s", sp_psi_ka4 otherwise) in the program's form,
// ending with a backslash; "" (the current folder) when the setting is empty.
std::string psi_out_folder(std::string_view cCo);
// The temporary file of this process for the kind: folder + process name + "g" or "h" + ".txt";
// process name + "g" or "h" + "_.txt" when the final name is that name (whatever its case).
std::string psi_temp_file(std::string_view cCo, std::string_view final_name = {});
// The proposed final name: sp_psi_in2 + "_" + warehouse + "_" + today + ".txt" for "s",
// sp_psi_in4 + "_" + warehouse + "_SAVED.DAT" otherwise.
std::string psi_proposed_name(std::string_view cCo);

// OK_PLIK(plik, @nCo): 1 when no such file exists; when it does, the operator is asked whether to
// replace it (2, true) or not (0, false).
bool ok_plik(const std::string& plik, int& nCo);
// PSI_PLIK(@_bat_plik, cCo, @nCoDalej): the form "Parametry tworzenia pliko`w PEPSI" with the
// file name and the letter standard (sp_psi_pol for the rest of the run); false after Esc.
bool psi_plik(std::string& bat_plik, std::string_view cCo, int& nCoDalej);
// PSI_PLIK_S(@nUchwyt, @cLongPlik, cCo, @nCoDalej): the form, then the temporary file created
// (for "s" holding the header line H0). False after Esc or a failure (said).
bool psi_plik_s(int& nUchwyt, std::string& cLongPlik, std::string_view cCo, int& nCoDalej);
// CL_PSI_RAP(cCo, @nHandle, @cLongPlik, @nCozPlikiem, czy_ok): the temporary file closed and,
// when czy_ok, given its final name (an existing file of that name replaced when agreed);
// otherwise deleted. True when the file now carries its final name. Afterwards the handle is
// -1, the name empty and the code 0.
bool cl_psi_rap(std::string_view cCo, int& nHandle, std::string& cLongPlik, int& nCozPlikiem,
                bool czy_ok);

// One output file from its form to its finishing; a run left on any path before finish()
// (an exception included) has its temporary file discarded.
class PepsiOutput {
  public:
    explicit PepsiOutput(std::string kind) : kind_(std::move(kind)) {}
    ~PepsiOutput();
    PepsiOutput(const PepsiOutput&) = delete;
    PepsiOutput& operator=(const PepsiOutput&) = delete;
    // PSI_PLIK_S for the kind; false when the form was left or the file not made.
    bool create();
    // The record written whole.
    bool write(std::string_view record);
    // CL_PSI_RAP with the run's outcome.
    bool finish(bool czy_ok);

    int handle = 0;
    std::string name;
    int co_dalej = 0;

  private:
    std::string kind_;
    bool open_ = false;
};

}  // namespace exchange::pepsi
