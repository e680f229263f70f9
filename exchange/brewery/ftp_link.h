// The brewery exchange's link to the brewery's FTP server: the transfer program (FTP\QXFTP.exe
// below the program's folder, a program of this project) is given its settings file
// FTP\qxFTP.ini and an operation word, and leaves FTP\LOGS\QXFTP.ERR when the operation failed.
// The password travels only in the settings file, scrambled (KP_ZASZYFR); the settings file is
// written readable by this user alone, and one station's transfers from one folder take turns
// under a lock of the FTP folder, so two never share the settings file or the error file.
#pragma once

#include <string>
#include <string_view>

namespace exchange::brewery {

// KP_ZASZYFR(tekst): the password (trimmed of blanks) hidden in kScrambledLength printable
// characters; KP_ROZSZYFR: its inverse. Characters outside the printable range 32..126 cannot
// be hidden (OK_HASLO refuses them where a password is typed).
inline constexpr int kScrambledLength = 128;
std::string kp_zaszyfr(std::string_view tekst);
std::string kp_rozszyfr(std::string_view tekst);
// OK_HASLO(_ftp_pas): every character within 32..125, each one outside said in its own
// message; false also for an empty (blank) text.
bool ok_haslo(const std::string& haslo);

// The transfer program's folder, its program and its files, in the program's path form.
inline constexpr const char* kFtpProgram = "FTP\\QXFTP.exe";
inline constexpr const char* kFtpIni = "FTP\\qxFTP.ini";
inline constexpr const char* kFtpError = "FTP\\LOGS\\QXFTP.ERR";

// TFTP: one set of connection settings and the four operations through the transfer program;
// each true when the transfer was done.
class TFTP {
  public:
    TFTP(std::string ftp_adr, std::string ftp_log, std::string ftp_pas, double ftp_port,
         double ftp_tim, bool ftp_ssl, bool ft_pass);
    ~TFTP() { destroy(); }
    TFTP(const TFTP&) = delete;
    TFTP& operator=(const TFTP&) = delete;

    bool zainicjowany() const { return zainicjowany_; }
    bool get(const std::string& kat_ftp, const std::string& plik_ftp, const std::string& kat_doc,
             std::string plik_doc, bool usunac);
    bool put(const std::string& kat_zr, const std::string& plik_zr, const std::string& kat_ftp,
             std::string plik_ftp, bool usunac);
    bool del(const std::string& kat_ftp, const std::string& plik);
    bool list(const std::string& plik);
    void destroy();

  private:
    struct Sections;
    bool tworz_ini(const Sections& s) const;
    bool run_link(const std::string& ini, const std::string& dzialanie) const;
    bool err_link() const;
    bool operation(const Sections& s, const char* word);

    bool zainicjowany_ = false;
    std::string ftp_adr_, ftp_log_, ftp_pas_;
    double ftp_port_ = 0, ftp_tim_ = 0;
    bool ftp_ssl_ = false, ft_pass_ = false;
};

}  // namespace exchange::brewery
