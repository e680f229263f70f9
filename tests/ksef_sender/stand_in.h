// A stand-in for the national e-invoice system's API 2.0, for the sender's tests: HTTPS on the
// loopback address only, with its own certificate (written for the client as its one trusted
// authority) and its own test key pair for the encryption of tokens and invoice keys. It
// follows open-api.json for every endpoint the client uses: it decrypts each invoice, checks
// its hashes and sizes, validates it against the FA(3) schema, gives KSeF numbers with their
// checksum and UPOs of the published UPO schema, and serves invoices received by an
// enterprise. It can be told to fail. Its accept loop is bounded in count and time.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ksef_test {

struct Faults {
    int unauthorized = 0;      // the next authorised calls answered 401 (access token refused)
    int rate_limited = 0;      // the next calls answered 429 with Retry-After: 1
    int error_on_invoice = 0;  // the n-th invoice sent (counted from now) answered 500, not taken
    int drop_on_invoice = 0;   // the n-th invoice sent is taken, then the connection dropped
    int processing_polls = 0;  // status answers "in progress" before the outcome
};

struct Accepted {
    std::string ksef_number, invoice_number, hash, seller_nip;
};

class StandIn {
  public:
    explicit StandIn(std::string work_folder, std::string token = "test-token-0001");
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    std::string base_url() const;        // https://127.0.0.1:<port>/v2
    const std::string& ca_file() const;  // the server's certificate, PEM
    void set_faults(const Faults& f);
    // An invoice received by its buyer (Podmiot2 of the FA(3) text, or buyer_nip when given);
    // its KSeF number.
    std::string add_received(const std::string& xml, const std::string& seller_nip,
                             const std::string& buyer_nip = {});
    // Invoices taken with a KSeF number, in order; and how often each hash was numbered.
    std::vector<Accepted> accepted() const;
    int numbered_times(const std::string& hash) const;
    int requests() const;
    std::vector<std::string> upos() const;  // every UPO served

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ksef_test
