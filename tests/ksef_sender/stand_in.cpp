// See stand_in.h. A thread accepts connections and gives each its own thread, which serves its
// requests one after the other while the client keeps the connection open (as the service
// does: HTTP/1.1 keep-alive), until the client closes it, it stays idle past the read deadline,
// or the object is destroyed. The accept loop ends after a bounded number of connections.
#include "stand_in.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "ksef_sender/api.h"
#include "ksef_sender/crypto.h"
#include "ksef_sender/ksef_number.h"
#include "platform/xml/xml.h"

namespace ksef_test {

using nlohmann::json;

// Types the server's state holds (named, since the state is no local type).
namespace stand_in_detail {

// It counts accepted connections over the object's whole life, not those open at once; an accept
// that fails is not counted.
constexpr int kMaxConnections = 20000;
// Used in two ways: as the silence read_request allows, and, divided by 1000, as the socket
// timeout in whole seconds. Below 1000 the division would give zero, which the socket options take
// as no timeout at all.
constexpr int kReadTimeoutMs = 5000;

// Gives the moment in UTC with a fixed layout: 1700000000123 ms becomes
// "2023-11-14T22:13:20.123Z". Others cut it by position: the first 10 characters are the date, and
// the fraction starts at index 20.
std::string iso(std::chrono::system_clock::time_point t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    std::time_t s = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // gmtime_r fills the local tm; gmtime would share one static buffer between threads.
    gmtime_r(&s, &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    return out;
}

// Milliseconds since the epoch of an ISO 8601 moment the checks above took as one.
long long from_ms(const std::string& t) {
    // The optional is read without a test, so t must be a moment iso_seconds accepts. The metadata
    // query checks the client's "from" before it comes here; the stored moments were written by
    // iso().
    long long ms = *ksef::iso_seconds(t) * 1000;
    // With a point at index 19, the three digits after it are added as milliseconds:
    // "2023-11-14T22:13:20.123Z" adds 123.
    if (t.size() > 20 && t[19] == '.') ms += std::atoi(t.substr(20, 3).c_str());
    return ms;
}

std::string hex_upper(std::string_view bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned: as a signed char, one from 0x80 up would be negative and
    // index before the digit table. 0xAF gives "AF", high half first.
    for (unsigned char c : bytes) {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// A reference number of the documented form: YYYYMMDD-XX-10HEX-10HEX-2HEX.
std::string reference(const std::string& kind) {
    // 11 random bytes give exactly the 22 hex digits the three last groups need (10 + 10 + 2).
    std::string r = hex_upper(ksef::random_bytes(11));
    std::string date = iso(std::chrono::system_clock::now()).substr(0, 10);
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    return date + "-" + kind + "-" + r.substr(0, 10) + "-" + r.substr(10, 10) + "-" +
           r.substr(20, 2);
}

// n random bytes make 2n hex digits, of which the first n are kept, so the text has n characters
// carrying 4 random bits each.
std::string random_text(size_t n) {
    return hex_upper(ksef::random_bytes(n)).substr(0, n);
}

// Owns one reference to the key and one to the certificate. Copying is deleted because two
// destructors would then free the same pair; both free functions accept null, so a Key not yet
// filled can be destroyed.
struct Key {
    EVP_PKEY* pkey = nullptr;
    X509* cert = nullptr;
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() {
        X509_free(cert);
        EVP_PKEY_free(pkey);
    }
};

// A certificate the key listing shows: its key, validity and uses; accepted: the system takes
// what was encrypted with it (a current key).
struct Listed {
    // Held by pointer because a Key can be neither copied nor moved, while the vector has to move
    // its elements as it grows.
    std::unique_ptr<Key> key;
    std::string usage;  // "KsefTokenEncryption" or "SymmetricKeyEncryption"
    std::string valid_from, valid_to, id;
    bool accepted = false;
};

EVP_PKEY* pool_key(int n);

// A certificate of the key; the TLS one (n == 0) for the loopback address, signed by itself.
void make_certificate(Key& k, bool for_tls, long valid_from_s, long valid_to_s, long serial) {
    k.cert = X509_new();
    // The version field counts from zero: 2 means X.509 v3, which the extensions added below need.
    X509_set_version(k.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(k.cert), serial);
    // Both limits are offsets in seconds from now; a negative one lies in the past, so -86400 is a
    // day ago.
    X509_gmtime_adj(X509_getm_notBefore(k.cert), valid_from_s);
    X509_gmtime_adj(X509_getm_notAfter(k.cert), valid_to_s);
    X509_set_pubkey(k.cert, k.pkey);
    X509_NAME* name = X509_get_subject_name(k.cert);
    const char* cn = for_tls ? "127.0.0.1" : "Ministerstwo Finansow (stand-in)";
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                               -1, -1, 0);
    // The issuer is the certificate's own subject, and the key that signs below is its own, which
    // makes it self-signed.
    X509_set_issuer_name(k.cert, name);
    if (for_tls) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, k.cert, k.cert, nullptr, nullptr, 0);
        // A client that connects to an address compares it with the IP entries of the alternative
        // names, so the common name alone would not do. CA:TRUE lets the same certificate serve as
        // the trust root the client loads.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            X509_add_ext(k.cert, ext, -1);
            // X509_add_ext stores a copy, so the extension made here is still ours to free.
            X509_EXTENSION_free(ext);
        }
    }
    // Signing comes last because the signature covers the fields set above; a change after it
    // would make the signature wrong.
    X509_sign(k.cert, k.pkey, EVP_sha256());
}

// Key n of the process's pool (0 the TLS key). The first keys are read from the test keys
// kept beside this file (KSEF_STAND_IN_KEYS, made once with openssl genpkey, of no use but to
// the stand-in): making a 2048-bit key takes most of a second of processor time, and every test
// process and server run would make its own. A key past those kept is made at its first use.
EVP_PKEY* pool_key(int n) {
    // The pool owns one reference to each key until the process ends. A Key takes a further one in
    // take_key, so the order in which they go away does not matter.
    struct Pool {
        std::map<int, EVP_PKEY*> keys;
        ~Pool() {
            for (auto& [n, k] : keys) EVP_PKEY_free(k);
        }
    };
    static std::mutex mu;
    static Pool pool;
    std::lock_guard<std::mutex> g(mu);
    // The initializer of this static runs once per process, on the first call and with the lock
    // held; the value itself means nothing. If the file cannot be opened the pool starts empty and
    // keys are made on demand.
    static const bool loaded = [] {
        if (FILE* f = std::fopen(KSEF_STAND_IN_KEYS, "r")) {
            // A key's number is its place in the file, so the first one read becomes key 0, the
            // TLS key. Reordering the file would change which key plays which part.
            for (int i = 0;; ++i) {
                EVP_PKEY* k = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
                if (!k) break;
                pool.keys[i] = k;
            }
            std::fclose(f);
            ERR_clear_error();  // the end of the file, read as a failed key
        }
        return true;
    }();
    (void)loaded;
    // For a new n, operator[] inserts a null entry, and the reference lets the next line fill it
    // in place. If making the key fails, the entry stays null and the next call tries again.
    EVP_PKEY*& k = pool.keys[n];
    if (!k) k = EVP_RSA_gen(2048);
    if (!k) throw std::runtime_error("no key");
    return k;
}

// Fills k with pool key n and a fresh certificate. The extra reference is needed because ~Key
// frees one; without it the pool's own would be given up. The serial is n + 1, so key 0 gets
// serial 1.
void take_key(Key& k, int n, bool for_tls, long valid_from_s, long valid_to_s) {
    k.pkey = pool_key(n);
    EVP_PKEY_up_ref(k.pkey);
    make_certificate(k, for_tls, valid_from_s, valid_to_s, n + 1);
}

std::string der_of(X509* cert) {
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself, which is why it must go back
    // through OPENSSL_free once copied.
    int n = i2d_X509(cert, &der);
    std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(n));
    OPENSSL_free(der);
    return out;
}

