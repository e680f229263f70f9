// See api.h.
#include "ksef_sender/api.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "ksef_sender/ksef_number.h"
#include "platform/db/errors.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/table_messages.h"

namespace ksef {

using nlohmann::json;

namespace {

bool is_get(const std::string& method) {
    return method == "GET";
}

bool has(const std::vector<long>& codes, long code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::string field_text(const json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_null()) return {};
    return j.dump();
}

}  // namespace

bool ApiError::has_code(long code) const {
    return has(codes, code);
}

std::vector<long> error_codes(const HttpResponse& r) {
    std::vector<long> out;
    json j = json::parse(r.body, nullptr, false);
    if (!j.is_object() || !j.contains("exception") || !j["exception"].is_object()) return out;
    const json& list = j["exception"].value("exceptionDetailList", json::array());
    if (!list.is_array()) return out;
    for (const json& d : list)
        if (auto c = int_of(d, "exceptionCode", 0, 999999)) out.push_back(static_cast<long>(*c));
    return out;
}

std::optional<long long> int_of(const json& j, const char* key, long long lo, long long hi) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    long long v = 0;
    if (it->is_number_unsigned()) {
        auto u = it->get<unsigned long long>();
        if (u > static_cast<unsigned long long>(hi)) return std::nullopt;
        v = static_cast<long long>(u);
    } else if (it->is_number_integer()) {
        v = it->get<long long>();
    } else {
        return std::nullopt;
    }
    if (v < lo || v > hi) return std::nullopt;
    return v;
}

bool bool_of(const json& j, const char* key, bool fallback) {
    if (!j.is_object()) return fallback;
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

bool reference_like(std::string_view t) {
    return t.size() == 36 && std::all_of(t.begin(), t.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-';
           });
}

