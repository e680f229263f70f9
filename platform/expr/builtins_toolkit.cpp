// The toolkit's small value routines by name: record arrays, tokens, text fitting, numbers
// with leading zeros, weekdays and periods, code-page conversions, array files and the file
// helpers. Each is a thin wrapper over its C++ function in the layer below; those without
// side effects are built-ins (TYPE() may call them).
#include "platform/core/calendar.h"
#include "platform/core/fitting.h"
#include "platform/core/numfmt.h"
#include "platform/core/records.h"
#include "platform/core/strings.h"
#include "platform/expr/builtins.h"
#include "platform/fs/aryfile.h"
#include "platform/fs/files.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/text/caption.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"

namespace platform::expr::builtin {
namespace {

std::string text_or_empty(const Args& a, size_t i) {
    return a[i].is_char() ? a[i].str() : std::string();
}

Value lines_value(const std::vector<std::string>& lines) {
    Array out;
    out.reserve(lines.size());
    for (const std::string& l : lines) out.emplace_back(l);
    return Value::array(std::move(out));
}

Value whole(double d, int width = 10) {
    return Value(d, width, 0);
}

// ---- Record arrays and array search -------------------------------------------------------

const Builtin ascan_exact_("ASCAN_EXACT", [](Args& a) -> Value {
    const int start = int_arg(a, 2, "ASCAN_EXACT", 1);
    return whole(static_cast<double>(ascan_exact(a[0], a[1], start < 1 ? 1 : start)));
});

const Registrar a_daj_dana_("A_DAJ_DANA", [](Args& a) -> Value {
    std::string err;
    Value found;
    Value v = a_daj_dana(a[0], text_arg(a, 1, "A_DAJ_DANA"), &found, &err);
    if (!err.empty()) {
        if (a.by_ref(3)) a[3] = Value(err);
    } else if (a.by_ref(2)) {
        a[2] = found;
    }
    return v;
});

const Registrar m_ascan_("M_ASCAN", [](Args& a) -> Value {
    return Value(m_ascan(a[0], text_arg(a, 1, "M_ASCAN"), a[2], a[3]));
});

// ---- Tokens and lines ---------------------------------------------------------------------

// TOKEN(cText, cSeparators, n[, lEmpty]); NUMTOKEN(cText, cSeparators[, lEmpty]).
const Builtin token_("TOKEN", [](Args& a) -> Value {
    return Value(token(text_arg(a, 0, "TOKEN"), text_or_empty(a, 1), int_arg(a, 2, "TOKEN", 1),
                       a[3].as_log(false)));
});

const Builtin numtoken_("NUMTOKEN", [](Args& a) -> Value {
    return whole(numtoken(text_arg(a, 0, "NUMTOKEN"), text_or_empty(a, 1), a[2].as_log(false)));
});

const Builtin tokenleft_("TOKENLEFT", [](Args& a) -> Value {
    return Value(
        tokenleft(text_arg(a, 0, "TOKENLEFT"), text_or_empty(a, 1), int_arg(a, 2, "TOKENLEFT", 1)));
});

const Builtin tokenright_("TOKENRIGHT", [](Args& a) -> Value {
    return Value(tokenright(text_arg(a, 0, "TOKENRIGHT"), text_or_empty(a, 1),
                            int_arg(a, 2, "TOKENRIGHT", 1)));
});

const Builtin string2array_("STRING2ARRAY", [](Args& a) -> Value {
    return lines_value(string2array(text_arg(a, 0, "STRING2ARRAY"),
                                    int_arg(a, 1, "STRING2ARRAY", 80), a[2].as_log(true)));
});

// ---- Text fitting and trimming ------------------------------------------------------------

const Builtin rownaj_("ROWNAJ", [](Args& a) -> Value {
    return Value(rownaj(text_arg(a, 0, "ROWNAJ"), int_arg(a, 1, "ROWNAJ", 0)));
});

const Builtin rownaj_l_("ROWNAJ_L", [](Args& a) -> Value {
    return Value(rownaj_l(text_arg(a, 0, "ROWNAJ_L"), int_arg(a, 1, "ROWNAJ_L", 0)));
});

const Builtin centr_("CENTR", [](Args& a) -> Value {
    return Value(centr(text_arg(a, 0, "CENTR"), int_arg(a, 1, "CENTR", 0)));
});

// _ALLTRIM(x): a text or memo trimmed; any other value as it is.
const Builtin alltrim_memo_("_ALLTRIM", [](Args& a) -> Value {
    return a[0].is_char() ? Value(alltrim_memo(a[0].str())) : a[0];
});

const Builtin empty_memo_("_EMPTY", [](Args& a) -> Value { return Value(empty_memo(a[0])); });

const Builtin z_duzej_("Z_DUZEJ", [](Args& a) -> Value {
    return Value(text::z_duzej(text_arg(a, 0, "Z_DUZEJ")));
});

// ---- Numbers ------------------------------------------------------------------------------

const Builtin e_transfor_("E_TRANSFOR", [](Args& a) -> Value {
    return Value(transform(a[0], text_or_empty(a, 1)));
});

const Builtin strzer_("STRZER", [](Args& a) -> Value {
    return Value(strzer(num_arg(a, 0, "STRZER"), int_arg(a, 1, "STRZER", 10)));
});

const Builtin signum_("SIGNUM",
                      [](Args& a) -> Value { return whole(signum(num_arg(a, 0, "SIGNUM")), 2); });

const Builtin nhigh_("NHIGH",
                     [](Args& a) -> Value { return whole(nhigh(num_arg(a, 0, "NHIGH"))); });
const Builtin nlow_("NLOW", [](Args& a) -> Value { return whole(nlow(num_arg(a, 0, "NLOW"))); });

const Builtin dajpictur_("DAJPICTUR", [](Args& a) -> Value {
    return Value(dajpictur(int_arg(a, 0, "DAJPICTUR", 1)));
});

// ---- Dates and periods --------------------------------------------------------------------

const Builtin e_dow_("E_DOW", [](Args& a) -> Value {
    return whole(a[0].is_date() ? e_dow(a[0].date()) : 0, 1);
});

const Builtin miesiac_("_MIESIAC", [](Args& a) -> Value { return whole(miesiac_of(a[0]), 2); });
const Builtin rok_("_ROK", [](Args& a) -> Value { return whole(rok_of(a[0]), 4); });

// DAJ_TERMIN(dPlanned, cDays, cShift, @dTerm, dLower, dUpper).
const Registrar daj_termin_("DAJ_TERMIN", [](Args& a) -> Value {
    Date term;
    const Date lower = a[4].is_date() ? a[4].date() : Date{};
    const Date upper = a[5].is_date() ? a[5].date() : Date{};
    const std::string days = text_or_empty(a, 1), shift = text_or_empty(a, 2);
    if (!a[0].is_date() || !daj_termin(a[0].date(), days.empty() ? 'W' : days[0],
                                       shift.empty() ? 'N' : shift[0], term, lower, upper))
        return Value(false);
    a[3] = Value(term);
    return Value(true);
});

// ---- Code pages ---------------------------------------------------------------------------

const Builtin daj_pol_("DAJ_POL", [](Args& a) -> Value {
    return Value(text::daj_pol(int_arg(a, 0, "DAJ_POL", 2)));
});

// _RT(cText, cFrom, cTo): the letters translated; the sets may be given as texts or as DAJ_POL
// standard numbers.
const Builtin rt_("_RT", [](Args& a) -> Value {
    const std::string& t = text_arg(a, 0, "_RT");
    if (a[1].is_num() && a[2].is_num())
        return Value(text::_rt(t, static_cast<int>(a[1].num()), static_cast<int>(a[2].num())));
    return Value(text::_rt(t, text_or_empty(a, 1), text_or_empty(a, 2)));
});

const Builtin std2utf8_("STD2UTF8", [](Args& a) -> Value {
    return Value(text::std2utf8(text_arg(a, 0, "STD2UTF8")));
});
const Builtin utf82std_("UTF82STD", [](Args& a) -> Value {
    return Value(text::utf82std(text_arg(a, 0, "UTF82STD")));
});
const Builtin utf16le2std_("UTF16LE2STD", [](Args& a) -> Value {
    return Value(text::utf16le2std(text_arg(a, 0, "UTF16LE2STD")));
});
const Builtin utf16be2std_("UTF16BE2STD", [](Args& a) -> Value {
    return Value(text::utf16be2std(text_arg(a, 0, "UTF16BE2STD")));
});

// XMLZNSPEC(cValue[, lDecode]): markup characters as XML references (and back).
const Builtin xmlznspec_("XMLZNSPEC", [](Args& a) -> Value {
    return Value(text::xmlznspec(text_arg(a, 0, "XMLZNSPEC"), a[1].as_log(false)));
});
// TEXTTOASCII(cText): each character as its three-digit code.
const Builtin texttoascii_("TEXTTOASCII", [](Args& a) -> Value {
    return Value(text::texttoascii(text_arg(a, 0, "TEXTTOASCII")));
});

// ---- Array files and file helpers ---------------------------------------------------------

const Registrar arywrite_("ARYWRITE", [](Args& a) -> Value {
    return Value(fs::arywrite(text_arg(a, 0, "ARYWRITE"), a[1]));
});

const Registrar aryread_("ARYREAD", [](Args& a) -> Value {
    Value list;
    if (!fs::aryread(text_arg(a, 0, "ARYREAD"), list)) return Value(false);
    a[1] = list;
    return Value(true);
});

const Registrar e_filedelete_("E_FILEDELETE", [](Args& a) -> Value {
    return Value(fs::e_filedelete(text_arg(a, 0, "E_FILEDELETE")));
});
const Registrar longerase_("LONGERASE", [](Args& a) -> Value {
    return Value(fs::longerase(text_arg(a, 0, "LONGERASE")));
});
const Registrar long_rename_("LONG_RENAME", [](Args& a) -> Value {
    return Value(fs::long_rename(text_arg(a, 0, "LONG_RENAME"), text_arg(a, 1, "LONG_RENAME")));
});
const Builtin longfile_("LONGFILE", [](Args& a) -> Value {
    return Value(fs::longfile(text_arg(a, 0, "LONGFILE")));
});
const Builtin jest_katalog_("JEST_KATALOG", [](Args& a) -> Value {
    return Value(fs::jest_katalog(text_arg(a, 0, "JEST_KATALOG")));
});
const Registrar sprawdz_kat_("SPRAWDZ_KAT", [](Args& a) -> Value {
    return Value(fs::sprawdz_kat(text_arg(a, 0, "SPRAWDZ_KAT")));
});
const Registrar copyfile_("COPYFILE", [](Args& a) -> Value {
    return whole(fs::copyfile(text_arg(a, 0, "COPYFILE"), text_arg(a, 1, "COPYFILE")));
});
const Registrar long_copy1_("LONG_COPY1", [](Args& a) -> Value {
    return Value(fs::long_copy1(text_arg(a, 0, "LONG_COPY1"), text_arg(a, 1, "LONG_COPY1"),
                                text_arg(a, 2, "LONG_COPY1"), text_arg(a, 3, "LONG_COPY1")));
});
const Registrar readfile_("READFILE", [](Args& a) -> Value {
    std::string text;
    if (!fs::readfile(text_arg(a, 0, "READFILE"), text)) return Value(false);
    a[1] = Value(std::move(text));
    return Value(true);
});
const Registrar writefile_("WRITEFILE", [](Args& a) -> Value {
    return Value(fs::writefile(text_arg(a, 0, "WRITEFILE"), text_or_empty(a, 1)));
});
const Registrar file_txt_("FILE_TXT", [](Args& a) -> Value {
    std::string name = text_arg(a, 0, "FILE_TXT");
    if (!fs::file_txt(name)) return Value(false);
    if (a.by_ref(0)) a[0] = Value(name);
    return Value(true);
});
const Registrar file2array_("FILE2ARRAY", [](Args& a) -> Value {
    return lines_value(fs::file2array(text_arg(a, 0, "FILE2ARRAY")));
});
const Registrar array2file_("ARRAY2FILE", [](Args& a) -> Value {
    return Value(fs::array2file(text_arg(a, 0, "ARRAY2FILE"), array_arg(a, 1, "ARRAY2FILE")));
});
const Registrar read_line_("READ_LINE", [](Args& a) -> Value {
    int state = int_arg(a, 0, "READ_LINE", -999);
    std::string buffer = text_or_empty(a, 1);
    std::string line = fs::read_line(state, buffer, text_or_empty(a, 2));
    a[0] = whole(state);
    a[1] = Value(std::move(buffer));
    return Value(std::move(line));
});
const Registrar changedir_("CHANGEDIR", [](Args& a) -> Value {
    return whole(fs::changedir(text_arg(a, 0, "CHANGEDIR")));
});
const Builtin dirname_("DIRNAME", [](Args&) -> Value { return Value(fs::dirname()); });
const Builtin e_dirname_("E_DIRNAME", [](Args&) -> Value { return Value(fs::e_dirname()); });
const Builtin diskname_("DISKNAME", [](Args&) -> Value { return Value(fs::disk_name()); });

}  // namespace
}  // namespace platform::expr::builtin

