// Goods identifiers, the removal of a goods item's additional data, and the look-ups and report
// columns of goods additional data (see goods_data.h).
#include "goods/adddata/hide_deleted.h"
#include "goods/adddata/goods_data.h"

#include "goods/adddata/definitions.h"
#include "goods/adddata/value_dictionaries.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {
namespace {

// Branch code of the running session. It stands second in the STAN_MAG keys and first in the
// MATERDOD keys, so every look-up here stays within one branch.
std::string zkld() {
    return memvar::text("p_zkld");
}

// The key of a goods card in STAN_MAG order 2 (the price counts only with sp_ceny).
std::string card_key(db::WorkArea& s, const std::string& material, double price, double magazyn) {
    // Without sp_ceny the price part of the key is a constant 0.00 whatever the caller passes, so
    // both callers may hand over any number then.
    const double p = memvar::log("sp_ceny") ? price : 0;
    // Every part has a fixed width, which keeps the later parts at their place in the key: the
    // material is padded to its field width, the price takes 13 characters with 2 decimals and
    // magazyn takes 3. A price of 12.5 becomes "        12.50" and magazyn 4 becomes "  4".
    return text::_pl(memvar::text("p_przds") + zkld() + "11" +
                     padr(material, db::field_width(s, "material")) + str(p, 13, 2) +
                     str(magazyn, 3));
}

Value lines(const char* a, const char* b) {
    Value l = Value::array();
    l.arr().push_back(Value(a));
    l.arr().push_back(Value(b));
    return l;
}

}  // namespace

// Finds the highest identifier by seeking the last card under the enterprise, branch and "11"
// prefix in order 11, instead of walking the table. Nothing is reserved: the number is only
// computed, so it stays free until a card is stored with it.
std::string daj_id_new() {
    HideDeleted hide;
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return "";
    db::SavedAreas saved;
    saved.save("stan_mag", 11);
    // Both scope ends and the filter are cleared before the seek. A card hidden by either could
    // hold the highest number, and that number would then be given out twice.
    db::cmx_set_scope(*s, 0, Value());
    db::cmx_set_scope(*s, 1, Value());
    s->set_filter("");
    std::string result;
    // The last argument asks for the last matching record. With "     41" in a field 7 wide, val
    // gives 41 and the result is "     42", padded again to the field width so that it fits keys
    // built from id_mater.
    if (s->seek(Value(text::_pl(memvar::text("p_przds") + zkld() + "11")), false, true))
        result = str(val(db::field_text(*s, "id_mater")) + 1, db::field_width(*s, "id_mater"));
    saved.restore();
    return result;
}

// Works in two passes, first holding every row and then deleting, so a refusal in the first pass
// leaves the data whole. The identifier must come in its full field width, because it is compared
// with the stored field as part of the key. A table that is not open, or an item without rows,
// counts as success.
bool del_mat_dod(const std::string& cIdMater) {
    HideDeleted hide;
    db::WorkArea* w = db::areas().find("materdod");
    if (!w) return true;
    db::SavedAreas saved;
    saved.save("materdod", 1);
    const std::string key = zkld() + cIdMater;
    if (!w->seek(Value(key))) return true;
    Value note = tk::kom4(Value("usuwanie dodatkowych danych..."));
    bool ok = true;
    // Holding pass: each row needs both the semaphore and the record lock. The first refusal ends
    // the loop before anything has been deleted.
    for (; !w->eof() && db::field_text(*w, "zaklad") + db::field_text(*w, "id_mater") == key;
         w->skip()) {
        if (!db::semaf_t(true) || !db::_rec_lock(w->recno())) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // The first pass left the record pointer behind the last row, so the key is sought again.
        // Its rows were found a moment ago, so a failed seek is taken as a damaged index and
        // reported.
        if (w->seek(Value(key))) {
            while (!w->eof() && db::field_text(*w, "zaklad") + db::field_text(*w, "id_mater") == key) {
                // The loop can simply skip on after a deletion, since deleted records are hidden
                // here and the next visible row decides whether the key still matches.
                w->delete_record();
                w->skip();
            }
        } else {
            tk::kom3(Value("Uszkodzony indeks. Wykonaj porza`dkowanie bazy MATERDOD !"), 0, 0, 3);
            ok = false;
        }
    }
    // Reached after success and after refusal alike, so the locks and semaphores taken in the
    // first pass are released either way.
    db::_db_unlock(0);
    db::semaf_f(true);
    tk::zwin(note);
    return ok;
}

