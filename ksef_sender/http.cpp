// libcurl behind Http; see http.h.
#include "ksef_sender/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace ksef {

namespace {

// Carries out one HTTPS request at a time on a single libcurl handle kept for the object's life.
// Each request sets its options afresh, and libcurl then feeds the answer through the two
// callbacks into the response: the body up to a bound, the headers into a map. A transfer that
// fails comes back as status 0 with an error text, not as an exception, whereas an HTTP error such
// as 404 counts as an answer.
struct Body {
    std::string* text;
    size_t max;
    bool too_long = false;
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
    auto* b = static_cast<Body*>(user);
    // The check comes before the append, so the text never grows past max; a body of exactly max
    // bytes is still taken.
    if (b->text->size() + size * n > b->max) {
        b->too_long = true;
        return 0;  // ends the transfer
    }
    b->text->append(data, size * n);
    return size * n;
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
    auto* headers = static_cast<std::map<std::string, std::string>*>(user);
    std::string line(data, size * n);
    size_t colon = line.find(':');
    // The status line, such as "HTTP/1.1 200 OK", and the blank closing line have no colon and are
    // passed over. A name that comes twice keeps its last value.
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        size_t b = value.find_first_not_of(" \t");
        size_t e = value.find_last_not_of(" \t\r\n");
        (*headers)[name] = b == std::string::npos ? std::string() : value.substr(b, e - b + 1);
    }
    return size * n;
}

struct CurlInit {
    CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlInit() { curl_global_cleanup(); }
};

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
};

}  // namespace

Http::Http(std::string ca_file, long timeout_seconds, size_t max_body)
    : curl_(nullptr), ca_file_(std::move(ca_file)), timeout_(timeout_seconds), max_body_(max_body) {
    // Made once, by the first Http built, so that libcurl's global set-up comes before any handle.
    static CurlInit init;
    curl_ = curl_easy_init();
    if (!curl_) throw std::runtime_error("libcurl could not start");
}

Http::~Http() {
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

HttpResponse Http::request(const std::string& method, const std::string& url,
                           const std::vector<std::string>& headers, const std::string& body,
                           bool changes_state, long timeout_ms) {
    HttpResponse r;
    if (url.rfind("https://", 0) != 0) {
        r.error = "only https addresses are used";
        return r;
    }
    CURL* c = static_cast<CURL*>(curl_);
    // Clears the options of the request before but keeps the handle's open connections for reuse.
    curl_easy_reset(c);
    HeaderList list;
    for (const std::string& h : headers) list.list = curl_slist_append(list.list, h.c_str());
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca_file_.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca_file_.c_str());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The caller's limit can only shorten the usual one: with 60 seconds set, 5000 gives 5000 ms,
    // while 90000 or 0 gives 60000 ms.
    long limit_ms = timeout_ * 1000;
    if (timeout_ms > 0 && timeout_ms < limit_ms) limit_ms = timeout_ms;
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limit_ms);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(limit_ms, 20000L));
    // A request that changes state is never sent again by libcurl on its own.
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, changes_state ? 1L : 0L);
    // A redirect comes back to the caller with its own status, so the headers are not sent on to
    // another address.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.list);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    Body sink{&r.body, max_body_};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.headers);
    if (method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
        // libcurl keeps only the pointer, so body must outlive the transfer. The size is given
        // apart so that zero bytes inside the body do not cut it short.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    CURLcode rc = curl_easy_perform(c);
    // The option lists point into locals: none stays behind in the handle.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    if (rc != CURLE_OK) {
        r.error = sink.too_long
                      ? "odpowiedz serwera dluzsza niz " + std::to_string(max_body_) + " bajtow"
                      : curl_easy_strerror(rc);
        // Part of a body may have come before the failure; it is dropped so that it cannot pass
        // for an answer.
        r.body.clear();
        r.status = 0;
        return r;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    return r;
}

}  // namespace ksef
