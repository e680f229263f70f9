// See api.h.
#include "ksef_sender/api.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace ksef {

using nlohmann::json;

namespace {

bool is_get(const std::string& method) {
    return method == "GET";
}

std::string field_text(const json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_null()) return {};
    return j.dump();
}

}  // namespace

std::string error_text(const HttpResponse& r) {
    if (r.status == 0) return "brak odpowiedzi serwera (" + r.error + ")";
    std::string out = "HTTP " + std::to_string(r.status);
    json j = json::parse(r.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return out;
    // The system's error form: exception.exceptionDetailList[] with code, description, details;
    // the problem-details form: title and detail.
    if (j.contains("exception") && j["exception"].is_object()) {
        const json& list = j["exception"].value("exceptionDetailList", json::array());
        for (const json& d : list) {
            out += ": " + field_text(d.value("exceptionCode", json())) + " " +
                   field_text(d.value("exceptionDescription", json()));
            for (const json& x : d.value("details", json::array())) out += "; " + field_text(x);
        }
    } else if (j.contains("title")) {
        out += ": " + field_text(j["title"]);
        if (j.contains("detail")) out += "; " + field_text(j["detail"]);
    }
    return out;
}

Api::Api(Http& http, std::string base_url, const Log& log, Limits limits)
    : http_(http), base_(std::move(base_url)), log_(log), limits_(limits) {
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

void Api::set_credentials(std::string nip, std::string token) {
    if (nip != nip_ || token != token_) {
        access_.clear();
        refresh_.clear();
    }
    nip_ = std::move(nip);
    token_ = std::move(token);
}

void Api::pause(double seconds) const {
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
}

std::string text_of(const json& j, const char* key) {
    if (!j.is_object()) return {};
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

HttpResponse Api::call(const std::string& method, const std::string& path, const std::string& body,
                       bool with_auth, bool changes_nothing, const std::string& bearer,
                       const std::vector<std::string>& extra) {
    bool refreshed = false;
    int failures = 0;
    for (int attempt = 1;; ++attempt) {
        if (with_auth && access_.empty()) authenticate();
        std::vector<std::string> headers = {"Accept: application/json, application/xml",
                                            "Content-Type: application/json"};
        const std::string& token = with_auth ? access_ : bearer;
        if (!token.empty()) headers.push_back("Authorization: Bearer " + token);
        headers.insert(headers.end(), extra.begin(), extra.end());
        HttpResponse r = http_.request(method, base_ + path, headers, body);
        if (r.status >= 200 && r.status < 300) return r;
        if (attempt >= limits_.max_attempts) return r;
        if (r.status == 429) {
            int wait = 5;
            auto it = r.headers.find("retry-after");
            if (it != r.headers.end()) wait = std::max(0, std::atoi(it->second.c_str()));
            if (wait > limits_.max_retry_after_seconds) return r;
            log_.line("KSeF: limit zapytan przekroczony (429), ponowienie za " +
                      std::to_string(wait) + " s");
            pause(wait);
            continue;
        }
        if (r.status == 401 && with_auth && !refreshed) {
            refreshed = true;
            log_.line("KSeF: token dostepu odrzucony (401), odswiezenie");
            if (!refresh()) {
                access_.clear();
                authenticate();
            }
            continue;
        }
        bool transient = r.status == 0 || r.status >= 500;
        if (transient && (changes_nothing || is_get(method)) && ++failures <= 2) {
            log_.line("KSeF: " + error_text(r) + ", ponowienie");
            pause(1);
            continue;
        }
        return r;
    }
}

void Api::load_keys() {
    if (token_key_ && symmetric_key_) return;
    HttpResponse r = call("GET", "/security/public-key-certificates", {}, false, true);
    if (r.status != 200) throw ApiError(r.status, "klucze publiczne KSeF: " + error_text(r));
    json list = json::parse(r.body, nullptr, false);
    if (!list.is_array()) throw ApiError(r.status, "klucze publiczne KSeF: zla odpowiedz");
    for (const json& c : list) {
        auto der = base64_decode(c.value("certificate", std::string()));
        if (!der) continue;
        auto key = PublicKey::from_certificate(*der);
        if (!key) continue;
        for (const json& u : c.value("usage", json::array())) {
            if (u == "KsefTokenEncryption" && !token_key_) token_key_ = key;
            if (u == "SymmetricKeyEncryption" && !symmetric_key_) symmetric_key_ = key;
        }
    }
    if (!token_key_ || !symmetric_key_)
        throw ApiError(r.status, "klucze publiczne KSeF: brak klucza do szyfrowania");
}

const PublicKey& Api::symmetric_key_encryption_key() {
    load_keys();
    return *symmetric_key_;
}

void Api::authenticate() {
    if (nip_.empty() || token_.empty()) throw ApiError(0, "brak NIP-u kontekstu lub tokena KSeF");
    load_keys();
    HttpResponse r = call("POST", "/auth/challenge", "", false, true);
    if (r.status != 200) throw ApiError(r.status, "uwierzytelnienie (challenge): " + error_text(r));
    json ch = json::parse(r.body, nullptr, false);
    if (!ch.is_object() || !ch.contains("challenge") || !ch.contains("timestampMs"))
        throw ApiError(r.status, "uwierzytelnienie: zla odpowiedz na challenge");
    std::string plain = token_ + "|" + std::to_string(ch["timestampMs"].get<long long>());
    json req = {{"challenge", ch["challenge"]},
                {"contextIdentifier", {{"type", "Nip"}, {"value", nip_}}},
                {"encryptedToken", base64_encode(token_key_->encrypt(plain))}};
    r = call("POST", "/auth/ksef-token", req.dump(), false, false);
    if (r.status != 202 && r.status != 200)
        throw ApiError(r.status, "uwierzytelnienie tokenem KSeF: " + error_text(r));
    json init = json::parse(r.body, nullptr, false);
    if (!init.is_object() || !init.contains("referenceNumber") ||
        !init.contains("authenticationToken"))
        throw ApiError(r.status, "uwierzytelnienie: zla odpowiedz");
    std::string ref = init["referenceNumber"].get<std::string>();
    std::string op_token = init["authenticationToken"].value("token", std::string());
    double wait = limits_.poll_seconds;
    for (int i = 0;; ++i) {
        r = call("GET", "/auth/" + ref, "", false, true, op_token);
        if (r.status != 200) throw ApiError(r.status, "stan uwierzytelnienia: " + error_text(r));
        json st = json::parse(r.body, nullptr, false);
        int code = st.is_object() ? st["status"].value("code", 0) : 0;
        if (code == 200) break;
        if (code != 100 || i + 1 >= limits_.poll_attempts) {
            std::string details;
            if (st.is_object())
                for (const json& d : st["status"].value("details", json::array()))
                    details += " " + field_text(d);
            throw ApiError(r.status,
                           "uwierzytelnienie nieudane: kod " + std::to_string(code) + details);
        }
        pause(wait);
        wait = std::min(wait * 2, 4.0);
    }
    r = call("POST", "/auth/token/redeem", "", false, false, op_token);
    if (r.status != 200) throw ApiError(r.status, "pobranie tokena dostepu: " + error_text(r));
    json tokens = json::parse(r.body, nullptr, false);
    if (!tokens.is_object()) throw ApiError(r.status, "pobranie tokena dostepu: zla odpowiedz");
    access_ = tokens["accessToken"].value("token", std::string());
    refresh_ = tokens["refreshToken"].value("token", std::string());
    if (access_.empty()) throw ApiError(r.status, "pobranie tokena dostepu: brak tokena");
    log_.line("KSeF: uwierzytelniono kontekst NIP " + nip_);
}

bool Api::refresh() {
    if (refresh_.empty()) return false;
    HttpResponse r = call("POST", "/auth/token/refresh", "", false, false, refresh_);
    if (r.status != 200) return false;
    json j = json::parse(r.body, nullptr, false);
    if (!j.is_object() || !j.contains("accessToken")) return false;
    access_ = j["accessToken"].value("token", std::string());
    return !access_.empty();
}

json Api::get_json(const std::string& path, const std::vector<std::string>& headers) {
    HttpResponse r = call("GET", path, "", true, true, {}, headers);
    if (r.status < 200 || r.status >= 300) throw ApiError(r.status, path + ": " + error_text(r));
    json j = json::parse(r.body, nullptr, false);
    if (j.is_discarded()) throw ApiError(r.status, path + ": odpowiedz nie jest JSON");
    return j;
}

json Api::post_json(const std::string& path, const json& body, bool changes_nothing) {
    HttpResponse r = call("POST", path, body.is_null() ? "" : body.dump(), true, changes_nothing);
    if (r.status < 200 || r.status >= 300) throw ApiError(r.status, path + ": " + error_text(r));
    if (r.body.empty()) return json::object();
    json j = json::parse(r.body, nullptr, false);
    if (j.is_discarded()) throw ApiError(r.status, path + ": odpowiedz nie jest JSON");
    return j;
}

std::optional<HttpResponse> Api::get_document(const std::string& path) {
    HttpResponse r = call("GET", path, "", true, true);
    if (r.status == 404) return std::nullopt;
    if (r.status < 200 || r.status >= 300) throw ApiError(r.status, path + ": " + error_text(r));
    return r;
}

}  // namespace ksef