// Settles the goods card first, then seeks its MATERDOD row, and falls back to an empty value
// typed by aParDodDane when no usable row exists. Only a usable row sets nLen and nDec; otherwise
// they keep what the caller put in them. The result is an empty Value when a table is not open or
// aParDodDane has no entry for the number.
Value matdoddane(const Value& nrZm, const Value& cMat, const Value& nMag, const Value& nCenaZak,
                 Value& cIdSlow, Value& nLen, Value& nDec) {
    HideDeleted hide;
    cIdSlow = Value("");
    db::WorkArea* m = db::areas().find("materdod");
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!m || !s) return Value();
    db::SavedAreas saved;
    bool found = true;
    // The card is sought only when the material is text, magazyn is a number and, with sp_ceny,
    // the price is a number too. Otherwise the current STAN_MAG record is used and found stays
    // true.
    if (cMat.is_char() && nMag.is_num() && (!memvar::log("sp_ceny") || nCenaZak.is_num())) {
        saved.save("stan_mag", 2);
        found = s->seek(Value(card_key(*s, cMat.str(), nCenaZak.as_num(), nMag.num())));
    }
    saved.save("materdod", 1);
    Value result;
    bool have = false;
    if (found && !s->eof() &&
        m->seek(Value(zkld() + db::field_text(*s, "id_mater") +
                      number_in_field(*m, "nr_pola", nrZm.as_num())))) {
        const std::string typ = db::field_text(*m, "typ");
        if (typ == "B") {
            // For type B the row holds a code, not the text to show. The code is converted by the
            // base's stored type and turned into its name, while cIdSlow receives the code itself.
            // An unknown base leaves have false, so the fallback below decides the result.
            const DictionaryBase* base =
                dictionary_base(static_cast<int>(db::field_num(*m, "baza_nr")));
            if (base) {
                std::string text = db::field_text(*m, "wartosc") + rtrim(db::field_text(*m, "wart_dod"));
                Value code = konwert(text, base->stored_type, base->stored_width, base->stored_decimals);
                result = Value(base->shown_name(code.as_str()));
                cIdSlow = Value(alltrim(db::field_text(*m, "wartosc")) +
                                alltrim(db::field_text(*m, "wart_dod")));
                nLen = Value(static_cast<double>(base->stored_width));
                nDec = Value(static_cast<double>(base->stored_decimals));
                have = true;
            }
        } else {
            // The value is joined from its two fields before trimming, so spaces at the end of
            // wartosc that belong inside a longer text survive.
            std::string text = alltrim(db::field_text(*m, "wartosc") + db::field_text(*m, "wart_dod"));
            const int width = static_cast<int>(db::field_num(*m, "dlugosc"));
            const int decimals = static_cast<int>(db::field_num(*m, "ulamek"));
            if (typ == "S") cIdSlow = Value(text);
            result = konwert(text, typ, width, decimals);
            nLen = Value(static_cast<double>(width));
            nDec = Value(static_cast<double>(decimals));
            have = true;
        }
    }
    // A missing value still gets the type, width and decimals of its definition, so callers can
    // treat it like a stored one.
    if (!have) {
        const Value* table = memvar::find("aParDodDane");
        if (table && table->is_array()) {
            // Both numbers are compared as trimmed text, because ini_tab_ddane stores them padded
            // to 4: for nrZm 12, "12" matches the stored "  12".
            const std::string wanted = alltrim(str(nrZm.as_num()));
            for (const Value& row : table->arr()) {
                if (!row.is_array() || row.arr().size() < 4) continue;
                if (alltrim(row.arr()[0].as_str()) != wanted) continue;
                std::string empty;
                result = konwert(empty, row.arr()[1].as_str(), static_cast<int>(row.arr()[2].as_num()),
                                 static_cast<int>(row.arr()[3].as_num()));
                break;
            }
        }
    }
    saved.restore();
    return result;
}

