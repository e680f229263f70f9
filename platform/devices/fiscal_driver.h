// The fiscal-printer driver: the operations the program sends to a fiscal printer, each
// answering the driver's numeric result (0 success; 1 and -3 not available in this driver;
// -1 a wrong call; -2 and -4 not carried out, the printer's own error then given by error()).
//
// One driver serves the process; none is installed until the program or a test installs one,
// and without one every fiscal routine says so and touches nothing. The virtual printer keeps
// every operation it is sent, in order, as one text line, so tests read back what went out.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::devices {

class FiscalDriver {
  public:
    virtual ~FiscalDriver() = default;
    // The printer family the driver works with: "FP600" or "DF301".
    virtual std::string symbol() = 0;
    // Opens the connection: the short start (family, port) when full is false, else with the
    // speed, the fourth start argument and the operating-system setting.
    virtual int start(const std::string& family, int port, const std::string& speed, int timeout,
                      int sysop, bool full) = 0;
    // Drawer type n: its name (0 when the printer has it).
    virtual int drawer_type(int n, std::string& name, int& count, int sysop) = 0;
    // The printer's footer: number of lines and line length (-3: no footer accepted).
    virtual int footer_size(int& lines, int& length) = 0;
    virtual int define_footer(const std::string& text) = 0;
    // The printer's PLU parameters.
    virtual int plu_params(int& max_plu, int& max_name, std::string& chars) = 0;
    virtual int define_drawer(int type, int port) = 0;
    virtual int open_drawer(int drawer, const std::string& eprom) = 0;
    // The number of the printer's last receipt.
    virtual int last_receipt(int& number) = 0;
    // The printer's own code of its last error (0 none) and that error's texts.
    virtual int error() = 0;
    virtual void error_texts(int code, std::string& group, std::string& detail) = 0;
    // Whether the driver gives the printer's facts in one call and shows error numbers whole.
    virtual bool whole_parameters() = 0;
    // Polish letters of a text into the printer's code page (false: cannot be sent).
    virtual bool to_printer(std::string& text) = 0;
    // A text read from the printer into the program's form.
    virtual void from_printer(std::string& text) = 0;
};

// The driver of this process; nullptr when none is installed.
FiscalDriver* fiscal_driver();
// Installs a driver (nullptr removes it) and gives back the one it replaces.
std::unique_ptr<FiscalDriver> install_fiscal_driver(std::unique_ptr<FiscalDriver> driver);

// A fiscal printer in memory. Each operation is kept in sent() as "NAME arg1 arg2 ..." and
// answers what results[NAME] says (0 when not set); the answers it gives back are its fields.
class VirtualFiscalPrinter : public FiscalDriver {
  public:
    explicit VirtualFiscalPrinter(std::string family = "DF301") : family_(std::move(family)) {}

    std::string symbol() override;
    int start(const std::string& family, int port, const std::string& speed, int timeout, int sysop,
              bool full) override;
    int drawer_type(int n, std::string& name, int& count, int sysop) override;
    int footer_size(int& lines, int& length) override;
    int define_footer(const std::string& text) override;
    int plu_params(int& max_plu, int& max_name, std::string& chars) override;
    int define_drawer(int type, int port) override;
    int open_drawer(int drawer, const std::string& eprom) override;
    int last_receipt(int& number) override;
    int error() override;
    void error_texts(int code, std::string& group, std::string& detail) override;
    bool whole_parameters() override { return whole; }
    bool to_printer(std::string& text) override;
    void from_printer(std::string& text) override;

    const std::vector<std::string>& sent() const { return sent_; }
    // How many operations of that name were sent.
    int count(const std::string& name) const;

    std::map<std::string, int> results;  // per operation name its answer
    std::vector<std::string> drawer_names;
    int footer_lines = 3, footer_length = 40;
    int max_plu = 4000, max_name = 40;
    std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-";
    int last_number = 0;
    int error_code = 0;
    std::string error_group, error_detail;
    bool whole = false;

  private:
    int answer(const std::string& name, const std::string& line);
    std::string family_;
    std::vector<std::string> sent_;
};

}  // namespace platform::devices
