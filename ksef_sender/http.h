// HTTPS requests through libcurl. Only https addresses are taken; the server's certificate and
// name are always verified (against the system's trusted authorities, or against the one
// certificate file the settings name). Headers the caller passes may hold secrets (the
// bearer token): nothing here writes them anywhere.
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
    explicit Http(std::string ca_file = {}, long timeout_seconds = 120);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    HttpResponse request(const std::string& method, const std::string& url,
                         const std::vector<std::string>& headers, const std::string& body = {});

  private:
    void* curl_;
    std::string ca_file_;
    long timeout_;
};

}  // namespace ksef
