// HTTPS requests through libcurl. Only https addresses are taken; the server's certificate and
// name are always verified (against the system's trusted authorities, or against the one
// certificate file the settings name). Headers the caller passes may hold secrets (the
// bearer token): nothing here writes them anywhere.
//
// Connections are kept open between requests, but a request that changes something on the
// server (changes_state) always goes over a connection of its own: libcurl sends a request
// again on a new connection when a kept one turns out closed, and a request the server took in
// before the connection dropped would then be made twice behind the caller's back. Such a
// request is made once; what happened to it is for the caller to find out. An answer's body
// is read up to a bound (a longer one ends the request as failed), and every request has
// its time limit.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace ksef {

struct HttpResponse {
    long status = 0;                             // 0: no answer (see error)
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string error;  // the transport failure, empty when an answer came
};

class Http {
  public:
    // ca_file: a PEM file of trusted authorities to use instead of the system's ("" : system).
    explicit Http(std::string ca_file = {}, long timeout_seconds = 60,
                  size_t max_body = 16 * 1024 * 1024);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // timeout_ms: a shorter limit for this request than the usual one (0: the usual).
    HttpResponse request(const std::string& method, const std::string& url,
                         const std::vector<std::string>& headers, const std::string& body = {},
                         bool changes_state = false, long timeout_ms = 0);

  private:
    void* curl_;
    std::string ca_file_;
    long timeout_;
    size_t max_body_;
};

}  // namespace ksef
