// The client of the national e-invoice system's API 2.0 as far as the sender and receiver use
// it: authentication with a KSeF token (challenge, the token encrypted with the system's
// public key, redemption, refresh), interactive sessions for FA(3) invoices, invoice status
// and UPO, and the query and download of received invoices.
//
// Every call goes through one retry policy: 429 waits the Retry-After the server names (up to
// the settings' limit) and tries again; 401 refreshes the access token once (and
// authenticates anew when that fails); a transport failure or a 5xx answer is retried only
// for calls that change nothing on the server (a call that changes state is made once, over
// a connection of its own). Any other failure raises ApiError with the server's own
// description and its exception codes, for the log and for the caller's decision. The token
// and the access tokens stay in memory.
//
// A pass (begin_pass) has an overall time limit: no request outlasts it, and a call after it
// raises ApiError. The system's public keys are fetched again in every pass and whenever the
// system says a key is no longer accepted (21470); of the certificates listed for a use, the
// one valid now with the latest start of validity is taken, and its publicKeyId is sent with
// what it encrypted. Numbers of an answer are read only when they are whole numbers in range.
#pragma once
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ksef_sender/crypto.h"
#include "ksef_sender/http.h"
#include "ksef_sender/log.h"

namespace ksef {

struct ApiError : std::runtime_error {
    ApiError(long s, const std::string& what, std::vector<long> c = {})
        : std::runtime_error(what), status(s), codes(std::move(c)) {}
    bool has_code(long code) const;
    long status;              // the HTTP status, 0 when no answer came
    std::vector<long> codes;  // the system's exception codes of the answer
};

// The system's exception code for a public key it no longer accepts (unknown or withdrawn).
constexpr long kKeyWithdrawn = 21470;

// The system's exception codes of an error answer (exceptionDetailList[].exceptionCode).
std::vector<long> error_codes(const HttpResponse& r);

struct Limits {
    int max_retry_after_seconds = 300;  // a longer wait asked by a 429 ends the run
    int max_attempts = 6;               // attempts of one call
    int poll_attempts = 60;             // status polls of one invoice or authentication
    double poll_seconds = 0.5;          // first pause between polls (doubled up to 4 s)
    int pass_seconds = 300;             // the whole pass's time limit
};

class Api {
  public:
    Api(Http& http, std::string base_url, const Log& log, Limits limits = {});

    // The context (the enterprise's NIP, digits only) and its KSeF token; authentication
    // runs at the first call that needs it.
    void set_credentials(std::string nip, std::string token);
    const std::string& nip() const { return nip_; }

    // A pass starts: its time limit runs from now, and the public keys are fetched anew.
    void begin_pass();
    // The public keys are fetched again at their next use (the system refused one: 21470).
    void forget_keys();

    // The system's key for the symmetric keys of invoices and its publicKeyId.
    const PublicKey& symmetric_key_encryption_key();
    const std::string& symmetric_key_id();

    // JSON calls: path below the base address (with its query), the body for POST.
    nlohmann::json get_json(const std::string& path, const std::vector<std::string>& headers = {});
    nlohmann::json post_json(const std::string& path, const nlohmann::json& body,
                             bool changes_nothing = false);
    // A call whose answer is not JSON (an invoice, a UPO); nullopt when the system answers
    // that it is not there yet: 400 with the exception code not_yet.
    std::optional<HttpResponse> get_document(const std::string& path, long not_yet);

    const Limits& limits() const { return limits_; }
    void pause(double seconds) const;

  private:
    HttpResponse call(const std::string& method, const std::string& path, const std::string& body,
                      bool with_auth, bool changes_nothing, const std::string& bearer = {},
                      const std::vector<std::string>& extra = {});
    void authenticate();
    bool refresh();
    void load_keys();

    Http& http_;
    std::string base_;
    const Log& log_;
    Limits limits_;
    std::string nip_, token_;
    std::string access_, refresh_;
    struct ChosenKey {
        PublicKey key;
        std::string id;  // publicKeyId
        long long valid_from = 0;
    };
    std::optional<ChosenKey> token_key_, symmetric_key_;
    std::chrono::steady_clock::time_point deadline_;
};

// A text member of an answer; "" when it is missing or null (the system sends null for
// nullable members).
std::string text_of(const nlohmann::json& j, const char* key);

// The text of an answer's error for the log: the system's descriptions and details.
std::string error_text(const HttpResponse& r);
// What a failure says in the log: its own text, or for an answer the JSON reader could not take
// as the API describes it, that (never the reader's own text).
std::string failure_text(const std::exception& e);

// A whole-number member of an answer within [lo, hi]; nullopt when it is missing, not a whole
// number or out of range.
std::optional<long long> int_of(const nlohmann::json& j, const char* key, long long lo,
                                long long hi);
// A boolean member; the fallback when it is missing or not a boolean.
bool bool_of(const nlohmann::json& j, const char* key, bool fallback);

// Whether the text has the form of the system's reference numbers (of a session, an invoice,
// an authentication): 36 characters, upper-case letters, digits and hyphens.
bool reference_like(std::string_view text);

// A moment written as ISO 8601 ("2026-12-01T10:00:00Z", "...:00.123+01:00"): seconds since
// the epoch; nullopt for any other text (and for one longer than 40 characters).
std::optional<long long> iso_seconds(std::string_view text);

}  // namespace ksef
