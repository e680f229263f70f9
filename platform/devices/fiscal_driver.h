// The fiscal-printer driver: the operations the program sends to a fiscal printer, each
// answering the driver's numeric result (0 success; 1 and -3 not available in this driver;
// -1 a wrong call; -2 and -4 not carried out, the printer's own error then given by error()).
//
// One driver serves the process; none is installed until the program or a test installs one,
// and without one every fiscal routine says so and touches nothing. A driver for a printer
// family is one class behind this interface.
//
// The virtual printer is the driver this build drives. Like a printer's electronic copy it keeps
// a journal file (readable text, one record a line) of every receipt, payment, cancellation and
// report it was sent, and its own totals per fiscal rate for the shift and for the fiscal day,
// read back from that journal when it starts, so that they outlive the program. A fault profile
// (a settings file read when the connection is opened) makes it refuse a line, lose the
// connection, run out of paper or answer a wrong status.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::devices {

// One line of a receipt: amounts in grosze, the quantity in thousandths; the price and value
// are those after the line's discount. A line of a whole receipt also carries its discount (the
// gross price before it, the amount taken off and the percent in hundredths; all 0 for a line
// without one); the line protocol's line has no place for it.
struct ReceiptLine {
    long long number = 0;  // the line number or the PLU number
    std::string name, rate, unit;
    long long price = 0, quantity = 0, value = 0;
    long long price_before = 0, discount = 0, discount_percent = 0;
};
// One payment of a receipt: the payment form's name and its amount in grosze.
struct ReceiptPayment {
    std::string form;
    long long amount = 0;
};
// A whole receipt handed to the printer in one call.
struct WholeReceipt {
    bool packaging_return = false;
    std::string eprom;
    bool nip_novi = false, nip_posnet = false;
    std::vector<ReceiptLine> lines;
    std::vector<ReceiptPayment> payments;
    std::string nip;     // the buyer's NIP, "" for none
    std::string person;  // the person with the customer
    long long total = 0;
};
// What the printer tells of itself on its information screen.
struct PrinterInfo {
    int hour = 0, minute = 0, year = 0, month = 0, day = 0;
    std::array<int, 7> rates{};  // rates A to G in hundredths of a percent, -1 not set
    std::string version, library;
    int mode = 1;        // 1 fiscal
    int shift_open = 0;  // 1 a fiscal day is open
    int receipt_open = 0;
    int paper_out = 0;
    // Free resources in hundredths of a percent: the memory a daily report gives back, and the
    // fiscal memory, which nothing gives back.
    int resources_recoverable = 0;
    int resources_unrecoverable = 0;
};
// The printer's totals of gross sales per fiscal rate letter, in grosze.
struct RateTotals {
    std::map<std::string, long long> gross;
    int receipts = 0;
    long long total() const;
};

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
    // Loading the printer's PLU table: the parameters of the definition read, the definition
    // begun, one PLU defined from its number, name (in the printer's code page) and fiscal rate
    // letter, the definition ended.
    virtual int plu_definition_params() = 0;
    virtual int begin_plu_definition() = 0;
    virtual int define_plu(long long plu, const std::string& name, const std::string& rate) = 0;
    virtual int end_plu_definition() = 0;
    virtual int define_drawer(int type, int port) = 0;
    virtual int open_drawer(int drawer, const std::string& eprom) = 0;
    // The cash box: an amount in grosze paid in (positive), paid out (negative) or 0 for its
    // state; the key sound on or off.
    virtual int cash_box(long long amount) = 0;
    virtual int key_sound(bool on) = 0;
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

    // Receipts. Whether the driver takes a receipt whole (print_receipt) rather than line by
    // line (begin, lines, end).
    virtual bool whole_receipt() = 0;
    // Whether the payment form of a receipt is to be confirmed, and the one proposed.
    virtual bool propose_payment(std::string& form) = 0;
    virtual int print_receipt(const WholeReceipt& receipt) = 0;
    virtual int display(const std::string& line1, const std::string& line2) = 0;
    virtual int display_clock() = 0;
    virtual int begin_receipt(int lines) = 0;
    virtual int receipt_line(const ReceiptLine& line) = 0;
    // Closes the open receipt with its gross total, its payments (none: the total in cash),
    // the buyer's NIP ("" none) and the person.
    virtual int end_receipt(long long total, const std::vector<ReceiptPayment>& payments,
                            const std::string& nip, const std::string& person) = 0;
    virtual int cancel_receipt() = 0;
    // Cashiers: the number of stations, the highest cashier number and the name length.
    virtual int cashier_params(int& stations, int& cashiers, int& name_length) = 0;
    virtual int define_cashier(int station, int number, const std::string& name) = 0;

    // The fiscal day and the shift.
    virtual int begin_day() = 0;
    virtual int max_shifts(int& count) = 0;
    virtual int end_day(const std::string& eprom) = 0;
    virtual int shift_report(const std::string& name, const std::string& cashier) = 0;
    virtual int packaging_report(const std::string& shift, const std::string& name,
                                 const std::string& cashier, const std::string& date) = 0;
    // The information screen.
    virtual int information(PrinterInfo& info) = 0;
};

// The driver of this process; nullptr when none is installed.
FiscalDriver* fiscal_driver();
// Installs a driver (nullptr removes it) and gives back the one it replaces.
std::unique_ptr<FiscalDriver> install_fiscal_driver(std::unique_ptr<FiscalDriver> driver);

// The names of the virtual printer's files in the enterprise's data folder.
inline constexpr const char* kPrinterJournal = "FISKDRUK.TXT";
inline constexpr const char* kPrinterSettings = "FISKDRUK.INI";