// Finds the column's row in aDoddane, which has the layout md_prz_kol builds: column position,
// data number, type number, width, decimals and, for dictionary data, the shown type. No order is
// set here, so MATERDOD must already be in the order keyed by branch, id_mater and nr_pola.
Value daj_dod_dana(const Value& column) {
    HideDeleted hide;
    const Value* rows = memvar::find("aDoddane");
    db::WorkArea* m = db::areas().find("materdod");
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!rows || !rows->is_array() || !m || !s) return Value();
    const Array* row = nullptr;
    for (const Value& r : rows->arr())
        if (r.is_array() && !r.arr().empty() && r.arr()[0].as_num() == column.as_num()) {
            row = &r.arr();
            break;
        }
    // A row with fewer than five elements lacks the width or decimals needed for the conversion at
    // the end.
    if (!row || row->size() < 5) return Value();
    // Past the end of STAN_MAG (a goods card that was not found) there is no goods item whose
    // row could be found, not even one kept under a blank identifier.
    const bool found =
        !s->eof() && m->seek(Value(zkld() + db::field_text(*s, "id_mater") +
                                   number_in_field(*m, "nr_pola", (*row)[1].as_num())));
    std::string text = found ? alltrim(db::field_text(*m, "wartosc")) +
                                   alltrim(db::field_text(*m, "wart_dod"))
                             : std::string();
    const std::string typ = md_typ((*row)[2]);
    if (found && typ == "B") {
        // Two conversions are needed: the stored text becomes a code by the stored type, and the
        // name found for it becomes a value by the shown type, which may be a number or a date.
        const DictionaryBase* base = dictionary_base(static_cast<int>(db::field_num(*m, "baza_nr")));
        if (!base) return Value();
        Value code = konwert(text, base->stored_type, base->stored_width, base->stored_decimals);
        std::string name = base->shown_name(code.as_str());
        return konwert(name, base->shown_type, base->shown_width, base->shown_decimals);
    }
    // Type B gets here only when no row was found. The empty text is then converted by the shown
    // type kept in the sixth element, so the column keeps one type throughout the report.
    const std::string letter = typ == "B" && row->size() > 5 ? (*row)[5].as_str() : typ;
    return konwert(text, letter, static_cast<int>((*row)[3].as_num()),
                   static_cast<int>((*row)[4].as_num()));
}

// Moves STAN_MAG from the current record to its goods card, lets daj_dod_dana read the value there
// and then puts the table back.
Value daj_dod_dana1(const Value& column) {
    HideDeleted hide;
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return Value();
    // The parts of the key are read before the seek, which moves away from the record they come
    // from.
    const std::string material = db::field_text(*s, "material");
    const double price = memvar::log("sp_ceny") ? db::field_num(*s, "cena") : 0;
    const double magazyn = db::field_num(*s, "magazyn");
    db::SavedAreas saved;
    saved.save("stan_mag", 2);
    s->seek(Value(card_key(*s, material, price, magazyn)));
    // Must run before the restore, since it takes id_mater from the card just sought. If the seek
    // found none, the end-of-file test in daj_dod_dana yields an empty value.
    Value v = daj_dod_dana(column);
    saved.restore();
    return v;
}

// Called by name from the column definitions that md_prz_kol builds for type 4. The choice comes
// back through the first argument of slow_dod.
std::string sl_mdod(const Value& nrZm, const Value& cNagl, const Value& nLen) {
    Value text("");
    slow_dod(text, nrZm.as_num(), cNagl, static_cast<int>(nLen.as_num()));
    return text.as_str();
}