std::optional<long long> iso_seconds(std::string_view t) {
    if (t.size() < 20 || t.size() > 40) return std::nullopt;
    auto num = [&](size_t at, size_t n) -> int {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9') return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2),
        se = num(17, 2);
    if (y < 1970 || !real_day(y, mo, d) || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 ||
        se > 60)
        return std::nullopt;
    size_t i = 19;
    if (i < t.size() && t[i] == '.') {
        size_t b = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == b) return std::nullopt;
    }
    long long offset = 0;
    if (i + 1 == t.size() && t[i] == 'Z') {
        offset = 0;
    } else if (i + 6 == t.size() && (t[i] == '+' || t[i] == '-') && t[i + 3] == ':') {
        int oh = num(i + 1, 2), om = num(i + 4, 2);
        if (oh < 0 || oh > 23 || om < 0 || om > 59) return std::nullopt;
        offset = (t[i] == '+' ? 1 : -1) * (oh * 3600LL + om * 60LL);
    } else {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = se;
    return static_cast<long long>(timegm(&tm)) - offset;
}

std::string failure_text(const std::exception& e) {
    if (dynamic_cast<const json::exception*>(&e))
        return "odpowiedz serwera KSeF innej postaci niz opisana w jego API";
    // A table file's failure as the program says it (the table's name and its folder, not the
    // file layer's words), in the log's letters.
    const auto* f = dynamic_cast<const platform::db::FileError*>(&e);
    if (f && f->path().find_first_of("/\\") != std::string::npos)
        return platform::text::_p(platform::tk::table_failure_text(e.what()),
                                  platform::text::kNoPolish);
    return e.what();
}

std::string error_text(const HttpResponse& r) {
    if (r.status == 0) return "brak odpowiedzi serwera (" + r.error + ")";
    std::string out = "HTTP " + std::to_string(r.status);
    json j = json::parse(r.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return out;
    // The system's error form: exception.exceptionDetailList[] with code, description, details;
    // the problem-details form: title and detail.
    // Parts of another form than documented are said as they stand, never looked into.
    if (j.contains("exception") && j["exception"].is_object()) {
        const json& list = j["exception"].value("exceptionDetailList", json::array());
        for (const json& d : list.is_array() ? list : json::array({list})) {
            if (!d.is_object()) {
                out += ": " + field_text(d);
                continue;
            }
            out += ": " + field_text(d.value("exceptionCode", json())) + " " +
                   field_text(d.value("exceptionDescription", json()));
            const json details = d.value("details", json::array());
            for (const json& x : details.is_array() ? details : json::array({details}))
                out += "; " + field_text(x);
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
    begin_pass();
}

void Api::begin_pass() {
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(limits_.pass_seconds);
    forget_keys();
}

void Api::forget_keys() {
    token_key_.reset();
    symmetric_key_.reset();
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
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline_ - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0)
            throw ApiError(0, "przekroczony czas przebiegu (" +
                                  std::to_string(limits_.pass_seconds) + " s); reszta w nastepnym");
        bool changes_state = !changes_nothing && !is_get(method);
        HttpResponse r = http_.request(method, base_ + path, headers, body, changes_state,
                                       static_cast<long>(left));
        if (r.status >= 200 && r.status < 300) return r;
        if (attempt >= limits_.max_attempts) return r;
        if (r.status == 429) {
            long wait = 5;
            auto it = r.headers.find("retry-after");
            if (it != r.headers.end()) {
                // Seconds, as digits; anything else (a date, a number of ten digits or more)
                // counts as longer than may be waited.
                const std::string& v = it->second;
                bool digits =
                    !v.empty() && v.size() <= 9 &&
                    std::all_of(v.begin(), v.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
                wait = digits ? std::strtol(v.c_str(), nullptr, 10)
                              : limits_.max_retry_after_seconds + 1L;
            }
            if (wait > limits_.max_retry_after_seconds) return r;
            if (std::chrono::steady_clock::now() + std::chrono::seconds(wait) >= deadline_)
                return r;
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
    const long long now = static_cast<long long>(std::time(nullptr));
    token_key_.reset();
    symmetric_key_.reset();
    for (const json& c : list) {
        if (!c.is_object()) continue;
        // Only a certificate valid now serves; of several, the one valid from the latest.
        auto from = iso_seconds(text_of(c, "validFrom"));
        auto to = iso_seconds(text_of(c, "validTo"));
        if (!from || !to || *from > now || now > *to) continue;
        std::string id = text_of(c, "publicKeyId");
        if (id.size() != 44 || !base64_decode(id)) continue;
        auto der = base64_decode(text_of(c, "certificate"));
        if (!der) continue;
        auto key = PublicKey::from_certificate(*der);
        if (!key) continue;
        auto usage = c.find("usage");
        if (usage == c.end() || !usage->is_array()) continue;
        for (const json& u : *usage) {
            std::optional<ChosenKey>* slot = u == "KsefTokenEncryption"      ? &token_key_
                                             : u == "SymmetricKeyEncryption" ? &symmetric_key_
                                                                             : nullptr;
            if (slot && (!*slot || (*slot)->valid_from < *from)) *slot = ChosenKey{*key, id, *from};
        }
    }
    if (!token_key_ || !symmetric_key_)
        throw ApiError(r.status, "klucze publiczne KSeF: brak waznego klucza do szyfrowania");
}

const PublicKey& Api::symmetric_key_encryption_key() {
    load_keys();
    return symmetric_key_->key;
}

const std::string& Api::symmetric_key_id() {
    load_keys();
    return symmetric_key_->id;
}

void Api::authenticate() {
    if (nip_.empty() || token_.empty()) throw ApiError(0, "brak NIP-u kontekstu lub tokena KSeF");
    load_keys();
    HttpResponse r = call("POST", "/auth/challenge", "", false, true);
    if (r.status != 200) throw ApiError(r.status, "uwierzytelnienie (challenge): " + error_text(r));
    json ch = json::parse(r.body, nullptr, false);
    if (!ch.is_object() || !ch.contains("challenge") || !ch.contains("timestampMs"))
        throw ApiError(r.status, "uwierzytelnienie: zla odpowiedz na challenge");
    // A moment in milliseconds between 2000 and 3000.
    auto ms = int_of(ch, "timestampMs", 946684800000LL, 32503680000000LL);
    std::string challenge = text_of(ch, "challenge");
    if (!ms || challenge.empty() || challenge.size() > 100)
        throw ApiError(r.status, "uwierzytelnienie: zla odpowiedz na challenge");
    std::string plain = token_ + "|" + std::to_string(*ms);
    auto token_request = [&] {
        json req = {{"challenge", challenge},
                    {"contextIdentifier", {{"type", "Nip"}, {"value", nip_}}},
                    {"encryptedToken", base64_encode(token_key_->key.encrypt(plain))},
                    {"publicKeyId", token_key_->id}};
        return call("POST", "/auth/ksef-token", req.dump(), false, false);
    };
    r = token_request();
    if (r.status == 400 && has(error_codes(r), kKeyWithdrawn)) {
        // The key was withdrawn meanwhile: the keys are fetched again and the token sent once
        // more, encrypted with the key valid now.
        log_.line("KSeF: klucz publiczny wycofany (21470); pobranie kluczy");
        forget_keys();
        load_keys();
        r = token_request();
    }
    if (r.status != 202 && r.status != 200)
        throw ApiError(r.status, "uwierzytelnienie tokenem KSeF: " + error_text(r));
    json init = json::parse(r.body, nullptr, false);
    std::string ref = text_of(init, "referenceNumber");
    std::string op_token =
        init.is_object() ? text_of(init.value("authenticationToken", json()), "token") : "";
    if (!reference_like(ref) || op_token.empty())
        throw ApiError(r.status, "uwierzytelnienie: zla odpowiedz");
    double wait = limits_.poll_seconds;
    for (int i = 0;; ++i) {
        r = call("GET", "/auth/" + ref, "", false, true, op_token);
        if (r.status != 200) throw ApiError(r.status, "stan uwierzytelnienia: " + error_text(r));
        json st = json::parse(r.body, nullptr, false);
        json status = st.is_object() ? st.value("status", json()) : json();
        long long code = int_of(status, "code", 0, 999).value_or(0);
        if (code == 200) break;
        if (code != 100 || i + 1 >= limits_.poll_attempts) {
            std::string details;
            if (status.is_object() && status.contains("details") && status["details"].is_array())
                for (const json& d : status["details"]) details.append(" ").append(field_text(d));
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
    access_ = text_of(tokens.value("accessToken", json()), "token");
    refresh_ = text_of(tokens.value("refreshToken", json()), "token");
    if (access_.empty()) throw ApiError(r.status, "pobranie tokena dostepu: brak tokena");
    log_.line("KSeF: uwierzytelniono kontekst NIP " + nip_);
}

bool Api::refresh() {
    if (refresh_.empty()) return false;
    HttpResponse r = call("POST", "/auth/token/refresh", "", false, false, refresh_);
    if (r.status != 200) return false;
    json j = json::parse(r.body, nullptr, false);
    if (!j.is_object()) return false;
    access_ = text_of(j.value("accessToken", json()), "token");
    return !access_.empty();
}

json Api::get_json(const std::string& path, const std::vector<std::string>& headers) {
    HttpResponse r = call("GET", path, "", true, true, {}, headers);
    if (r.status < 200 || r.status >= 300)
        throw ApiError(r.status, path + ": " + error_text(r), error_codes(r));
    json j = json::parse(r.body, nullptr, false);
    if (j.is_discarded()) throw ApiError(r.status, path + ": odpowiedz nie jest JSON");
    return j;
}

json Api::post_json(const std::string& path, const json& body, bool changes_nothing) {
    HttpResponse r = call("POST", path, body.is_null() ? "" : body.dump(), true, changes_nothing);
    if (r.status < 200 || r.status >= 300)
        throw ApiError(r.status, path + ": " + error_text(r), error_codes(r));
    if (r.body.empty()) return json::object();
    json j = json::parse(r.body, nullptr, false);
    if (j.is_discarded()) throw ApiError(r.status, path + ": odpowiedz nie jest JSON");
    return j;
}

std::optional<HttpResponse> Api::get_document(const std::string& path, long not_yet) {
    HttpResponse r = call("GET", path, "", true, true);
    if (r.status == 400 && has(error_codes(r), not_yet)) return std::nullopt;
    if (r.status < 200 || r.status >= 300)
        throw ApiError(r.status, path + ": " + error_text(r), error_codes(r));
    return r;
}

}  // namespace ksef