// ---- The INI class by name ----------------------------------------------------------------

namespace platform::expr::builtin {
namespace {

// TINIFILE():new(cPath) and the messages WriteIniString, WriteIniNumeric, ReadIniString,
// ReadIniNumeric, UpdateIniFile and Destroy, answered by the file layer's INI object.
class IniObject : public Sendable {
  public:
    std::string class_name() const override { return "TINIFILE"; }
    Value send(std::string_view message, std::vector<Value>& a) override {
        auto text = [&](size_t i) { return i < a.size() && a[i].is_char() ? a[i].str() : ""; };
        auto arg = [&](size_t i) { return i < a.size() ? a[i] : Value(); };
        if (message == "NEW") {
            ini_ = fs::TINIFILE::create(text(0));
            return Value(ObjectPtr(self_.lock()));
        }
        if (!ini_) throw Error(EG_NOMETHOD, std::string(message), "TINIFILE: no file", 1004);
        if (message == "WRITEINISTRING")
            return Value(ini_->writeinistring(text(0), text(1), text(2)));
        if (message == "WRITEININUMERIC")
            return Value(ini_->writeininumeric(text(0), text(1), arg(2).as_num()));
        if (message == "READINISTRING")
            return Value(ini_->readinistring(text(0), text(1), text(2)));
        if (message == "READININUMERIC")
            return Value(ini_->readininumeric(text(0), text(1), arg(2).as_num()));
        if (message == "UPDATEINIFILE") return Value(ini_->updateinifile());
        if (message == "DESTROY") {
            ini_->destroy();
            return Value();
        }
        throw Error(EG_NOMETHOD, std::string(message),
                    "no exported method: " + std::string(message), 1004);
    }
    std::weak_ptr<IniObject> self_;

  private:
    std::shared_ptr<fs::TINIFILE> ini_;
};

const Registrar tinifile_("TINIFILE", [](Args&) -> Value {
    auto o = std::make_shared<IniObject>();
    o->self_ = o;
    return Value(ObjectPtr(o));
});

}  // namespace
}  // namespace platform::expr::builtin