// Appends one entry to each of the four arrays for every accepted definition, after any columns
// the caller already has. Without definitions it returns before touching them.
void md_prz_kol(Value& wartosci, Value& typy, Value& naglowki, Value& aDodDane, Value* laczDzkol,
                const Value& lCzyDziecko, const Value& lSzukSynt) {
    // A missing or non-logical lCzyDziecko counts as false and gives "1".
    const std::string digit = lCzyDziecko.is_log() && lCzyDziecko.log() ? "0" : "1";
    const bool synt = lSzukSynt.is_log() && lSzukSynt.log();
    auto defs = definitions_from_variables("md");
    if (!defs) return;
    for (Value* a : {&wartosci, &typy, &naglowki, &aDodDane})
        if (!a->is_array()) *a = Value::array();
    for (const DataDefinition& d : *defs) {
        std::string def;
        Value row;
        // Type 5 is dictionary data from a base, 1 a number, 2 and 4 text (4 with a dictionary
        // call), and anything else is laid out as a date.
        const int n = static_cast<int>(d.type_number);
        if (n == 5) {
            // A base the program does not know gets no column at all, so the arrays stay aligned.
            const DictionaryBase* base = dictionary_base(bd_nrbazy(Value(d.base_name)));
            if (!base) continue;
            if (upper_ascii(base->shown_type) == "C")
                def = digit + lower_ascii(base->shown_type) + str(base->shown_width, 3) + ";" +
                      base->dictionary_call;
            else if (upper_ascii(base->shown_type) == "N")
                def = digit + "n" + str(base->shown_width, 2) + str(base->shown_decimals, 1) + ";" +
                      base->dictionary_call;
            else
                def = digit + "d8  ;";
            // The leading 0 is a placeholder for the column position, known only once the value
            // block has been appended.
            row = Value::array({Value(0), Value(d.hash), Value(5),
                                Value(static_cast<double>(base->shown_width)),
                                Value(static_cast<double>(base->shown_decimals)),
                                Value(base->shown_type)});
        } else {
            // The definition text is the digit, a type letter, the width and a semicolon, followed
            // by any dictionary call. A number of width 12 with 2 decimals gives "1n122;" and a
            // text of width 30 gives "1c30 ;".
            if (n == 1)
                def = digit + "n" + str(d.width, 2) + str(d.decimals, 1) + ";";
            else if (n == 2 || n == 4)
                def = digit + "c" + padr(alltrim(str(d.width)), 3) + ";";
            else
                def = digit + "d8  ;";
            if (n == 4)
                def += "sl_mdod( " + alltrim(str(d.hash)) + ", " +
                       expr::text_literal(alltrim(d.name)) + ", " + alltrim(str(d.width)) + " )";
            row = Value::array({Value(0), Value(d.hash), Value(d.type_number),
                                Value(static_cast<double>(d.width)),
                                Value(static_cast<double>(d.decimals))});
        }
        // The block gets its column number at run time and passes it on, so the same text serves
        // every column. lSzukSynt selects the variant that first goes to the goods card.
        wartosci.arr().push_back(Value(expr::compile_block(
            synt ? "{ |dana, kolumna| dana := daj_dod_dana1( kolumna ) }"
                 : "{ |dana, kolumna| dana := daj_dod_dana( kolumna ) }")));
        // The position counts from 1 and includes the caller's own columns: with 6 already
        // present, the first additional one is 7. That is why daj_dod_dana searches for the number
        // instead of using it as an index.
        row.arr()[0] = Value(static_cast<double>(wartosci.arr().size()));
        typy.arr().push_back(Value(def));
        naglowki.arr().push_back(Value(alltrim(d.name)));
        aDodDane.arr().push_back(row);
        // Unlike the other arrays, this one is never created here; it is extended only when the
        // caller supplied an array.
        if (laczDzkol && laczDzkol->is_array()) laczDzkol->arr().push_back(Value(" 0|"));
    }
}

