// The client of the national e-invoice system's API 2.0 as far as the sender and receiver use
// it: authentication with a KSeF token (challenge, the token encrypted with the system's
// public key, redemption, refresh), interactive sessions for FA(3) invoices, invoice status
// and UPO, and the query and download of received invoices.
//
// Every call goes through one retry policy: 429 waits the Retry-After the server names (up to
// the settings' limit) and tries again; 401 refreshes the access token once (and
// authenticates anew when that fails); a transport failure or a 5xx answer is retried only
// for calls that change nothing on the server. Any other failure raises ApiError with the
// server's own description, for the log. The token and the access tokens stay in memory.
#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

#include "ksef_sender/crypto.h"
#include "ksef_sender/http.h"
#include "ksef_sender/log.h"

namespace ksef {

struct ApiError : std::runtime_error {
    ApiError(long s, const std::string& what) : std::runtime_error(what), status(s) {}
    long status;  // the HTTP status, 0 when no answer came
};

struct Limits {
    int max_retry_after_seconds = 300;  // a longer wait asked by a 429 ends the run
    int max_attempts = 6;               // attempts of one call
    int poll_attempts = 60;             // status polls of one invoice or authentication
    double poll_seconds = 0.5;          // first pause between polls (doubled up to 4 s)
};

class Api {
  public:
    Api(Http& http, std::string base_url, const Log& log, Limits limits = {});

    // The context (the enterprise's NIP, digits only) and its KSeF token; authentication
    // runs at the first call that needs it.
    void set_credentials(std::string nip, std::string token);
    const std::string& nip() const { return nip_; }

    // The system's key for the symmetric keys of invoices (fetched once).
    const PublicKey& symmetric_key_encryption_key();

    // JSON calls: path below the base address (with its query), the body for POST.
    nlohmann::json get_json(const std::string& path, const std::vector<std::string>& headers = {});
    nlohmann::json post_json(const std::string& path, const nlohmann::json& body,
                             bool changes_nothing = false);
    // A call whose answer is not JSON (an invoice, a UPO); nullopt on 404 (not there yet).
    std::optional<HttpResponse> get_document(const std::string& path);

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
    std::optional<PublicKey> token_key_, symmetric_key_;
};

// A text member of an answer; "" when it is missing or null (the system sends null for
// nullable members).
std::string text_of(const nlohmann::json& j, const char* key);

// The text of an answer's error for the log: the system's descriptions and details.
std::string error_text(const HttpResponse& r);

}  // namespace ksef
