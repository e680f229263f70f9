// The FA(3) schema set of a data folder (see ksef_schema.h).
#include "platform/suite/ksef_schema.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/fs/paths.h"
#include "platform/suite/folders.h"

#ifndef ZEL_SCHEMA_SOURCE
#define ZEL_SCHEMA_SOURCE ""
#endif

namespace platform::suite {
namespace {

namespace sfs = std::filesystem;

// The form itself and the base-type schemas it imports, as the tax authority publishes them.
const char* const kForm = "schemat_FA(3)_v1-0E.xsd";
// These are copied under their own names because the catalog changes only the address in front of
// the name.
const char* const kParts[] = {"StrukturyDanych_v10-0E.xsd", "ElementarneTypyDanych_v10-0E.xsd",
                              "KodyKrajow_v10-0E.xsd"};
// The catalog replaces this prefix with "./", so the address ending in "KodyKrajow_v10-0E.xsd"
// leads to the copy of that name beside the catalog.
const char* const kTypesUri =
    "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/01/05/eD/DefinicjeTypy/";

}  // namespace

std::string ksef_schema_folder() {
    return fs::join(config_folder(), "KSeF\\Wzor\\3.0") + "/";
}

std::string ksef_schema_file() {
    return ksef_schema_folder() + "schemat,xsd";
}

std::string ksef_schema_catalog() {
    return ksef_schema_folder() + "catalog.xml";
}

std::string ksef_schema_source() {
    // A variable that is set but empty counts as not set.
    if (const char* e = std::getenv("ZEL_SCHEMAS"); e && *e) return e;
    return ZEL_SCHEMA_SOURCE;
}

bool install_ksef_schema(const std::string& source, std::string* why) {
    const sfs::path from = sfs::path(source) / "ksef";
    const sfs::path to = ksef_schema_folder();
    std::error_code ec;
    // The result is not tested here: without the folder the first copy fails and reports the
    // reason.
    sfs::create_directories(to, ec);
    auto copy = [&](const sfs::path& src, const std::string& name) {
        sfs::copy_file(src, to / name, sfs::copy_options::overwrite_existing, ec);
        if (ec) {
            if (why) *why = src.string() + ": " + ec.message();
            return false;
        }
        // Copies of read-only originals stay writable, so the next install can replace them.
        sfs::permissions(to / name, sfs::perms::owner_write, sfs::perm_options::add, ec);
        return true;
    };
    if (!copy(from / kForm, "schemat,xsd")) return false;
    for (const char* part : kParts)
        if (!copy(from / part, part)) return false;
    // The catalog comes last. ensure_ksef_schema looks for it and the form, so a first install
    // broken off while copying is done again.
    std::ofstream cat(to / "catalog.xml", std::ios::trunc);
    cat << "<?xml version=\"1.0\"?>\n"
           "<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">\n"
           "  <rewriteSystem systemIdStartString=\""
        << kTypesUri << "\" rewritePrefix=\"./\"/>\n  <rewriteURI uriStartString=\"" << kTypesUri
        << "\" rewritePrefix=\"./\"/>\n</catalog>\n";
    // Closing writes out what is still buffered, so the test must follow it to catch a full disk.
    cat.close();
    if (!cat) {
        if (why) *why = (to / "catalog.xml").string() + ": zapis niemozliwy";
        return false;
    }
    return true;
}

bool ensure_ksef_schema(std::string* why) {
    std::error_code ec;
    // Only presence is checked, not content; replacing an existing set takes a direct call of
    // install_ksef_schema.
    if (sfs::exists(ksef_schema_file(), ec) && sfs::exists(ksef_schema_catalog(), ec)) return true;
    const std::string source = ksef_schema_source();
    if (source.empty()) {
        if (why) *why = "nie wskazano katalogu schematow (ZEL_SCHEMAS)";
        return false;
    }
    return install_ksef_schema(source, why);
}

}  // namespace platform::suite