// Gives nothing when any step fails, such as a ciphertext made for another key, so callers can
// answer with an error instead of catching one. The sender must use OAEP with SHA-256 both as its
// digest and in MGF1, or the padding does not match.
std::optional<std::string> rsa_decrypt(EVP_PKEY* key, std::string_view in) {
    EVP_PKEY_CTX* c = EVP_PKEY_CTX_new(key, nullptr);
    size_t len = 0;
    std::optional<std::string> out;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    // The last call of the chain passes no output buffer and only asks for a length. That is an
    // upper bound; the second decrypt sets len to the true length, hence the resize after it.
    if (c && EVP_PKEY_decrypt_init(c) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(c, RSA_PKCS1_OAEP_PADDING) == 1 &&
        EVP_PKEY_CTX_set_rsa_oaep_md(c, EVP_sha256()) == 1 &&
        EVP_PKEY_CTX_set_rsa_mgf1_md(c, EVP_sha256()) == 1 &&
        EVP_PKEY_decrypt(c, nullptr, &len, p, in.size()) == 1) {
        std::string buf(len, '\0');
        if (EVP_PKEY_decrypt(c, reinterpret_cast<unsigned char*>(buf.data()), &len, p, in.size()) ==
            1) {
            buf.resize(len);
            out = buf;
        }
    }
    EVP_PKEY_CTX_free(c);
    return out;
}

// One parsed HTTP request. Header names are stored in lower case by read_request, which bearer()
// relies on; path excludes the query, and query excludes its question mark.
struct Request {
    std::string method, path, query, body;
    std::map<std::string, std::string> headers;
    // Cuts the 7 characters of "Bearer " off. A missing header or another scheme gives an empty
    // text, which finds nothing in the token maps, since their keys start with "op-", "acc-" or
    // "ref-".
    std::string bearer() const {
        auto it = headers.find("authorization");
        if (it == headers.end() || it->second.rfind("Bearer ", 0) != 0) return {};
        return it->second.substr(7);
    }
};

// What handle() decides and serve_one() writes out. With status 204 neither type nor body is sent,
// and delay_ms is set by serve_one() after the request was handled.
struct Response {
    int status = 200;
    std::string body, type = "application/json";
    std::vector<std::string> headers;
    bool drop = false;  // close the connection without an answer
    int delay_ms = 0;   // the answer waits this long
};

Response json_answer(int status, const json& j) {
    Response r;
    r.status = status;
    r.body = j.dump();
    return r;
}

// Wraps one error in the nested form used throughout: exception, then exceptionDetailList with a
// single entry. "details" is present even when there are none, as an empty array; serviceCode is
// random at each call.
Response error(int status, int code, const std::string& text,
               std::vector<std::string> details = {}) {
    json d = {{"exceptionCode", code}, {"exceptionDescription", text}, {"details", details}};
    return json_answer(
        status, {{"exception",
                  {{"exceptionDetailList", json::array({d})}, {"serviceCode", random_text(8)}}}});
}

// One record serves both directions: invoices judged in a session and those put in by
// add_received. ksef and stored_at are filled only once an invoice is accepted.
struct Invoice {
    std::string reference, hash, ksef, number, issue_date, seller, buyer, xml, received_at,
        stored_at;
    int code = 0;  // 0 in progress, 200, 4xx
    std::string description;
    std::vector<std::string> details;
    json extensions;
    // Counts the reads of this invoice's single status; the first processing_polls of them are
    // answered as still in progress.
    int polls = 0;
    size_t ordinal = 0;
};

// key and iv are the raw bytes already decrypted (32 and 16), not their base64 form. nip is the
// owner: a token of another nip is told the session does not exist. add_sent leaves key and iv
// empty, which works because its session is closed.
struct Session {
    std::string reference, key, iv, nip;
    bool open = true;
    std::vector<Invoice> invoices;
};

}  // namespace stand_in_detail

using namespace stand_in_detail;

// mu guards the state that requests and the public methods share. The paths, port, TLS key and
// context are set before the accept thread starts and only read afterwards. connections needs no
// lock: the accept thread alone uses it until the destructor has joined that thread.
struct StandIn::Impl {
    std::string folder, token, ca_path, schema, catalog;
    Key tls;
    std::vector<Listed> listed;  // the key listing, rebuilt at every rotation
    // Chooses the numbers of the current keys in list_keys: 2 + 2r and 3 + 2r after r rotations.
    int rotations = 0;
    struct Connection {
        std::thread thread;
        // Shared between the thread, which sets it as its last act, and this record, which may
        // move within the vector or be erased.
        std::shared_ptr<std::atomic<bool>> ended;
    };
    std::vector<Connection> connections;
    SSL_CTX* ctx = nullptr;
    int listen_fd = -1;
    int port = 0;
    std::thread thread;
    // Atomic because the accept loop, the reads and the delay loop look at it without taking mu.
    std::atomic<bool> stop{false};
    // Written to once the server stops: every wait on the listening socket or a connection
    // ends then, not at its next look at `stop`.
    int wake[2] = {-1, -1};
    // Mutable so that the const accessors can lock it.
    mutable std::mutex mu;
    // Several of its fields are counters that handle() lowers as faults fire, so this copy drifts
    // from what the test passed in.
    Faults faults;
    int invoice_posts = 0;
    int request_count = 0;
    std::map<std::string, long long> challenges;         // challenge -> timestampMs
    std::map<std::string, std::string> auth_ops;         // operation token -> nip ("" : refused)
    std::map<std::string, std::string> access, refresh;  // token -> nip
    std::map<std::string, Session> sessions;
    std::vector<Accepted> accepted_list;
    std::map<std::string, int> numbered;  // hash -> times numbered
    struct Original {
        std::string ksef, session;
    };
    std::map<std::string, Original> seller_numbers;  // seller NIP + invoice number
    int metadata_queries = 0;
    std::vector<Invoice> received;  // invoices others sent to our buyers
    std::vector<std::string> upo_list;
    std::chrono::system_clock::time_point last_stamp{};

    // Must be called with mu held, since it reads and moves last_stamp.
    std::chrono::system_clock::time_point next_stamp() {
        // Moments are given to the millisecond: each one at least a millisecond after the last.
        auto now = std::chrono::system_clock::now();
        // A full millisecond is added, so the texts differ even after iso() cuts off the rest:
        // after 12.5004 s, a call at 12.5006 s gets 12.5014 s, printed as .501 rather than a
        // second .500.
        if (now < last_stamp + std::chrono::milliseconds(1))
            now = last_stamp + std::chrono::milliseconds(1);
        last_stamp = now;
        return now;
    }

    // The number is NIP, date, 12 hex digits and a checksum computed over everything before the
    // last dash. With a 10-digit NIP that part is 32 characters long, a layout the bad_number_date
    // fault in judge() cuts by position.
    std::string ksef_number(const std::string& nip) {
        std::string date = iso(std::chrono::system_clock::now()).substr(0, 10);
        date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
        std::string data = nip + "-" + date + "-" + hex_upper(ksef::random_bytes(6));
        return data + "-" + ksef::ksef_crc8_hex(data);
    }