// The fault profile of the virtual printer (the [bledy] section of its settings file).
struct FaultProfile {
    int refuse_line = 0;       // odrzuc_linie: the Nth line of each receipt is refused
    int lose_after_line = 0;   // zerwij_po_linii: the connection lost after the Nth line
    int paper_out_line = 0;    // brak_papieru: the Nth line (or the whole receipt) finds no paper
    std::string wrong_status;  // zly_status: the operation (FDENDTICKET ...) answers a wrong call
};

// A fiscal printer in memory. Each operation is kept in sent() as "NAME arg1 arg2 ..." and
// answers what results[NAME] says (0 when not set); the answers it gives back are its fields.
// With a journal file it records there what a printer records, and its totals follow.
class VirtualFiscalPrinter : public FiscalDriver {
  public:
    explicit VirtualFiscalPrinter(std::string family = "DF301") : family_(std::move(family)) {}
    // The printer of a data folder: its journal and settings file there. The settings name the
    // family and the receipt protocol; the fault profile is read again at each start.
    static std::unique_ptr<VirtualFiscalPrinter> in_folder(const std::string& folder);

    std::string symbol() override;
    int start(const std::string& family, int port, const std::string& speed, int timeout, int sysop,
              bool full) override;
    int drawer_type(int n, std::string& name, int& count, int sysop) override;
    int footer_size(int& lines, int& length) override;
    int define_footer(const std::string& text) override;
    int plu_params(int& max_plu, int& max_name, std::string& chars) override;
    int plu_definition_params() override;
    int begin_plu_definition() override;
    int define_plu(long long plu, const std::string& name, const std::string& rate) override;
    int end_plu_definition() override;
    int define_drawer(int type, int port) override;
    int open_drawer(int drawer, const std::string& eprom) override;
    int cash_box(long long amount) override;
    int key_sound(bool on) override;
    int last_receipt(int& number) override;
    int error() override;
    void error_texts(int code, std::string& group, std::string& detail) override;
    bool whole_parameters() override { return whole; }
    bool to_printer(std::string& text) override;
    void from_printer(std::string& text) override;
    bool whole_receipt() override { return whole_receipts; }
    bool propose_payment(std::string& form) override;
    int print_receipt(const WholeReceipt& receipt) override;
    int display(const std::string& line1, const std::string& line2) override;
    int display_clock() override;
    int begin_receipt(int lines) override;
    int receipt_line(const ReceiptLine& line) override;
    int end_receipt(long long total, const std::vector<ReceiptPayment>& payments,
                    const std::string& nip, const std::string& person) override;
    int cancel_receipt() override;
    int cashier_params(int& stations, int& cashiers, int& name_length) override;
    int define_cashier(int station, int number, const std::string& name) override;
    int begin_day() override;
    int max_shifts(int& count) override;
    int end_day(const std::string& eprom) override;
    int shift_report(const std::string& name, const std::string& cashier) override;
    int packaging_report(const std::string& shift, const std::string& name,
                         const std::string& cashier, const std::string& date) override;
    int information(PrinterInfo& info) override;

    const std::vector<std::string>& sent() const { return sent_; }
    // How many operations of that name were sent.
    int count(const std::string& name) const;
    // The totals of the current shift and of the fiscal day.
    const RateTotals& shift_totals() const { return shift_; }
    const RateTotals& day_totals() const { return day_; }
    // The PLU table as loaded: per PLU number its name and rate letter.
    struct Plu {
        std::string name, rate;
    };
    const std::map<long long, Plu>& plu_table() const { return plu_table_; }
    bool plu_definition_open() const { return defining_; }
    bool receipt_open() const { return open_; }
    const std::string& journal_path() const { return journal_; }
    // Called before each operation is carried out (tests stop the process there).
    std::function<void(const std::string& name)> before_operation;

    std::map<std::string, int> results;  // per operation name its answer
    std::vector<std::string> drawer_names;
    int footer_lines = 3, footer_length = 40;
    int max_plu = 4000, max_name = 40;
    std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,-";
    int last_number = 0;
    int error_code = 0;
    std::string error_group, error_detail;
    bool whole = false;
    bool whole_receipts = false;
    bool ask_payment = false;
    std::string proposed_payment;
    int stations = 8, cashiers = 99, cashier_name = 32, shifts_per_day = 4;
    // Rates A to G in hundredths of a percent (-1 not set).
    std::array<int, 7> rates{2300, 800, 500, 0, -1, -1, -1};
    FaultProfile faults;

  private:
    int answer(const std::string& name, const std::string& line);
    // A fault of the profile: the printer's error set and the failing result.
    int fail(int code, const std::string& group, const std::string& detail);
    // A record appended to the journal; `forced`: on the disk (the journal's name too) before
    // this returns, with every record before it.
    void record(const std::string& text, bool forced = true);
    void record_line(int n, const ReceiptLine& line);
    void replay();
    void read_settings(bool family_too);
    void close_receipt(long long total, const std::vector<ReceiptPayment>& payments,
                       const std::string& nip);
    std::string family_;
    std::vector<std::string> sent_;
    std::string journal_, settings_;
    bool journal_unnamed_ = false;  // made, its folder not yet forced
    bool open_ = false, connected_ = true;
    int lines_ = 0;  // lines of the open receipt
    std::vector<ReceiptLine> pending_;
    RateTotals shift_, day_;
    int shift_number_ = 0;
    std::map<long long, Plu> plu_table_;
    bool defining_ = false;
    int defined_ = 0;  // PLUs defined since the definition began
};

// The records of a printer journal, one a line, split into the record name and its fields
// ("name=value" separated by " | "); the date and time in front are left out.
struct JournalRecord {
    std::string name;
    std::map<std::string, std::string> fields;
};
std::vector<JournalRecord> read_printer_journal(const std::string& path);

}  // namespace platform::devices
