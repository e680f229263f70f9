// The verification QR codes of printed e-invoices, as the print device draws them when it is
// closed with a QR settings file (sections "DaneGlowne", "QR1", "QR2"):
//   code I  <base>/invoice/<seller NIP>/<DD-MM-YYYY>/<SHA-256 of the XML file, base64url>
//   code II <base>/certificate/<context type>/<context id>/<seller NIP>/<certificate serial>/
//           <SHA-256 of the XML file, base64url>/<signature, base64url>
// where <base> is the verification address of the environment (a setting) and the signature
// is made over code II's address without "https://" and without its last part, with the
// certificate's private key (RSA with PKCS #1 v1.5 or ECDSA, SHA-256) through the OpenSSL
// library. Each symbol is drawn with the block characters of code page 852 (full, upper half,
// lower half), two modules a character line, with a quiet zone of four modules.
#pragma once

#include <string>
#include <vector>

namespace platform::tk {

struct QrSettings {
    std::string srodowisko, plik_xml, nip, nr_ksef, data_wyst;
    std::string typ_ident, ident, nr_ser_cert, priv_key, haslo;
};
// Reads a QR settings file; false (and why) when it cannot be read.
bool read_qr_settings(const std::string& path, QrSettings& s, std::string* why = nullptr);
// The verification address of an environment ("Testowe", "Demo", "Produkcyjne").
std::string qr_base_address(const std::string& srodowisko);
// The addresses of code I and code II; "" (and why) when a part is missing.
std::string qr_code1_address(const QrSettings& s, std::string* why = nullptr);
std::string qr_code2_address(const QrSettings& s, std::string* why = nullptr);
// A symbol of the text as lines of block characters (code page 852), quiet zone included.
std::vector<std::string> qr_block_lines(const std::string& text);
// Puts both codes into a printout (bytes in the data code page): the line holding
// "%%QRKody(n)" and the lines after it get code I and code II side by side from the mark's
// column; lines are added when the symbols need more than were reserved. False (and why)
// when the settings or a code cannot be made; the printout is then left as it was.
bool place_qr_codes(std::string& printout, const std::string& settings_file,
                    std::string* why = nullptr);
// The same for every mark of a printout of several documents: the n-th mark gets the codes of
// the n-th settings of `per_mark` (those its document's print wrote when it printed the mark),
// a mark past them those of `settings_file` (none when it is empty). False (and why) when a
// mark's codes cannot be made; the marks before it keep theirs.
bool place_qr_codes(std::string& printout, const std::vector<QrSettings>& per_mark,
                    const std::string& settings_file, std::string* why = nullptr);

}  // namespace platform::tk