    // Builds the confirmation from the session and one accepted invoice; for one that was not
    // accepted, ksef and stored_at would be empty. The XML declaration ends with the first line
    // break, which is where handle() puts its padding.
    std::string upo(const Session& s, const Invoice& inv) {
        std::string date = inv.issue_date;
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Potwierdzenie xmlns=\"http://upo.schematy.mf.gov.pl/KSeF/v4-3\">\n"
               "<NazwaPodmiotuPrzyjmujacego>Ministerstwo Finansów</NazwaPodmiotuPrzyjmujacego>\n"
               "<NumerReferencyjnySesji>" +
               s.reference +
               "</NumerReferencyjnySesji>\n"
               "<Uwierzytelnienie><IdKontekstu><Nip>" +
               s.nip +
               "</Nip></IdKontekstu>"
               "<SkrotDokumentuUwierzytelniajacego>" +
               ksef::sha256_base64(s.reference) +
               "</SkrotDokumentuUwierzytelniajacego></Uwierzytelnienie>\n"
               "<NazwaStrukturyLogicznej>Schemat_FA(3)_v1-0E.xsd</NazwaStrukturyLogicznej>\n"
               "<KodFormularza>FA (3)</KodFormularza>\n"
               "<Dokument><NipSprzedawcy>" +
               inv.seller +
               "</NipSprzedawcy>"
               "<NumerKSeFDokumentu>" +
               inv.ksef +
               "</NumerKSeFDokumentu>"
               "<NumerFaktury>" +
               inv.number +
               "</NumerFaktury>"
               "<DataWystawieniaFaktury>" +
               date +
               "</DataWystawieniaFaktury>"
               "<DataPrzeslaniaDokumentu>" +
               inv.received_at +
               "</DataPrzeslaniaDokumentu>"
               "<DataNadaniaNumeruKSeF>" +
               inv.stored_at +
               "</DataNadaniaNumeruKSeF>"
               "<SkrotDokumentu>" +
               inv.hash +
               "</SkrotDokumentu>"
               "<TrybWysylki>Online</TrybWysylki></Dokument>\n"
               "</Potwierdzenie>\n";
    }

    // Code 0 is shown as 150, in progress. The KSeF number and the storage dates appear only with
    // code 200, so a caller can show an accepted invoice as pending by passing a copy whose code
    // is 0.
    json invoice_status(const Invoice& inv) const {
        json st = {{"code", inv.code == 0 ? 150 : inv.code},
                   {"description", inv.code == 0 ? "Trwa przetwarzanie" : inv.description}};
        // Details and extensions are left out when there are none, rather than sent as empty or
        // null.
        if (!inv.details.empty()) st["details"] = inv.details;
        if (!inv.extensions.is_null()) st["extensions"] = inv.extensions;
        json j = {{"ordinalNumber", inv.ordinal},
                  {"referenceNumber", inv.reference},
                  {"invoiceHash", inv.hash},
                  {"invoicingDate", inv.received_at},
                  {"status", st}};
        if (!inv.number.empty()) j["invoiceNumber"] = inv.number;
        if (inv.code == 200) {
            j["ksefNumber"] = inv.ksef;
            j["acquisitionDate"] = inv.stored_at;
            j["permanentStorageDate"] = inv.stored_at;
        }
        return j;
    }

    // Checks one invoice as the system does and gives it its outcome.
    void judge(Session& s, Invoice& inv) {
        // The checks run in a fixed order and the first that fails decides: schema, seller,
        // duplicate. The fields are read before the verdict, so an invoice refused by the schema
        // can still show its number; a text that does not parse leaves them empty.
        platform::xml::Validation v = platform::xml::validate_text(inv.xml, schema, catalog);
        auto doc = platform::xml::Document::load_text(inv.xml);
        if (doc) {
            inv.number = doc->root().child_text("Fa/P_2").value_or("");
            inv.issue_date = doc->root().child_text("Fa/P_1").value_or("");
            inv.seller = doc->root().child_text("Podmiot1/DaneIdentyfikacyjne/NIP").value_or("");
            inv.buyer = doc->root().child_text("Podmiot2/DaneIdentyfikacyjne/NIP").value_or("");
        }
        // A schema that did not load is a broken setup, not a bad invoice. The exception becomes a
        // 500 answer when a request led here, and reaches the caller of add_sent otherwise.
        if (!v.schema_loaded) throw std::runtime_error("FA(3) schema missing");
        if (!v.valid) {
            inv.code = 450;
            inv.description = "Błąd weryfikacji semantyki dokumentu faktury";
            inv.details = v.errors;
            return;
        }
        // The session's nip comes from the access token, so a client may only send invoices it
        // issued itself.
        if (inv.seller != s.nip) {
            inv.code = 410;
            inv.description = "Nieprawidłowy zakres uprawnień";
            return;
        }
        // The key is the pair, such as "1111111111|FV/1": two sellers may use the same number. The
        // content is not compared, so a changed invoice under a used number is a duplicate too.
        auto known = seller_numbers.find(inv.seller + "|" + inv.number);
        if (known != seller_numbers.end()) {
            inv.code = 440;
            inv.description = "Duplikat faktury";
            inv.details = {
                "Duplikat faktury. Faktura o numerze KSeF: " + known->second.ksef +
                " została już prawidłowo przesłana do systemu w sesji: " + known->second.session};
            // The same two values as in the sentence above, in fields a client can read without
            // taking the text apart.
            inv.extensions = {{"originalSessionReferenceNumber", known->second.session},
                              {"originalKsefNumber", known->second.ksef}};
            return;
        }
        inv.code = 200;
        inv.description = "Sukces";
        inv.ksef = ksef_number(inv.seller);
        // With a 10-digit NIP, characters 0 to 10 are the NIP and its dash, 11 to 18 the date, and
        // 19 to 31 the second dash and the 12 hex digits. Only the date is replaced, then the
        // checksum is computed anew.
        if (faults.bad_number_date) {
            // A date part no calendar has, with its checksum right.
            std::string data = inv.ksef.substr(0, 11) + "20261399" + inv.ksef.substr(19, 13);
            inv.ksef = data + "-" + ksef::ksef_crc8_hex(data);
        }
        // Repeats the number of the invoice accepted last, so it needs one accepted before. It
        // runs after the date fault and overrides it when both are set.
        if (faults.same_number && !accepted_list.empty())
            inv.ksef = accepted_list.back().ksef_number;
        // Recorded only on acceptance: an invoice refused above can be corrected and sent again
        // under the same number.
        seller_numbers[inv.seller + "|" + inv.number] = {inv.ksef, s.reference};
        inv.stored_at = iso(next_stamp());
        // Sending the same bytes again ends as a duplicate above and does not reach this line, so
        // a test can use the count to show an invoice was numbered once.
        numbered[inv.hash]++;
        accepted_list.push_back({inv.ksef, inv.number, inv.hash, inv.seller});
    }

