// The masters: racks, cities, areas, packings, categories, tax categories,
// manufacturers and their groups, products with the rate and tax change,
// ledger groups and accounts, salesmen, representatives, delivery boys,
// doctors and the area allotments.
#include <atomic>

#include "book.h"
#include "clerk_table.h"
#include "masters/accounts/ledger_rows.h"
#include "masters/manufacturer_rows.h"
#include "masters/master_rows.h"
#include "masters/products/product_rows.h"
#include "masters/products/quick_view.h"
#include "masters/products/rate_change.h"
#include "masters/salesforce/allotment.h"
#include "masters/salesforce/salesforce_rows.h"
#include "masters/simple_masters.h"
#include "masters/tax_category_rows.h"

namespace pelm::clerks {
namespace {

using namespace masters;

// A name no row has used yet: "<base> <n>".
QString fresh(const char* base) {
  // One counter serves every base, so the number alone keeps two names apart: fresh("NEW") may
  // give "NEW 1" and the next fresh("OLD") "OLD 2". It is never reset, because all rows and all
  // their runs write to the same data file and the entries of earlier runs are still there.
  static std::atomic<int> n{0};
  return QString("%1 %2").arg(base).arg(++n);
}

// Turns the masters' own outcome into the Verdict the loop judges. The code of a new entry is
// dropped; a preparation that needs it goes through made() instead. The refusal is dereferenced
// without a test of its own, which relies on ok() being false only when a refusal is set.
Verdict verdict_of(const masters::Outcome& o) {
  if (o.ok()) return done();
  return refused(text(o.refusal->text), text(o.refusal->details));
}
// For the checks that answer with a refusal or nothing. An empty optional means done, so the
// delete rows call this on a check's answer only once it holds a refusal; otherwise they would
// stop before the delete itself.
Verdict verdict_of(const std::optional<masters::Refusal>& r) {
  if (!r) return done();
  return refused(text(r->text), text(r->details));
}
// A product's refusal wraps the common one a level deeper, hence the doubled member. The rest of
// the wrapper is not passed on to the verdict.
Verdict verdict_of(const ProductOutcome& o) {
  if (o.ok()) return done();
  return refused(text(o.refusal->refusal.text), text(o.refusal->refusal.details));
}

// Made as the administrator; the code, or a failure.
long made(const masters::Outcome& o, const char* what) {
  // The throw ends in the loop's prepare(), which records a test failure naming the row and skips
  // the row's remaining users. A preparation that failed is therefore never mistaken for a refusal
  // of the user being tested.
  if (!o.ok()) throw std::runtime_error(std::string(what) + ": " + text(o.refusal->text));
  return o.code;
}

struct SimpleKind {
  const char* name;
  // The rows keep a reference to what this returns and use it long after master_rows() has ended,
  // so it must return an object that outlives them, never one built for the call.
  const SimpleMaster& (*master)();
};

// Name and short name take the same number from a counter separate from that of fresh(): the third
// call, with "HEAD", gives "HEAD 3" and "S3". As the counter is shared by all bases, "HEAD" and
// "MEMBER" makers never get the same short name.
Manufacturer maker(const char* base) {
  static std::atomic<int> n{0};
  const int i = ++n;
  return Manufacturer{.name = QString("%1 %2").arg(base).arg(i), .shortname = QString("S%1").arg(i)};
}

// Writes fixture data as SYSTEM, past the program's operations and their right checks. The values
// are bound as $1, $2 and so on. Without the commit the transaction would be rolled back when tx
// goes out of scope, and the user's own connection would never see the row.
template <typename... Values>
void system_write(Ctx& ctx, const std::string& sql, const Values&... values) {
  pqxx::work tx(ctx.system);
  tx.exec_params(sql, values...);
  tx.commit();
}

// The least a product is given here. Manufacturer, category and rack point at code 1 of each
// master, so these rows depend on the file holding those entries; rows that delete should make an
// entry of their own rather than take code 1.
Product product(const QString& name) {
  Product p;
  p.name = name;
  p.packing = "10X10";
  p.manufacturer = 1;
  p.category = 1;
  p.rack = 1;
  return p;
}

// An account that needs no more than a name and a group, so the account rows stay independent of
// areas, states and the other party fields.
accounts::Account income_account(const QString& name) {
  accounts::Account a;
  a.name = name;
  a.group = 30;  // an income group: no party details asked
  return a;
}

}  // namespace

// Builds the rows only; nothing touches the data file until the loop calls their lambdas. A row
// here is run up to five times: by the clerk without rights, the clerk with them and the
// administrator, then by the last two again with the months locked. Its preparation is repeated
// before each run, so a run must not count on being the first.
std::vector<Row> master_rows() {
  std::vector<Row> rows;
  // The masters of one name and a note, each with its add and modify item.
  static const SimpleKind kSimple[] = {{"Rack", rack_master},
                                       {"City", city_master},
                                       {"Area", area_master},
                                       {"Packing", packing_master},
                                       {"Product Category", product_category_master},
                                       {"Delivery Boy", salesforce::delivery_boy_master}};
  // Each of the six masters yields three rows, add, modify and delete, so an entry added to the
  // table above brings three more operations under test.
  for (const SimpleKind& k : kSimple) {
    const SimpleMaster& m = k.master();
    // The right is stored as a bare pointer into the master's own string, which must stay alive
    // and unchanged as long as the rows do. The operation's name is left empty here and filled in
    // through rows.back() right after the push, so nothing may be pushed in between.
    rows.push_back({"masters", "", {m.add_item.c_str()}, Asks::Rights, nullptr, nullptr, false, {},
                    [&m](Ctx&, Who& who, const Prep&) {
                      // The list the window shows is read on the user's connection too, so a table
                      // his rights do not let him read shows up here and not only at the write.
                      live_list(who.conn, m, "A");
                      // The name is drawn inside the run and not when the row is built. The clerk
                      // and the administrator both add an entry, and a name fixed beforehand would
                      // come up a second time.
                      return verdict_of(add_row(who.conn, m, {fresh("NEW"), "NOTE", "0484"}));
                    }});
    rows.back().what = std::string(k.name) + ": Add New";
    // The entry to change is made afresh for every run, before the loop takes its snapshot. A
    // refused run can thus be held to having written nothing, although its preparation did write.
    // Its code travels to the run as p[0].
    rows.push_back({"masters", "", {m.modify_item.c_str()}, Asks::Rights, nullptr, nullptr, false,
                    [&m](Ctx& ctx) { return Prep{made(add_row(ctx.admin, m, {fresh("OLD"), {}, {}}), "the entry")}; },
                    [&m](Ctx&, Who& who, const Prep& p) {
                      selection_list(who.conn, m);
                      load_row(who.conn, m, static_cast<int>(p[0]));
                      return verdict_of(modify_row(who.conn, m, static_cast<int>(p[0]), {fresh("CHANGED"), "NOTE", "0484"}));
                    }});
    rows.back().what = std::string(k.name) + ": Modify";
    // Each run gets an entry of its own to delete. With a shared one, the clerk's successful
    // delete would leave the administrator nothing to remove.
    rows.push_back({"masters", "", {m.modify_item.c_str()}, Asks::Rights, nullptr, nullptr, false,
                    [&m](Ctx& ctx) { return Prep{made(add_row(ctx.admin, m, {fresh("GONE"), {}, {}}), "the entry")}; },
                    [&m](Ctx&, Who& who, const Prep& p) {
                      // The check for references comes before the delete, and its refusal becomes
                      // the verdict. Since the entry was made a moment ago, a user holding the
                      // rights is expected to pass it; a refusal here fails the row for him.
                      if (auto r = reference_refusal(who.conn, m, static_cast<int>(p[0]))) return verdict_of(r);
                      return verdict_of(delete_row(who.conn, m, static_cast<int>(p[0])));
                    }});
    rows.back().what = std::string(k.name) + ": Modify, DELETE";
  }

  // Tax categories have no Add New: the file's own rows are modified.
  rows.push_back({"masters", "Tax Category: Modify", {"mnu_tax_mod"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    // Makes sure the list is not empty. The conflict clause keeps a category that
                    // already has this code and makes the repeated preparations harmless: the
                    // first may insert a row, the later ones find it and do nothing.
                    system_write(ctx,
                                 "insert into tax_category (tax_cat_code, tax_cat_name, tax_rate) values ($1, $2, $3) "
                                 "on conflict do nothing",
                                 1, "VAT 5", 5);
                    // No code is handed over, because the run takes the first category of the
                    // list, which need not be the one inserted here.
                    return Prep{};
                  },
                  [](Ctx&, Who& who, const Prep&) {
                    const auto list = tax_category_list(who.conn);
                    if (list.empty()) return refused("NO TAX CATEGORY");
                    const auto t = load_tax_category(who.conn, list.front().code);
                    if (!t) return refused("NOT LOADED");
                    // The category goes back as it was loaded. It belongs to the file and not to
                    // this row, so other rows should not find it with a different name or rate.
                    return verdict_of(modify_tax_category(who.conn, list.front().code, *t));
                  }});

  rows.push_back({"masters", "Manufacturers: Add New", {"mnu_addman"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    city_list(who.conn);
                    state_list(who.conn);
                    manufacturer_live_list(who.conn, "A");
                    return verdict_of(add_manufacturer(who.conn, maker("MAKER")));
                  }});
  rows.push_back({"masters", "Manufacturers: Modify", {"mnu_modman"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    return Prep{made(add_manufacturer(ctx.admin, maker("MAKER")), "a maker")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    // The whole record is loaded and only the name replaced, so the other fields
                    // go back with the values the maker already had.
                    auto m = load_manufacturer(who.conn, static_cast<int>(p[0]));
                    if (!m) return refused("NOT LOADED");
                    m->name = fresh("RENAMED MAKER");
                    return verdict_of(modify_manufacturer(who.conn, static_cast<int>(p[0]), *m));
                  }});
  rows.push_back({"masters", "Manufacturers: Modify, DELETE", {"mnu_modman"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    return Prep{made(add_manufacturer(ctx.admin, maker("MAKER")), "a maker")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    if (auto r = manufacturer_reference(who.conn, static_cast<int>(p[0]))) return verdict_of(r);
                    return verdict_of(delete_manufacturer(who.conn, static_cast<int>(p[0])));
                  }});
  rows.push_back({"masters", "Group Manufactures: two makers grouped, one taken out", {"mmgrp"}, Asks::Rights, nullptr,
                  nullptr, false,
                  [](Ctx& ctx) {
                    // The elements of a braced list are evaluated from left to right, so p[0] is
                    // surely the HEAD maker and p[1] the MEMBER.
                    return Prep{made(add_manufacturer(ctx.admin, maker("HEAD")), "a maker"),
                                made(add_manufacturer(ctx.admin, maker("MEMBER")), "a maker")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    manufacturer_list(who.conn);
                    group_of(who.conn, static_cast<int>(p[0]));
                    // The call is given 0 as the group and answers with a group number; that
                    // number, not the 0, is what the members are then read by.
                    const int group = add_to_group(who.conn, 0, static_cast<int>(p[0]), static_cast<int>(p[1]));
                    group_members(who.conn, group);
                    remove_from_group(who.conn, static_cast<int>(p[1]));
                    // No outcome is looked at in this row, so a refusal counts only if one of the
                    // calls throws it. attempt() turns core::Refused, and a DbError with no
                    // SQLSTATE or with 42501, into a refused verdict; getting this far means done.
                    return done();
                  }});

  rows.push_back({"masters", "Product: Add New", {"mnu_addmed"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    product_picks(who.conn);
                    ProductPickIndex index;
                    index.load(who.conn);
                    return verdict_of(add_product(who.conn, product(fresh("TABLET"))));
                  }});
  rows.push_back({"masters", "Product: Add New For Homeo / Generic, under two makers", {"mnu_homeo"}, Asks::Rights,
                  nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // One outcome comes back per product, and the first refusal among them decides
                    // the verdict. All the products share one name, drawn once for the call, under
                    // makers 1 and 2.
                    for (const auto& o : add_product_for_each(who.conn, product(fresh("GENERIC")), {1, 2}))
                      if (!o.ok()) return verdict_of(o);
                    return done();
                  }});
  rows.push_back({"masters", "Product: Modify", {"mnu_modmed"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    // add_product answers with a ProductOutcome, which made() does not take, so
                    // the same test and throw are written out here.
                    const auto o = add_product(ctx.admin, product(fresh("TABLET")));
                    if (!o.ok()) throw std::runtime_error("a product: " + text(o.refusal->refusal.text));
                    return Prep{o.code};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    product_entries(who.conn, " | ");
                    auto loaded = load_product(who.conn, static_cast<int>(p[0]));
                    if (!loaded) return refused("NOT LOADED");
                    loaded->name = fresh("CAPSULE");
                    return verdict_of(modify_product(who.conn, static_cast<int>(p[0]), *loaded));
                  }});
  rows.push_back({"masters", "Product: Modify, DELETE", {"mnu_modmed"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    const auto o = add_product(ctx.admin, product(fresh("TABLET")));
                    if (!o.ok()) throw std::runtime_error("a product: " + text(o.refusal->refusal.text));
                    return Prep{o.code};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    // product_reference gives the wrapped kind of refusal, for which there is no
                    // verdict_of overload, so the text is taken out by hand and the details are
                    // left behind.
                    if (auto r = product_reference(who.conn, static_cast<int>(p[0])))
                      return refused(text(r->refusal.text));
                    return verdict_of(delete_product(who.conn, static_cast<int>(p[0])));
                  }});
  // As only the window asks for this right, the clerk without rights may either get the work done
  // or be refused. If he is refused, the loop still demands a message and an unchanged file.
  rows.push_back({"masters", "Quick View: a product's salable lots and their figures", {"mnu_qv"}, Asks::Window,
                  nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    product_entries(who.conn, " ");
                    // Figures are read for every salable lot of product 1, one call per lot, so
                    // the row also covers the reading behind the lot list.
                    for (const auto& lot : salable_lots(who.conn, 1)) lot_figures(who.conn, lot.code);
                    return done();
                  }});
  // The rate and tax change of the main menu (after its access code):
  // each step on every lot, written back as it was.
  rows.push_back({"masters", "Change Rates And Tax: the original values kept, rates and tax changed and restored, the "
                             "regime set",
                  {"mnu_ch_rates"}, Asks::Rights, nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // The order matters: the values are kept first, then each change is followed
                    // by its own restore before the next change starts. These steps work on the
                    // lots the other rows use too, and an exception on the way skips the restores
                    // that follow it.
                    save_original_values(who.conn);
                    change_rates(who.conn, 1, "5", "0");
                    restore_rates(who.conn, 1);
                    change_tax(who.conn, 3, "14", "14");
                    restore_tax(who.conn);
                    const QString said = switch_vat_regime(who.conn, 1111);
                    // The switch answers with a message and no outcome, so success is recognised
                    // by this exact text. Any other wording, even a friendly one, counts as a
                    // refusal, and the text here must follow the program's if that changes.
                    return said == "CHANGES DONE" ? done() : refused(text(said));
                  }});

  rows.push_back({"masters", "Ledger Groups: Add New", {"mled_grp_new"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    accounts::group_list(who.conn);
                    // Group 30 is the parent, the same income group the accounts of these rows are
                    // put in.
                    return verdict_of(accounts::add_group(who.conn, {fresh("GROUP"), 30, std::nullopt}));
                  }});
  rows.push_back({"masters", "Ledger Groups: Modify", {"mlgm"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    return Prep{made(accounts::add_group(ctx.admin, {fresh("GROUP"), 30, std::nullopt}), "a group")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    accounts::modifiable_groups(who.conn);
                    // The loaded group is not used: the window's read is only exercised, and the
                    // modification below passes a complete new set of values.
                    accounts::load_group(who.conn, static_cast<int>(p[0]));
                    return verdict_of(
                        accounts::modify_group(who.conn, static_cast<int>(p[0]), {fresh("REGROUP"), 30, std::nullopt}));
                  }});
  // Groups up to 100 are kept; a group above them is deleted.
  rows.push_back({"masters", "Ledger Groups: Modify, DELETE", {"mlgm"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    // Written straight to the table to get a code above 100 whatever the file
                    // holds. With a highest code of 40, greatest(41, 101) gives 101; with 101
                    // already there it gives 102. In an empty table max is null, which greatest
                    // ignores, so the result is again 101.
                    pqxx::work tx(ctx.system);
                    const long code = tx.exec_params1(
                        "insert into ledger_grps (code, name, d_type, p_type, parent) select greatest(max(code) + 1, "
                        "101), $1, 'Indirect Income', 'Income', 30 from ledger_grps returning code",
                        fresh("GROUP").toStdString())[0].as<long>();
                    // The group must be committed before the run, which looks for it on another
                    // connection.
                    tx.commit();
                    return Prep{code};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    if (auto r = accounts::group_delete_refusal(who.conn, static_cast<int>(p[0]))) return verdict_of(r);
                    return verdict_of(accounts::delete_group(who.conn, static_cast<int>(p[0])));
                  }});
  rows.push_back({"masters", "Ledger Accounts: Add New", {"maddnewl"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    // The lists the account window fills are read first on the user's connection,
                    // so the right to add an account is tested together with the reads that go
                    // with it.
                    accounts::account_live_list(who.conn, "C");
                    accounts::area_list(who.conn);
                    accounts::delivery_boy_list(who.conn);
                    accounts::account_states(who.conn);
                    return verdict_of(accounts::add_account(who.conn, income_account(fresh("INCOME"))));
                  }});
  rows.push_back({"masters", "Ledger Accounts: Modify", {"moddell"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    return Prep{made(accounts::add_account(ctx.admin, income_account(fresh("INCOME"))), "an account")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    accounts::account_list(who.conn);
                    auto a = accounts::load_account(who.conn, static_cast<int>(p[0]));
                    if (!a) return refused("NOT LOADED");
                    a->name = fresh("RENAMED");
                    return verdict_of(accounts::modify_account(who.conn, static_cast<int>(p[0]), *a));
                  }});
  rows.push_back({"masters", "Ledger Accounts: Modify, DELETE", {"moddell"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    return Prep{made(accounts::add_account(ctx.admin, income_account(fresh("INCOME"))), "an account")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    // The account is new and carries no vouchers from this row, so the check
                    // should let it through and the delete itself is what gets tested.
                    if (auto r = accounts::account_delete_refusal(who.conn, static_cast<int>(p[0]))) return verdict_of(r);
                    return verdict_of(accounts::delete_account(who.conn, static_cast<int>(p[0])));
                  }});

  rows.push_back({"masters", "Salesman: Addnew", {"mnusradd"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    salesforce::salesman_live_list(who.conn, "A");
                    return verdict_of(salesforce::add_salesman(who.conn, {.name = fresh("SALESMAN"), .commission = "1"}));
                  }});
  rows.push_back({"masters", "Salesman: Modify", {"mnusrmod"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    return Prep{made(salesforce::add_salesman(ctx.admin, {.name = fresh("SALESMAN")}), "a salesman")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    salesforce::salesman_list(who.conn);
                    auto s = salesforce::load_salesman(who.conn, static_cast<int>(p[0]));
                    if (!s) return refused("NOT LOADED");
                    s->name = fresh("SALESMAN");
                    return verdict_of(salesforce::modify_salesman(who.conn, static_cast<int>(p[0]), *s));
                  }});
  rows.push_back({"masters", "Salesman: Modify, DELETE", {"mnusrmod"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    return Prep{made(salesforce::add_salesman(ctx.admin, {.name = fresh("SALESMAN")}), "a salesman")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    // No separate check is called before this delete, unlike for accounts and
                    // groups; whatever refusal there is comes from the operation's own outcome.
                    return verdict_of(salesforce::delete_salesman(who.conn, static_cast<int>(p[0])));
                  }});
  rows.push_back({"masters", "Medical Representatives: Add New, with a log-on", {"repsmm"}, Asks::Rights, nullptr,
                  nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    salesforce::companies(who.conn);
                    const QString name = fresh("REP");
                    // The log-on name is derived from the representative's: "REP 12" becomes "rep
                    // 12" and then "rep_12". The number from fresh() keeps it distinct, so each
                    // run asks for a log-on no earlier run has asked for.
                    QString user = name.toLower();
                    user.replace(' ', '_');
                    return verdict_of(salesforce::add_rep(who.conn, {name, "9447", 1, user, "secret"}).outcome);
                  }});
  rows.push_back({"masters", "Medical Representatives: Modify (a password given)", {"mmm"}, Asks::Rights, nullptr,
                  nullptr, false,
                  [](Ctx& ctx) {
                    // The representative is made with an empty log-on name, so the run is the one
                    // that gives him his first. The result wraps the common outcome, hence
                    // .outcome before made() can read the code.
                    return Prep{made(salesforce::add_rep(ctx.admin, {fresh("REP"), "9447", 1, "", ""}).outcome, "a rep")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    salesforce::rep_list(who.conn);
                    auto r = salesforce::load_rep(who.conn, static_cast<int>(p[0]));
                    if (!r) return refused("NOT LOADED");
                    // The base is in small letters already, so only the blank has to go: "rep 31"
                    // becomes "rep_31". Name, phone and company are passed on below as they were
                    // loaded.
                    QString user = fresh("rep");
                    user.replace(' ', '_');
                    return verdict_of(salesforce::modify_rep(who.conn, static_cast<int>(p[0]),
                                                             {r->name, r->phone, r->company, user, ""})
                                          .outcome);
                  }});
  rows.push_back({"masters", "Medical Representatives: Modify, DELETE", {"mmm"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    return Prep{made(salesforce::add_rep(ctx.admin, {fresh("REP"), "9447", 1, "", ""}).outcome, "a rep")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    // The refusal check runs first, as for the other masters, and only when it
                    // answers nothing does the delete decide the verdict.
                    if (auto r = salesforce::rep_delete_refusal(who.conn, static_cast<int>(p[0]))) return verdict_of(r);
                    return verdict_of(salesforce::delete_rep(who.conn, static_cast<int>(p[0])));
                  }});
  rows.push_back({"masters", "Medical Representatives: GENERATE", {"repsmm"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    // Nothing is made or undone around this call, so every later run generates on
                    // a file where earlier runs already did, and must still get through. A refusal
                    // shows only as an exception.
                    salesforce::generate_reps(who.conn);
                    return done();
                  }});
  rows.push_back({"masters", "Doctors: Add New", {"mnu_doc_addnew"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    return verdict_of(salesforce::add_doctor(who.conn, {fresh("DR"), "MG ROAD", "9447", "GP"}));
                  }});
  rows.push_back({"masters", "Doctors: Modify", {"mnu_doc_mod"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    return Prep{made(salesforce::add_doctor(ctx.admin, {fresh("DR"), "MG ROAD", "9447", "GP"}), "a doctor")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    salesforce::doctor_list(who.conn);
                    auto d = salesforce::load_doctor(who.conn, static_cast<int>(p[0]));
                    if (!d) return refused("NOT LOADED");
                    // The name changes on every run while address, phone and the rest go back as
                    // loaded.
                    d->name = fresh("DR");
                    return verdict_of(salesforce::modify_doctor(who.conn, static_cast<int>(p[0]), *d));
                  }});
  rows.push_back({"masters", "Doctors: Modify, DELETE", {"mnu_doc_mod"}, Asks::Rights, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    return Prep{made(salesforce::add_doctor(ctx.admin, {fresh("DR"), "MG ROAD", "9447", "GP"}), "a doctor")};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    return verdict_of(salesforce::delete_doctor(who.conn, static_cast<int>(p[0])));
                  }});
  rows.push_back({"masters", "Area Allotment: an area moved to a salesman", {"mnu_are_allot"}, Asks::Rights, nullptr,
                  nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    using salesforce::Force;
                    salesforce::persons(who.conn, Force::Salesmen);
                    salesforce::areas_of(who.conn, Force::Salesmen, 1, true);
                    // The codes are fixed and the move is never undone, so the clerk's run makes
                    // it and the administrator's repeats it on an allotment that already stands.
                    // The row therefore also requires that the repeated move is not refused.
                    const auto r = salesforce::move_area(who.conn, Force::Salesmen, 2, 1);
                    return verdict_of(r.refusal);
                  }});
  rows.push_back({"masters", "Delivery Area Allotment: an area moved to a delivery boy", {"mnu_del_area"}, Asks::Rights,
                  nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    using salesforce::Force;
                    salesforce::persons(who.conn, Force::DeliveryBoys);
                    salesforce::areas_of(who.conn, Force::DeliveryBoys, 1, true);
                    // The same move through the delivery boys' side, chosen by the Force value
                    // alone. It too is repeated with the same codes by each user who may run it,
                    // and a refusal in r.refusal becomes the verdict.
                    const auto r = salesforce::move_area(who.conn, Force::DeliveryBoys, 2, 1);
                    return verdict_of(r.refusal);
                  }});
  // The loop runs the rows in this order on one file and does not clean up between them, so
  // whatever a row adds stays there for the rows after it, in this subsystem and the next ones.
  return rows;
}

}  // namespace pelm::clerks