// Builds the table that matdoddane falls back on, one row of number, type, width and decimals per
// definition. When no definitions can be read the table is empty and the result is still true.
bool ini_tab_ddane(const std::string& przeds, const std::string& zaklad) {
    Value table = Value::array();
    bool ok = true;
    if (auto defs = read_definitions("md", przeds, zaklad)) {
        for (const DataDefinition& d : *defs) {
            Value row;
            if (d.typ() == "B") {
                const DictionaryBase* base = dictionary_base(bd_nrbazy(Value(d.base_name)));
                if (!base) {
                    tk::kom3(lines("Bl`ednie zapisana baza sl`ownikowa w trakcie",
                                   "definiowania tablicy parametro`w dodatkowych danych !"),
                             0, 0, 4);
                    // An unknown base ends the reading, so the public table then holds only the
                    // definitions before it and the caller learns of it from the false result.
                    ok = false;
                    break;
                }
                // Dictionary data is entered with its shown type, not as B, so an empty value has
                // the type of the name that would be displayed.
                row = Value::array({Value(str(d.hash, 4)), Value(base->shown_type),
                                    Value(static_cast<double>(base->shown_width)),
                                    Value(static_cast<double>(base->shown_decimals))});
            } else {
                row = Value::array({Value(str(d.hash, 4)), Value(d.typ()),
                                    Value(static_cast<double>(d.width)),
                                    Value(static_cast<double>(d.decimals))});
            }
            table.arr().push_back(row);
        }
    }
    memvar::declare_public("aParDodDane") = table;
    return ok;
}

// Once the table is released, matdoddane returns an empty Value for data that has no row.
void rel_tab_ddane() {
    memvar::release_publics(memvar::canonical("aParDodDane"));
}

namespace {

// These objects register the routines under names that expressions can call. The blocks and
// definition texts of md_prz_kol call daj_dod_dana, daj_dod_dana1 and sl_mdod by name, so renaming
// one here means changing those texts too.
const expr::Registrar reg_daj_id_new("DAJ_ID_NEW", [](expr::Args&) { return Value(daj_id_new()); });
const expr::Registrar reg_del_mat_dod("DEL_MAT_DOD",
                                      [](expr::Args& a) { return Value(del_mat_dod(a[0].as_str())); });
// The last three arguments are handed over by reference, so the code, width and decimals are
// written back into the argument list.
const expr::Registrar reg_matdoddane("MATDODDANE", [](expr::Args& a) {
    return matdoddane(a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
});
const expr::Registrar reg_daj_dod_dana("DAJ_DOD_DANA",
                                       [](expr::Args& a) { return daj_dod_dana(a[0]); });
const expr::Registrar reg_daj_dod_dana1("DAJ_DOD_DANA1",
                                        [](expr::Args& a) { return daj_dod_dana1(a[0]); });
const expr::Registrar reg_sl_mdod("SL_MDOD",
                                  [](expr::Args& a) { return Value(sl_mdod(a[0], a[1], a[2])); });
// The fifth argument always arrives as a non-null pointer here, so only the array test in
// md_prz_kol tells whether it was supplied.
const expr::Registrar reg_md_prz_kol("MD_PRZ_KOL", [](expr::Args& a) {
    md_prz_kol(a[0], a[1], a[2], a[3], &a[4], a[5], a[6]);
    return Value();
});
const expr::Registrar reg_ini_tab_ddane("INI_TAB_DDANE", [](expr::Args& a) {
    return Value(ini_tab_ddane(a[0].as_str(), a[1].as_str()));
});
const expr::Registrar reg_rel_tab_ddane("REL_TAB_DDANE", [](expr::Args&) {
    rel_tab_ddane();
    return Value();
});

}  // namespace

}  // namespace goods