    // The listing: for each use an expired certificate and one valid only from next month (of
    // a key the system does not take), listed first, then the current one. Keys change at each
    // rotation (the old ones are withdrawn: no longer listed, refused with 21470).
    void list_keys() {
        // This drops the old certificates, but the pool keeps its own references to their keys.
        listed.clear();
        // from_s and to_s are seconds from now. They set the validity inside the certificate and,
        // through iso(), the texts of the listing, so the two agree but for the moment between the
        // two clock reads.
        auto add = [&](int key, const char* usage, long from_s, long to_s, bool accepted) {
            Listed l;
            l.key = std::make_unique<Key>();
            take_key(*l.key, key, false, from_s, to_s);
            auto now = std::chrono::system_clock::now();
            l.valid_from = iso(now + std::chrono::seconds(from_s));
            l.valid_to = iso(now + std::chrono::seconds(to_s));
            l.usage = usage;
            l.id = ksef::public_key_id(der_of(l.key->cert));
            l.accepted = accepted;
            listed.push_back(std::move(l));
        };
        const long day = 86400;
        for (const char* usage : {"KsefTokenEncryption", "SymmetricKeyEncryption"}) {
            // Key 1 stands behind the expired and the future entries of both uses. They are listed
            // with accepted false, so accepted_key passes over them even when a client names their
            // id.
            add(1, usage, -400 * day, -day, false);
            add(1, usage, 30 * day, 400 * day, false);
        }
        // Before any rotation the current keys are 2 and 3, after the first 4 and 5, so they do
        // not meet key 0 (TLS) or key 1 (the unusable entries). A number past the kept keys costs
        // the making of a new one.
        add(2 + 2 * rotations, "KsefTokenEncryption", -day, 365 * day, true);
        add(3 + 2 * rotations, "SymmetricKeyEncryption", -day, 365 * day, true);
    }
    // The current key of a use for what names it by id (none named: the current one); null
    // when the id is unknown or withdrawn.
    EVP_PKEY* accepted_key(const std::string& usage, const json& id) {
        // The use must match as well, so the id of a token key does not open a session. The
        // pointer is borrowed; the caller must not free it.
        for (const Listed& l : listed)
            if (l.usage == usage && l.accepted && (id.is_null() || id == l.id)) return l.key->pkey;
        return nullptr;
    }
    void rotate_keys() {
        // The count goes up first because list_keys derives the key numbers from it. During a
        // request this runs with mu held.
        ++rotations;
        list_keys();
    }

    Response handle(const Request& rq);
    void serve();
    void serve_one(int fd);
};

