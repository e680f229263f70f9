// A stand-in for the national e-invoice system's API 2.0, for the sender's tests: HTTPS on the
// loopback address only, with its own certificate (written for the client as its one trusted
// authority) and its own test key pair for the encryption of tokens and invoice keys. It
// follows open-api.json for every endpoint the client uses: it decrypts each invoice, checks
// its hashes and sizes, validates it against the FA(3) schema, gives KSeF numbers with their
// checksum and UPOs of the published UPO schema, and serves invoices received by an
// enterprise. Its key listing holds several certificates with their validity (expired, not yet
// valid, current) and its keys can be changed; it answers "not there yet" as documented (400
// with 21178 for a UPO, 21165 for an invoice) and keeps connections open as the service does.
// It can be told to fail. Its accept loop is bounded in count and time.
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
    // The n-th invoice sent is refused, not taken: refuse_status (400 or 403) with refuse_code.
    int refuse_on_invoice = 0, refuse_status = 400, refuse_code = 0;
    bool rotate_keys_on_close = false;  // the keys are changed (the old ones withdrawn) when a
                                        // session closes
    int rotate_after_listing = 0;       // the keys are changed right after each of the next
                                        // key listings is served (what it listed is withdrawn)
    int upo_not_ready = 0;            // the next UPO requests answered "not there yet" (400, 21178)
    int invoice_not_ready = 0;        // the next downloads answered "not there yet" (400, 21165)
    int altered_downloads = 0;        // the next downloads serve a file other than the metadata's
    int page_cap = 0;                 // a metadata page holds at most this many (0: as asked)
    int metadata_allowed = -1;        // metadata queries answered before 429 for an hour (-1: all)
    bool one_storage_moment = false;  // every received invoice stored at the first one's moment
    // Hostile answers: a challenge's timestampMs of 1e30; KSeF numbers dated 2026-13-99; the
    // last number given again; metadata asking for more for ever; dates of 100 000 characters.
    bool huge_timestamp = false, bad_number_date = false, same_number = false, more_forever = false,
         junk_dates = false;
    // The challenge refused with an error whose detail list holds texts, not the documented
    // objects.
    bool string_errors = false;
    // Each metadata query answered 200 with this body instead of the list (empty: the list).
    std::string metadata_body;
    int delay_ms = 0;        // every answer waits this long
    int status_padding = 0;  // blanks after each final invoice status answer
    size_t upo_padding = 0;  // a comment of this many blanks in each UPO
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
    // Takes an invoice as though it had been sent in a session of its own earlier (its answer
    // lost to the sender); its KSeF number.
    std::string add_sent(const std::string& xml);
    int metadata_queries() const;   // metadata queries answered (not refused)
    void reset_metadata_queries();  // a new hour of the query limit

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ksef_test