// Answers one request. mu is held throughout, so requests of different connections are handled one
// at a time, and the helpers called here take no lock themselves. Routes are tried from top to
// bottom, first those without an access token. A field of the wrong JSON type throws, which
// serve_one() turns into a 500.
Response StandIn::Impl::handle(const Request& rq) {
    std::lock_guard<std::mutex> g(mu);
    // Counted before any fault or path test, so refused requests count as well.
    ++request_count;
    // A value of 2 refuses the next two requests, whatever their path, and then the fault is over.
    if (faults.rate_limited > 0) {
        --faults.rate_limited;
        Response r = error(429, 429, "Too Many Requests", {"Przekroczono limit zapytań."});
        r.headers.push_back("Retry-After: 1");
        return r;
    }
    if (rq.path.rfind("/v2/", 0) != 0) return error(404, 404, "Nie znaleziono");
    // Drops the 3 characters of "/v2" and keeps the slash: "/v2/sessions/online" becomes
    // "/sessions/online".
    std::string p = rq.path.substr(3);
    // Splits the path after its first slash: "/sessions/online/X/close" gives sessions, online, X,
    // close. A slash at the end adds an empty last part, so such a path fails the tests on the
    // number of parts.
    auto parts = [&] {
        std::vector<std::string> out;
        size_t i = 1;
        while (i <= p.size()) {
            size_t j = p.find('/', i);
            if (j == std::string::npos) j = p.size();
            out.push_back(p.substr(i, j - i));
            i = j + 1;
        }
        return out;
    }();
    const std::string& m = rq.method;
    // Calls without an access token.
    if (m == "GET" && p == "/security/public-key-certificates") {
        json list = json::array();
        for (const Listed& l : listed) {
            std::string der = der_of(l.key->cert);
            list.push_back({{"certificate", ksef::base64_encode(der)},
                            {"certificateId", ksef::sha256_base64(der)},
                            {"publicKeyId", l.id},
                            {"validFrom", l.valid_from},
                            {"validTo", l.valid_to},
                            {"usage", {l.usage}}});
        }
        // The rotation comes after the list was built, so the client receives keys that are
        // already withdrawn and gets 21470 when it names one of them.
        if (faults.rotate_after_listing > 0) {
            --faults.rotate_after_listing;
            rotate_keys();
        }
        return json_answer(200, list);
    }
    if (m == "POST" && p == "/auth/challenge") {
        // The entries of the detail list are plain strings here instead of objects, a shape the
        // client's error reading has to survive.
        if (faults.string_errors)
            return json_answer(
                400, {{"exception", {{"exceptionDetailList", json::array({"zla", "prosba"})}}}});
        auto now = std::chrono::system_clock::now();
        long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
        std::string ch = reference("CR");
        // The same milliseconds that go out as timestampMs are kept, because the client must
        // encrypt them together with its token.
        challenges[ch] = ms;
        json out = {{"challenge", ch},
                    {"timestamp", iso(now)},
                    {"timestampMs", ms},
                    {"clientIp", "127.0.0.1"}};
        // 1e30 fits no 64-bit integer. Only the answer is changed; the stored challenge keeps the
        // true time.
        if (faults.huge_timestamp) out["timestampMs"] = 1e30;
        return json_answer(200, out);
    }
    if (m == "POST" && p == "/auth/ksef-token") {
        // With exceptions turned off, a broken body parses to a discarded value, which is not an
        // object and so ends in the 400 below.
        json b = json::parse(rq.body, nullptr, false);
        if (!b.is_object() || !b.contains("challenge") || !b.contains("encryptedToken") ||
            !b.contains("contextIdentifier"))
            return error(400, 21405, "Błąd walidacji danych wejściowych");
        std::string ch = b["challenge"].get<std::string>();
        auto it = challenges.find(ch);
        if (it == challenges.end()) return error(400, 21405, "Nieznany challenge");
        // A request without publicKeyId passes null, which accepted_key answers with the current
        // key.
        EVP_PKEY* key = accepted_key("KsefTokenEncryption", b.value("publicKeyId", json()));
        if (!key)
            return error(
                400, 21470,
                "Przesłany identyfikator klucza jest nieznany lub wskazuje na wycofany klucz.");
        auto enc_token = ksef::base64_decode(b["encryptedToken"].get<std::string>());
        std::optional<std::string> plain;
        if (enc_token) plain = rsa_decrypt(key, *enc_token);
        // The plain text must be the token, a bar and the challenge's milliseconds, such as
        // "abc|1700000000123", so an old ciphertext does not fit a new challenge.
        bool good = plain && *plain == token + "|" + std::to_string(it->second);
        // A challenge serves one attempt, whether the token was right or wrong. The refusals above
        // return earlier and leave it usable.
        challenges.erase(it);
        std::string op = "op-" + random_text(40);
        // A wrong token is not refused here: the operation is stored with an empty nip and
        // answered with 202 like a good one. The failure shows as code 450 when the client asks
        // for the status, and as 401 if it tries to redeem.
        auth_ops[op] = good ? b["contextIdentifier"].value("value", std::string()) : std::string();
        return json_answer(
            202,
            {{"referenceNumber", reference("AU")},
             {"authenticationToken",
              {{"token", op},
               {"validUntil", iso(std::chrono::system_clock::now() + std::chrono::minutes(10))}}}});
    }
    if (m == "GET" && parts.size() == 2 && parts[0] == "auth") {
        // The operation is found by its bearer token; the reference number in the path is not
        // looked at.
        auto it = auth_ops.find(rq.bearer());
        if (it == auth_ops.end()) return error(401, 401, "Brak uwierzytelnienia");
        int code = it->second.empty() ? 450 : 200;
        json st = {{"code", code},
                   {"description", code == 200 ? "Uwierzytelnianie zakończone sukcesem"
                                               : "Uwierzytelnianie zakończone niepowodzeniem"}};
        if (code != 200) st["details"] = {"Nieprawidłowy token."};
        return json_answer(
            200, {{"startDate", iso(std::chrono::system_clock::now())},
                  {"authenticationMethod", "Token"},
                  {"authenticationMethodInfo",
                   {{"category", "Token"}, {"code", "token.ksef"}, {"displayName", "Token KSeF"}}},
                  {"status", st}});
    }
    if (m == "POST" && p == "/auth/token/redeem") {
        auto it = auth_ops.find(rq.bearer());
        if (it == auth_ops.end() || it->second.empty())
            return error(401, 401, "Brak uwierzytelnienia");
        // Copied before the erase, which destroys the entry that it points into.
        std::string nip = it->second;
        // An operation can be redeemed once: afterwards its token is unknown to the status call as
        // well.
        auth_ops.erase(it);
        std::string a = "acc-" + random_text(40), r = "ref-" + random_text(40);
        access[a] = nip;
        refresh[r] = nip;
        // This time is only announced. An access token stops working here when the unauthorized
        // fault erases it, not when the clock passes it.
        auto until = iso(std::chrono::system_clock::now() + std::chrono::minutes(15));
        return json_answer(200, {{"accessToken", {{"token", a}, {"validUntil", until}}},
                                 {"refreshToken", {{"token", r}, {"validUntil", until}}}});
    }
    if (m == "POST" && p == "/auth/token/refresh") {
        // The refresh token stays in the map and can be used again; each use adds an access token
        // and leaves the earlier ones working.
        auto it = refresh.find(rq.bearer());
        if (it == refresh.end()) return error(401, 401, "Brak uwierzytelnienia");
        std::string a = "acc-" + random_text(40);
        access[a] = it->second;
        return json_answer(
            200,
            {{"accessToken",
              {{"token", a},
               {"validUntil", iso(std::chrono::system_clock::now() + std::chrono::minutes(15))}}}});
    }
    // Calls with an access token.
    auto who = access.find(rq.bearer());
    // Whatever follows needs a known access token, so an unknown path without one is answered 401,
    // not 404.
    if (who == access.end()) return error(401, 401, "Brak uwierzytelnienia");
    // The token is erased, not just refused once, so a retry with the same one fails too: the
    // client has to refresh or log in again.
    if (faults.unauthorized > 0) {
        --faults.unauthorized;
        access.erase(who);
        return error(401, 401, "Token wygasł");
    }
    std::string nip = who->second;
    if (m == "POST" && p == "/sessions/online") {
        json b = json::parse(rq.body, nullptr, false);
        if (!b.is_object() || !b.contains("encryption") || !b.contains("formCode"))
            return error(400, 21405, "Błąd walidacji danych wejściowych");
        if (b["formCode"].value("systemCode", std::string()) != "FA (3)")
            return error(400, 21405, "Nieobsługiwany formularz");
        EVP_PKEY* pkey =
            accepted_key("SymmetricKeyEncryption", b["encryption"].value("publicKeyId", json()));
        if (!pkey)
            return error(
                400, 21470,
                "Przesłany identyfikator klucza jest nieznany lub wskazuje na wycofany klucz.");
        auto k = ksef::base64_decode(b["encryption"].value("encryptedSymmetricKey", std::string()));
        auto iv = ksef::base64_decode(b["encryption"].value("initializationVector", std::string()));
        std::optional<std::string> key;
        if (k) key = rsa_decrypt(pkey, *k);
        // AES-256 takes a 32-byte key and CBC a 16-byte initialization vector. Bad base64 and a
        // key that could not be decrypted end here too.
        if (!key || key->size() != 32 || !iv || iv->size() != 16)
            return error(400, 21405, "Nieprawidłowy klucz szyfrujący");
        Session s;
        s.reference = reference("SO");
        s.key = *key;
        s.iv = *iv;
        s.nip = nip;
        sessions[s.reference] = s;
        return json_answer(
            201, {{"referenceNumber", s.reference},
                  {"validUntil", iso(std::chrono::system_clock::now() + std::chrono::hours(12))}});
    }
    if (parts.size() >= 2 && parts[0] == "sessions") {
        // Two path shapes share this block: "/sessions/online/REF/..." for sending and closing,
        // with the reference third, and "/sessions/REF/..." for reading, with it second.
        std::string sref = parts[1] == "online" && parts.size() >= 3 ? parts[2] : parts[1];
        auto sit = sessions.find(sref);
        // A session of another nip gets the same answer as one that does not exist.
        if (sit == sessions.end() || sit->second.nip != nip)
            return error(400, 21173, "Brak sesji o wskazanym numerze referencyjnym.");
        Session& s = sit->second;
        if (m == "POST" && parts.size() == 4 && parts[3] == "invoices") {
            if (!s.open)
                return error(400, 21180, "Status sesji nie pozwala na wykonanie operacji.");
            ++invoice_posts;
            bool drop = false;
            // The value n hits the n-th invoice post from when it was set: 3 lets two pass, fails
            // the third and then rests at 0, off. Nothing is stored for the failed post, and the
            // counters below do not move for it.
            if (faults.error_on_invoice > 0 && --faults.error_on_invoice == 0)
                return error(500, 500, "Wewnętrzny błąd serwera");
            if (faults.refuse_on_invoice > 0 && --faults.refuse_on_invoice == 0) {
                if (faults.refuse_status == 403) return error(403, 403, "Brak uprawnień");
                return error(faults.refuse_status, faults.refuse_code,
                             "Odmowa (" + std::to_string(faults.refuse_code) + ")");
            }
            // Only the answer is lost: the invoice is still judged and kept, and the connection
            // closes after that. The client cannot tell this from a request that never arrived,
            // and sending again brings 440. A post refused further down is answered as usual.
            if (faults.drop_on_invoice > 0 && --faults.drop_on_invoice == 0) drop = true;
            json b = json::parse(rq.body, nullptr, false);
            if (!b.is_object()) return error(400, 21405, "Błąd walidacji danych wejściowych");
            auto content = ksef::base64_decode(b.value("encryptedInvoiceContent", std::string()));
            // The hash and size of the ciphertext are compared before decryption, those of the
            // plain invoice after it, so each error says which of the two layers was wrong.
            if (!content ||
                ksef::sha256_base64(*content) != b.value("encryptedInvoiceHash", std::string()) ||
                content->size() != b.value("encryptedInvoiceSize", size_t(0)))
                return error(400, 21405, "Skrót lub rozmiar zaszyfrowanej faktury nie zgadza się");
            auto plain = ksef::aes256_cbc_decrypt(*content, s.key, s.iv);
            if (!plain) return error(400, 21405, "Nie można odszyfrować faktury");
            if (ksef::sha256_base64(*plain) != b.value("invoiceHash", std::string()) ||
                plain->size() != b.value("invoiceSize", size_t(0)))
                return error(400, 21405, "Skrót lub rozmiar faktury nie zgadza się");
            Invoice inv;
            inv.reference = reference("EE");
            inv.hash = b["invoiceHash"].get<std::string>();
            inv.xml = *plain;
            inv.received_at = iso(std::chrono::system_clock::now());
            inv.ordinal = s.invoices.size() + 1;
            // The outcome is settled now, before the answer. A refused invoice also gets 202 and a
            // reference number; the client learns of the refusal only from the status.
            judge(s, inv);
            s.invoices.push_back(inv);
            Response r = json_answer(202, {{"referenceNumber", inv.reference}});
            r.drop = drop;
            return r;
        }
        if (m == "POST" && parts.size() == 4 && parts[3] == "close") {
            // Closing bars further posts. Statuses and confirmations stay readable, as those
            // routes do not test open.
            s.open = false;
            // A client that kept the old public keys meets the withdrawn ones at its next session
            // or login.
            if (faults.rotate_keys_on_close) rotate_keys();
            Response r;
            r.status = 204;
            return r;
        }
        // The listing shows real outcomes at once; processing_polls applies only to the status of
        // a single invoice.
        if (m == "GET" && parts.size() == 3 && parts[2] == "invoices") {
            json list = json::array();
            for (const Invoice& inv : s.invoices) list.push_back(invoice_status(inv));
            return json_answer(200, {{"continuationToken", nullptr}, {"invoices", list}});
        }
        if (m == "GET" && parts.size() == 4 && parts[2] == "invoices") {
            for (Invoice& inv : s.invoices)
                if (inv.reference == parts[3]) {
                    // With processing_polls at 2, the first two reads show the invoice in progress
                    // and the third shows its outcome. The copy is changed, not the stored
                    // invoice.
                    if (inv.polls++ < faults.processing_polls) {
                        Invoice shown = inv;
                        shown.code = 0;
                        return json_answer(200, invoice_status(shown));
                    }
                    Response r = json_answer(200, invoice_status(inv));
                    // Spaces after the JSON value do not change its meaning; they only make the
                    // answer as large as the test wants.
                    r.body.append(faults.status_padding, ' ');
                    return r;
                }
            return error(400, 21405, "Błąd walidacji danych wejściowych.", {"Nieznana faktura"});
        }
        if (m == "GET" && parts.size() == 6 && parts[2] == "invoices" && parts[3] == "ksef" &&
            parts[5] == "upo") {
            if (faults.upo_not_ready > 0) {
                --faults.upo_not_ready;
                return error(400, 21178, "Nie znaleziono UPO dla podanych kryteriów.");
            }
            // Only accepted invoices of this session match, so a number from another session gets
            // 21178.
            for (Invoice& inv : s.invoices)
                if (inv.code == 200 && inv.ksef == parts[4]) {
                    Response r;
                    r.type = "application/xml";
                    r.body = upo(s, inv);
                    // The padding is a comment placed after the first line, because the XML
                    // declaration must stay at the very start of the document.
                    if (faults.upo_padding > 0)
                        r.body.insert(r.body.find("\n") + 1,
                                      "<!--" + std::string(faults.upo_padding, ' ') + "-->\n");
                    // Computed after the padding, over the exact bytes sent. The copy kept for
                    // upos() is the same text, so a test can compare it with what the client
                    // stored.
                    r.headers.push_back("x-ms-meta-hash: " + ksef::sha256_base64(r.body));
                    upo_list.push_back(r.body);
                    return r;
                }
            return error(400, 21178, "Nie znaleziono UPO dla podanych kryteriów.");
        }
    }
    if (m == "POST" && p == "/invoices/query/metadata") {
        json b = json::parse(rq.body, nullptr, false);
        if (!b.is_object() || b.value("subjectType", std::string()) != "Subject2" ||
            !b.contains("dateRange"))
            return error(400, 21405, "Błąd walidacji danych wejściowych");
        // A negative metadata_allowed means no limit, and 0 refuses every query. Refused queries
        // are not counted, but one with a bad "from" or page size is, since the count goes up
        // before those checks.
        if (faults.metadata_allowed >= 0 && metadata_queries >= faults.metadata_allowed) {
            Response r =
                error(429, 429, "Too Many Requests", {"Przekroczono limit 20 żądań na godzinę."});
            r.headers.push_back("Retry-After: 3600");
            return r;
        }
        ++metadata_queries;
        std::string from = b["dateRange"].value("from", std::string());
        if (!ksef::iso_seconds(from))
            return error(400, 21405, "Błąd walidacji danych wejściowych.", {"dateRange.from"});
        int offset = 0, size = 10;
        // Character 4 tells the names apart: "pageOffset=" has O there, "pageSize=" has S. atoi
        // stops at the next ampersand by itself, and a name that is absent leaves its default.
        for (std::string kv : {std::string("pageOffset="), std::string("pageSize=")}) {
            size_t at = rq.query.find(kv);
            if (at != std::string::npos)
                (kv[4] == 'O' ? offset : size) = std::atoi(rq.query.c_str() + at + kv.size());
        }
        if (size < 10 || size > 250 || offset < 0)
            return error(400, 21405, "Błąd walidacji danych wejściowych.", {"pageSize"});
        // A page may hold fewer than asked for (page_cap), as the client must allow.
        if (faults.page_cap > 0 && faults.page_cap < size) size = faults.page_cap;
        // With one_storage_moment set, each invoice reports the moment of the first. front() needs
        // a filled list, which holds at each call: they come from loops over received or its
        // matches, or after a test for empty.
        auto stored = [&](const Invoice& inv) {
            return faults.one_storage_moment ? received.front().stored_at : inv.stored_at;
        };
        // Pointers into received stay good because mu is held and nothing is added during the
        // query. Matches keep the order of arrival, so pages fit together.
        std::vector<const Invoice*> match;
        for (const Invoice& inv : received)
            if (inv.buyer == nip && from_ms(stored(inv)) >= from_ms(from)) match.push_back(&inv);
        json list = json::array();
        // offset counts pages, not invoices: page 1 of size 10 holds matches 10 to 19. A size
        // lowered by page_cap counts here too, so with a cap of 3 page 1 holds matches 3 to 5.
        for (size_t i = static_cast<size_t>(offset) * size;
             i < match.size() && i < static_cast<size_t>(offset + 1) * size; ++i) {
            const Invoice& inv = *match[i];
            list.push_back(
                {{"ksefNumber", inv.ksef},
                 {"invoiceNumber", inv.number},
                 {"issueDate", inv.issue_date},
                 {"invoicingDate", inv.received_at},
                 {"acquisitionDate", stored(inv)},
                 {"permanentStorageDate", stored(inv)},
                 {"seller", {{"nip", inv.seller}}},
                 {"buyer", {{"identifier", {{"type", "Nip"}, {"value", inv.buyer}}}}},
                 {"netAmount", 100.0},
                 {"grossAmount", 123.0},
                 {"vatAmount", 23.0},
                 {"currency", "PLN"},
                 {"invoicingMode", "Online"},
                 {"invoiceType", "Vat"},
                 {"formCode",
                  {{"systemCode", "FA (3)"}, {"schemaVersion", "1-0E"}, {"value", "FA"}}},
                 {"isSelfInvoicing", false},
                 {"hasAttachment", false},
                 {"invoiceHash", inv.hash}});
        }
        // Replaces the whole answer after the query was checked and counted. "-" asks for an empty
        // body, since an empty setting means the fault is off.
        if (!faults.metadata_body.empty()) {
            Response r;
            r.type = "application/json";
            r.body = faults.metadata_body == "-" ? std::string() : faults.metadata_body;
            return r;
        }
        // With 25 matches and size 10, page 1 has more (25 > 20) and page 2 has not (25 > 30
        // fails). more_forever says yes even on an empty page, so a client that goes by this alone
        // would not stop.
        bool more = match.size() > static_cast<size_t>(offset + 1) * size || faults.more_forever;
        json out = {{"hasMore", more}, {"isTruncated", false}, {"invoices", list}};
        // Taken from the last invoice received by anyone, not from this buyer's matches; left out
        // when nothing has been received.
        if (!received.empty()) out["permanentStorageHwmDate"] = stored(received.back());
        if (faults.junk_dates) {
            // Moments of the ISO form but for the 100 000 digits of their second's fraction.
            auto junk = [](const std::string& moment) {
                // The first 20 characters run up to and including the point, so
                // "2023-11-14T22:13:20." is kept and the digits follow.
                return moment.substr(0, 20) + std::string(100000, '9') + "Z";
            };
            out["permanentStorageHwmDate"] = junk(iso(std::chrono::system_clock::now()));
            for (json& i : out["invoices"])
                i["permanentStorageDate"] = junk(i["permanentStorageDate"].get<std::string>());
        }
        return json_answer(200, out);
    }
    // Looks through received, not the sessions. Buyer and seller may both fetch an invoice; for
    // others the answer is the same as for an unknown number.
    if (m == "GET" && parts.size() == 3 && parts[0] == "invoices" && parts[1] == "ksef") {
        for (const Invoice& inv : received)
            if (inv.ksef == parts[2] && (inv.buyer == nip || inv.seller == nip)) {
                // Used up only when the invoice exists and the caller may see it, so requests for
                // wrong numbers do not spend it.
                if (faults.invoice_not_ready > 0) {
                    --faults.invoice_not_ready;
                    return error(400, 21165,
                                 "Faktura o podanym numerze KSeF nie jest jeszcze dostępna.");
                }
                Response r;
                r.type = "application/xml";
                r.body = inv.xml;
                if (faults.altered_downloads > 0) {
                    // Another file than the one the metadata describe (its own hash in the
                    // header).
                    --faults.altered_downloads;
                    r.body += "<!-- zmieniona -->\n";
                }
                r.headers.push_back("x-ms-meta-hash: " + ksef::sha256_base64(r.body));
                return r;
            }
        return error(400, 21164, "Faktura o podanym identyfikatorze nie istnieje.");
    }
    return error(404, 404, "Nie znaleziono");
}

// Reads one request of the connection into rq (what follows it stays in `in`); false when the
// client closed the connection, it stayed idle past the read deadline, or the server stops.
bool read_request(SSL* ssl, int fd, std::string& in, Request& rq, const std::atomic<bool>& stop,
                  int wake_fd) {
    // npos means the blank line after the headers has not arrived yet. need is the length of the
    // whole request: with headers ending at 100 and a Content-Length of 20 it is 100 + 4 + 20 =
    // 124.
    size_t header_end = std::string::npos;
    size_t need = 0;
    auto idle_since = std::chrono::steady_clock::now();
    char buf[16384];
    for (;;) {
        if (header_end == std::string::npos) {
            header_end = in.find("\r\n\r\n");
            if (header_end != std::string::npos) {
                std::string lower = in.substr(0, header_end);
                for (char& c : lower)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                // Searched in a lower-case copy, as header names may come in any case. 15 is the
                // length of the name with its colon, and strtoul skips the space after it; without
                // the header the request ends at the blank line.
                size_t cl = lower.find("content-length:");
                need =
                    header_end + 4 +
                    (cl == std::string::npos ? 0
                                             : std::strtoul(lower.c_str() + cl + 15, nullptr, 10));
            }
        }
        // Tested before any read, because the bytes left over from the previous request may
        // already hold this one complete.
        if (header_end != std::string::npos && in.size() >= need) break;
        // Bounds what one request can make the server hold: past 64 MiB without a complete
        // request, the connection is given up.
        if (in.size() > 64 * 1024 * 1024) return false;
        // Bytes OpenSSL has already decrypted no longer make the socket readable, so polling for
        // them would wait in vain.
        if (SSL_pending(ssl) == 0) {
            // The byte in the wake pipe is never read, so its end stays readable and every waiting
            // thread sees it.
            pollfd p[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
            int ready = ::poll(p, 2, 100);
            if (stop) return false;
            if (ready == 0) {
                // Measured from the last bytes received, so it limits silence, not the length of a
                // slow but steady request.
                if (std::chrono::steady_clock::now() - idle_since >
                    std::chrono::milliseconds(kReadTimeoutMs))
                    return false;
                continue;
            }
            if (ready < 0) return false;
        }
        // A closed connection, a TLS error and the socket's own receive timeout all give zero or
        // less and end the connection.
        int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) return false;
        in.append(buf, static_cast<size_t>(n));
        idle_since = std::chrono::steady_clock::now();
    }
    size_t sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
    // The caller reuses rq for each request, so without this an Authorization header could carry
    // over to a request that has none.
    rq = Request();
    rq.method = in.substr(0, sp1);
    std::string target = in.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t q = target.find('?');
    rq.path = target.substr(0, q);
    if (q != std::string::npos) rq.query = target.substr(q + 1);
    size_t line = in.find("\r\n") + 2;
    while (line < header_end) {
        // The last header line ends at header_end itself, so this search succeeds for every line
        // the loop visits.
        size_t e = in.find("\r\n", line);
        std::string h = in.substr(line, e - line);
        size_t c = h.find(':');
        // A line without a colon is skipped; when a header is repeated, the last value stays.
        if (c != std::string::npos) {
            std::string name = h.substr(0, c);
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            size_t v = h.find_first_not_of(' ', c + 1);
            rq.headers[name] = v == std::string::npos ? "" : h.substr(v);
        }
        line = e + 2;
    }
    rq.body = in.substr(header_end + 4, need - header_end - 4);
    // Removes just this request; the bytes after it belong to the next one.
    in.erase(0, need);
    return true;
}

// Runs in the connection's own thread and owns fd: it does the TLS handshake, answers requests
// until one of the exits, and closes the socket on every path.
void StandIn::Impl::serve_one(int fd) {
    // These bound each blocking call on the socket, including the handshake and the writes, which
    // the wake pipe does not interrupt. The destructor joins this thread, so a stalled client
    // would otherwise hold it up.
    timeval tv{kReadTimeoutMs / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
        // Lives across requests, since it may already hold the start of the next one.
        std::string in;
        Request rq;
        // The connection stays open for the next request, as the service keeps it.
        while (read_request(ssl, fd, in, rq, stop, wake[0])) {
            Response r;
            // An exception that left the thread's function would end the whole process, so it is
            // turned into an answer here.
            try {
                r = handle(rq);
            } catch (const std::exception& e) {
                r = error(500, 500, e.what());
            }
            {
                // The setting is read under the lock but waited out without it, so a delayed
                // answer does not hold up other connections.
                std::lock_guard<std::mutex> g(mu);
                r.delay_ms = faults.delay_ms;
            }
            if (r.delay_ms > 0)
                for (int waited = 0; waited < r.delay_ms && !stop; waited += 50)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (r.drop) break;  // taken in, then the connection drops without an answer
            std::string out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\n";
            // A 204 answer has no body, so it carries neither Content-Type nor Content-Length; the
            // blank line ends it.
            if (r.status != 204)
                out += "Content-Type: " + r.type +
                       "\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\n";
            for (const std::string& h : r.headers) out += h + "\r\n";
            out += "\r\n";
            if (r.status != 204) out += r.body;
            size_t sent = 0;
            // SSL_write takes an int length, so the answer goes out in pieces of at most 1 MiB (1
            // << 20 bytes).
            while (sent < out.size()) {
                int n = SSL_write(ssl, out.data() + sent,
                                  static_cast<int>(std::min<size_t>(out.size() - sent, 1 << 20)));
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            // After a partly sent answer the client could not tell where the next one begins, so
            // the connection is given up.
            if (sent < out.size()) break;
        }
        SSL_shutdown(ssl);
    }
    // SSL_set_fd leaves the descriptor ours, so freeing the SSL object does not close it and the
    // close below is needed.
    SSL_free(ssl);
    ::close(fd);
}

// Runs in the accept thread, the only one that adds to or removes from connections while the
// server lives.
void StandIn::Impl::serve() {
    for (int served = 0; served < kMaxConnections && !stop;) {
        pollfd p[2] = {{listen_fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        // A timeout, an interrupted wait and a wake without a new connection all go back to the
        // loop's test of stop.
        if (::poll(p, 2, 100) <= 0 || !(p[0].revents & POLLIN)) continue;
        int fd = ::accept(listen_fd, nullptr, nullptr);
        if (fd < 0) continue;
        ++served;
        // Threads of connections that ended are joined as new ones come.
        for (auto it = connections.begin(); it != connections.end();)
            if (*it->ended) {
                // The flag is set after serve_one() has returned, so this join hardly waits.
                it->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        // Each thread gets its own copy of the pointer, so the flag lives as long as either side
        // needs it.
        auto ended = std::make_shared<std::atomic<bool>>(false);
        connections.push_back({std::thread([this, fd, ended] {
                                   serve_one(fd);
                                   *ended = true;
                               }),
                               ended});
    }
}

StandIn::StandIn(std::string work_folder, std::string token) : impl_(std::make_unique<Impl>()) {
    Impl& s = *impl_;
    // A client killed in the middle of an answer must not end the process that serves it.
    std::signal(SIGPIPE, SIG_IGN);
    s.folder = std::move(work_folder);
    s.token = std::move(token);
    s.schema = std::string(ZEL_SHARED_DIR) + "/schemas/ksef/schemat_FA(3)_v1-0E.xsd";
    s.catalog = std::string(ZEL_SHARED_DIR) + "/schemas/catalog.xml";
    // The validity starts an hour in the past, so the certificate is already valid when the first
    // client connects.
    take_key(s.tls, 0, true, -3600, 86400L * 30);
    s.list_keys();
    // The TLS certificate is its own issuer, so this one file is all a client needs to trust the
    // server.
    s.ca_path = s.folder + "/stand_in_ca.pem";
    FILE* f = std::fopen(s.ca_path.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + s.ca_path);
    PEM_write_X509(f, s.tls.cert);
    std::fclose(f);
    s.ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(s.ctx, s.tls.cert);
    SSL_CTX_use_PrivateKey(s.ctx, s.tls.pkey);
    // Made before the accept thread starts, since that thread polls its read end. O_CLOEXEC keeps
    // programs the test starts from inheriting it.
    if (::pipe2(s.wake, O_CLOEXEC) != 0) throw std::runtime_error("stand-in cannot make its pipe");
    s.listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // the loopback address only
    // Port 0 lets the kernel pick a free one, so several servers can run at once; getsockname then
    // tells which.
    a.sin_port = 0;
    if (::bind(s.listen_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(s.listen_fd, 16) != 0)
        throw std::runtime_error("stand-in cannot listen");
    socklen_t len = sizeof a;
    ::getsockname(s.listen_fd, reinterpret_cast<sockaddr*>(&a), &len);
    s.port = ntohs(a.sin_port);
    // Started last, when everything the thread reads is set. The socket already listens, so a
    // client that connects right after the constructor is queued rather than refused.
    s.thread = std::thread([&s] { s.serve(); });
}

// The order matters: stop is set before the wake byte, so a woken thread finds it true. The accept
// thread is joined before the connections, because it is the one that adds to them, and the
// descriptors and the context go last, when no thread uses them.
StandIn::~StandIn() {
    impl_->stop = true;
    if (::write(impl_->wake[1], "x", 1) != 1) {
        // The waits end at their next look at `stop` all the same.
    }
    if (impl_->thread.joinable()) impl_->thread.join();
    for (auto& c : impl_->connections) c.thread.join();
    ::close(impl_->listen_fd);
    ::close(impl_->wake[0]);
    ::close(impl_->wake[1]);
    SSL_CTX_free(impl_->ctx);
}

// Includes the "/v2" that handle() requires and strips, so callers append paths such as
// "/auth/challenge".
std::string StandIn::base_url() const {
    return "https://127.0.0.1:" + std::to_string(impl_->port) + "/v2";
}
const std::string& StandIn::ca_file() const {
    // Needs no lock: the path is set in the constructor and does not change.
    return impl_->ca_path;
}

// Replaces all settings at once, including counters partly used up. A request already being
// handled finishes under the old ones, as handle() holds the same lock.
void StandIn::set_faults(const Faults& f) {
    std::lock_guard<std::mutex> g(impl_->mu);
    impl_->faults = f;
}

// Puts in an invoice another party sent, without the schema check or duplicate test of judge(). A
// text that does not parse is still added, with its number and date empty. Returns the new KSeF
// number.
std::string StandIn::add_received(const std::string& xml, const std::string& seller_nip,
                                  const std::string& buyer_nip) {
    std::lock_guard<std::mutex> g(impl_->mu);
    Invoice inv;
    inv.xml = xml;
    inv.hash = ksef::sha256_base64(xml);
    auto doc = platform::xml::Document::load_text(xml);
    if (doc) {
        inv.number = doc->root().child_text("Fa/P_2").value_or("");
        inv.issue_date = doc->root().child_text("Fa/P_1").value_or("");
        inv.buyer = doc->root().child_text("Podmiot2/DaneIdentyfikacyjne/NIP").value_or("");
    }
    // A buyer given by the caller wins over the one in the XML; the seller is always the caller's.
    if (!buyer_nip.empty()) inv.buyer = buyer_nip;
    inv.seller = seller_nip;
    inv.ksef = impl_->ksef_number(seller_nip);
    // next_stamp only moves forward, so received stays ordered by storage moment, which the
    // metadata query relies on when it takes the last one as the newest.
    inv.received_at = inv.stored_at = iso(impl_->next_stamp());
    inv.code = 200;
    impl_->received.push_back(inv);
    return inv.ksef;
}

std::vector<Accepted> StandIn::accepted() const {
    std::lock_guard<std::mutex> g(impl_->mu);
    return impl_->accepted_list;
}

// The hash is the base64 SHA-256 of the plain invoice; one that was refused or never seen gives 0.
int StandIn::numbered_times(const std::string& hash) const {
    std::lock_guard<std::mutex> g(impl_->mu);
    auto it = impl_->numbered.find(hash);
    return it == impl_->numbered.end() ? 0 : it->second;
}

int StandIn::requests() const {
    std::lock_guard<std::mutex> g(impl_->mu);
    return impl_->request_count;
}

std::vector<std::string> StandIn::upos() const {
    std::lock_guard<std::mutex> g(impl_->mu);
    return impl_->upo_list;
}

// Acts as if the invoice had been sent in an earlier session. It goes through judge(), so a later
// post with the same seller and number gets 440 naming this session. Faults on numbers apply here
// too, and a refused invoice returns an empty text.
std::string StandIn::add_sent(const std::string& xml) {
    std::lock_guard<std::mutex> g(impl_->mu);
    Impl& s = *impl_;
    Session session;
    session.reference = reference("SO");
    // Closed from the start: its status can be read, but nothing can be posted to it, which its
    // missing key would not allow.
    session.open = false;
    Invoice inv;
    inv.reference = reference("EE");
    inv.hash = ksef::sha256_base64(xml);
    inv.xml = xml;
    inv.received_at = iso(std::chrono::system_clock::now());
    inv.ordinal = 1;
    auto doc = platform::xml::Document::load_text(xml);
    // The nip is taken from the invoice itself, so the seller test in judge() passes for any
    // invoice that parses.
    session.nip =
        doc ? doc->root().child_text("Podmiot1/DaneIdentyfikacyjne/NIP").value_or("") : "";
    s.judge(session, inv);
    // Added after the judgement, because the session stores a copy; one taken earlier would still
    // show the invoice in progress.
    session.invoices.push_back(inv);
    s.sessions[session.reference] = session;
    return inv.ksef;
}

int StandIn::metadata_queries() const {
    std::lock_guard<std::mutex> g(impl_->mu);
    return impl_->metadata_queries;
}

// Lets a test go on as if the limited hour had passed: metadata_allowed queries are open again.
void StandIn::reset_metadata_queries() {
    std::lock_guard<std::mutex> g(impl_->mu);
    impl_->metadata_queries = 0;
}

}  // namespace ksef_test
