// Salesmen, representatives, delivery boys and doctors; see salesforce_rows.h.
#include "masters/salesforce/salesforce_rows.h"

#include <map>
#include <random>
#include <set>

#include "core/shared/money_text.h"
#include "masters/master_sql.h"
#include "masters/simple_masters.h"
#include "platform/db/retry.h"
#include "platform/db/row_writer.h"
#include "platform/db/role_password.h"
#include "platform/money/money_sql.h"

namespace pelm::masters::salesforce {
namespace {

using Params = std::vector<std::string>;
using core::leading_money;
using core::leading_percent;
using core::money_text;
using core::percent_text;

// Holds the reads and writes behind the sales-force windows. An add or modify runs inside
// db::with_retry() in a fixed order: the right, the lock on the master, the checks, then the row
// through the shared row writer. An attempt may be repeated, so whatever depends on the present
// rows is worked out inside it. A refusal is returned as a value for the window to show.
// Representatives are stored with a verifier in place of the password, and generate_reps()
// rebuilds them from the companies. Delivery boys are merely described here and left to the
// small-master code.
Refusal invalid_selection(Field focus) {
  return {"Pelm : INVALID DATA", "INVALID SELECTION", Severity::Information, focus};
}

// Amounts and percentages as the server reads them for a numeric column: exact decimal text.
std::string number_text(Money v) { return v.to_string(4); }
std::string number_text(Percent v) { return v.to_string(4); }

// Columns and values collected for one insert or update, written by the
// one row writer against each table's list of columns.
struct Columns {
  db::Row row;
  void add(const std::string& column, const std::string& value) { row.set(column, value); }
  void add(const std::string& column, const QString& value) { add(column, std_text(value)); }
};

// The tables are static, so the returned reference stays valid. A name not listed throws. A new
// column has to be entered here as well as in the code that sets it, and the salesman list repeats
// the names in kTargetColumns.
const db::Table& table_of(const std::string& name) {
  static const db::Table salesman{"salesman", "code",
                                  std::vector<std::string>{"name", "addr1", "addr2", "ph_no", "commission", "tar_apr",
                                                           "tar_may", "tar_jun", "tar_jul", "tar_aug", "tar_sep",
                                                           "tar_oct", "tar_nov", "tar_dec", "tar_jan", "tar_feb",
                                                           "tar_mar"}};
  static const db::Table reps{"reps", "code", {"name", "ph_no", "company", "usr_nm", "pas_wd"}};
  static const db::Table doctors{"doctors", "code", {"name", "address", "phone", "speciality"}};
  if (name == "salesman") return salesman;
  if (name == "reps") return reps;
  if (name == "doctors") return doctors;
  throw db::BadColumn("no row writer for " + name);
}

void insert(pqxx::work& tx, const std::string& table, const Columns& c) { db::insert_row(tx, table_of(table), c.row); }

// Updates row `code`; false when it has gone.
bool update(pqxx::work& tx, const std::string& table, int code, const Columns& c) {
  return db::update_row(tx, table_of(table), std::to_string(code), c.row) > 0;
}

// Appends its own limit, so `sql` must end in a condition and carry none. Values are sent as text
// and PostgreSQL reads each by the type it is compared with, which is why codes may be passed
// through std::to_string().
bool exists(pqxx::transaction_base& tx, const std::string& sql, const Params& params) {
  return !tx.exec_params(sql + " limit 1", pqxx::prepare::make_dynamic_params(params)).empty();
}

QString data_failure() {
  return "REQUIRED DATA COULD NOT TRACED. CONTACT BRASK ON " + support_phone() + ".";
}

// rep_password_matches() looks for this start before it compares, so an empty or otherwise formed
// pas_wd matches no password.
constexpr const char* kVerifierPrefix = "SCRAM-SHA-256$";

}  // namespace

// Position i stands for the same month here, in kMonthNames and in SalesmanInput::targets, counted
// from April: position 9 is tar_jan and January. load_salesman() reads its columns in this order
// too, so a change must be made to all together.
const std::array<const char*, kMonths> kTargetColumns = {"tar_apr", "tar_may", "tar_jun", "tar_jul",
                                                         "tar_aug", "tar_sep", "tar_oct", "tar_nov",
                                                         "tar_dec", "tar_jan", "tar_feb", "tar_mar"};
const std::array<const char*, kMonths> kMonthNames = {"April",   "May",      "June",     "July",
                                                      "August",  "September", "October", "November",
                                                      "December", "January",  "February", "March"};

// ---- Salesmen -----------------------------------------------------------

namespace {

// numeric(7,3) leaves four digits before the point, so 9999.999 is the largest rate that fits and
// 10000 is already too large.
const Percent kCommissionLimit = Percent::whole(10000);            // numeric(7,3)
// numeric(15,2) leaves thirteen digits before the point; this limit is the first amount with
// fourteen.
const Money kTargetLimit = Money::from_rupees(10'000'000'000'000);  // numeric(15,2)

// Gives the first refusal found, or nothing when the input may be saved. It must run after the
// lock on the master and in the transaction of the write, or the name could be taken between test
// and write. A blank name gets the help-line severity when adding, but not when modifying.
std::optional<Refusal> salesman_check(pqxx::work& tx, const SalesmanInput& in, bool adding, int code) {
  const QString name = in.name.trimmed();
  if (name.isEmpty()) return adding ? invalid_data(Field::Name, Severity::HelpLine) : invalid_data(Field::Name);
  if (!fits(name, 50)) return invalid_data(Field::Name);
  // add_salesman() stores these texts trimmed and modify_salesman() as typed, so each is measured
  // in the form it will be stored: 50 letters and a trailing blank pass when adding but not when
  // modifying.
  for (const QString* box : {&in.addr1, &in.addr2})
    if (!fits(adding ? box->trimmed() : *box, 50)) return invalid_data(Field::Second);
  if (!fits(adding ? in.phone.trimmed() : in.phone, 50)) return invalid_data(Field::Second);
  const Percent commission = leading_percent(in.commission);
  // Tested after rounding to the column's three places: 9999.9996 would be stored as 10000.000 and
  // overflow numeric(7,3).
  if (commission < Percent() || commission.rounded(3) >= kCommissionLimit) return invalid_data(Field::Rate);
  for (const auto& t : in.targets)
    if (round_to_paisa(leading_money(t)) >= kTargetLimit) return invalid_data(Field::Notes);

  std::string sql = "select 1 from salesman where upper(trim(name)) = upper($1)";
  Params params{std_text(name)};
  if (!adding) {
    // The salesman's own row is left out, so that saving under an unchanged name is no duplicate.
    sql += " and code <> $2";
    params.push_back(std::to_string(code));
  }
  if (exists(tx, sql, params))
    return duplicate_name("THIS SALESMAN NAME ALREADY EXISTS.", adding ? Severity::Critical : Severity::Information);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<ListRow>> salesman_live_list(pqxx::connection& conn, const QString& typed) {
  const QString t = typed.trimmed();
  // Nothing typed gives no list at all, which the caller can tell from an empty list, meaning that
  // no name begins with the text.
  if (t.isEmpty()) return std::nullopt;
  db::BoundedRead tx(conn);
  auto r = tx.exec_params("select name from salesman where upper(name) like upper($1) escape '\\' order by name",
                          like_prefix(t));
  std::vector<ListRow> rows;
  for (const auto& row : r) rows.push_back({qtext(row[0]).toUpper(), {}});
  return rows;
}

std::vector<Entry> salesman_list(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  for (const auto& row : tx.exec("select code, name from salesman order by name"))
    out.push_back({qtext(row[1]), row[0].as<int>()});
  return out;
}

std::optional<SalesmanInput> load_salesman(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  std::string cols = "name, addr1, addr2, ph_no, commission";
  // The twelve months follow the five fixed columns, so month i is found at 5 + i: tar_apr at 5
  // and tar_mar at 16.
  for (const char* c : kTargetColumns) cols += std::string(", ") + c;
  auto r = tx.exec_params("select " + cols + " from salesman where code = $1", code);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  SalesmanInput in;
  in.name = qtext(row[0]).trimmed();
  in.addr1 = qtext(row[1]).trimmed();
  in.addr2 = qtext(row[2]).trimmed();
  in.phone = qtext(row[3]).trimmed();
  // Null is tested first because as<>() needs a value; a rate or target never entered comes back
  // as a blank box.
  in.commission = row[4].is_null() ? QString() : percent_text(row[4].as<Percent>());
  for (int i = 0; i < kMonths; ++i)
    in.targets[i] = row[5 + i].is_null() ? QString() : money_text(row[5 + i].as<Money>());
  return in;
}

Outcome add_salesman(pqxx::connection& conn, const SalesmanInput& in) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mnusradd"})) return {refusal, 0};
    // Taken before the name check and next_key(), so that two windows adding at once do not both
    // find the name free or get the same code.
    lock_master(tx, "salesman");
    if (auto refusal = salesman_check(tx, in, true, 0)) return {refusal, 0};
    const long code = next_key(tx, "salesman", "code");
    Columns c;
    c.add("code", std::to_string(code));
    c.add("name", in.name.trimmed());
    if (!in.addr1.trimmed().isEmpty()) c.add("addr1", in.addr1.trimmed());
    if (!in.addr2.trimmed().isEmpty()) c.add("addr2", in.addr2.trimmed());
    if (!in.phone.trimmed().isEmpty()) c.add("ph_no", in.phone.trimmed());
    // A rate of zero is left out of the insert, as are blank addresses and a blank phone. The
    // targets below differ: zero is written there.
    if (Percent v = leading_percent(in.commission); v > Percent()) c.add("commission", number_text(v));
    for (int i = 0; i < kMonths; ++i)
      if (Money v = leading_money(in.targets[i]); v >= Money()) c.add(kTargetColumns[i], number_text(v));
    insert(tx, "salesman", c);
    return {std::nullopt, static_cast<int>(code)};
  });
}

// Rewrites the row with what the boxes hold. Unlike in an add, blank addresses, a blank phone and
// a zero commission are written too; left out of the update, they would leave the old values
// standing.
Outcome modify_salesman(pqxx::connection& conn, int code, const SalesmanInput& in) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mnusrmod"})) return {refusal, code};
    lock_master(tx, "salesman");
    if (auto refusal = salesman_check(tx, in, false, code)) return {refusal, code};
    Columns c;
    c.add("name", in.name.trimmed());
    c.add("addr1", in.addr1);
    c.add("addr2", in.addr2);
    c.add("ph_no", in.phone);
    c.add("commission", number_text(leading_percent(in.commission)));
    for (int i = 0; i < kMonths; ++i)
      if (Money v = leading_money(in.targets[i]); v >= Money()) c.add(kTargetColumns[i], number_text(v));
    // The row can have been deleted since the window loaded it, and then no row is changed.
    if (!update(tx, "salesman", code, c))
      return {Refusal{"Pelm : DATA FAILURE", data_failure(), Severity::Critical, Field::List}, code};
    return {std::nullopt, code};
  });
}

// Code 0 is the placeholder row and is refused before the database is asked. A salesman named in
// bills or inventory is kept, and the text of the reference found tells the user where he is still
// named.
Outcome delete_salesman(pqxx::connection& conn, int code) {
  if (code == 0) return {placeholder_refusal(), code};
  static const std::vector<Reference> refs = {
      {"bills", "srep", false, "REFERENCE TO THIS SALESMAN EXISTS IN BILLS AND HENCE CANNOT BE DELETED."},
      {"inventory", "s_rep", false, "REFERENCE TO THIS SALESMAN EXISTS IN CREDIT NOTES AND HENCE CANNOT BE DELETED."}};
  return db::with_retry(conn, {kSaveAttempts, kDeleteFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mnusrmod"})) return {refusal, code};
    lock_master(tx, "salesman");
    if (auto refusal = first_reference(tx, "salesman", "code", "name", refs, code)) return {refusal, code};
    tx.exec_params("delete from salesman where code = $1", code);
    return {std::nullopt, code};
  });
}

// ---- Representatives ----------------------------------------------------

QString random_password(int length) {
  // Letters and digits without 0/O, 1/l/I: 56 symbols; bytes at or above the
  // largest multiple of 56 are thrown away so every symbol is equally likely.
  static const QString symbols = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
  const unsigned n = static_cast<unsigned>(symbols.size());
  // With 56 symbols, 256 % 56 is 32 and the limit 224, four full rounds of 56. Taking bytes 224 to
  // 255 as well would give the first 32 symbols a fifth chance. Byte 57 gives place 1, the letter
  // B.
  const unsigned limit = 256 - 256 % n;
  std::random_device source("/dev/urandom");
  QString out;
  while (out.size() < length) {
    const unsigned word = source();
    // One 32-bit draw yields four bytes, lowest first; the loop ends in mid-word once the text is
    // long enough.
    for (int shift = 0; shift < 32 && out.size() < length; shift += 8) {
      const unsigned byte = (word >> shift) & 0xFF;
      if (byte < limit) out += symbols[static_cast<int>(byte % n)];
    }
  }
  return out;
}

namespace {

std::string verifier_of(const QString& password) { return db::scram_verifier(password.toStdString()); }

// The refusal for a name already used by another representative.
std::optional<Refusal> rep_name_taken(pqxx::work& tx, const QString& name, int except) {
  // The inner query brings the other representative's company name along for the message, and
  // coalesce turns a missing company into an empty text. `except` is the row being modified;
  // add_rep() passes -1, as a new representative has no row to leave out.
  auto r = tx.exec_params(
      "select coalesce((select trim(man_name) from manufactures where man_code = reps.company), '') "
      "from reps where upper(trim(name)) = upper($1) and code <> $2 limit 1",
      std_text(name), except);
  if (r.empty()) return std::nullopt;
  const QString company = qtext(r[0][0]);
  // A representative without a manufacturer row (the placeholder) is named plainly.
  const QString message = company.isEmpty() ? QString("SUCH A NAME ALREADY EXISTS.")
                                            : "SUCH A NAME ALREADY EXISTS UNDER COMPANY " + company + ".";
  return duplicate_name(message, Severity::Critical);
}

std::optional<Refusal> rep_user_taken(pqxx::work& tx, const QString& user, int except) {
  // Several representatives may be without a user name, so a blank one is no duplicate.
  if (user.isEmpty()) return std::nullopt;
  if (exists(tx, "select 1 from reps where upper(trim(usr_nm)) = upper($1) and code <> $2",
             {std_text(user), std::to_string(except)}))
    return duplicate_name("THIS USER NAME IS  ALREADY IN USE.", Severity::Information, kUserField);
  return std::nullopt;
}

bool company_exists(pqxx::work& tx, int company) {
  return exists(tx, "select 1 from manufactures where man_code = $1", {std::to_string(company)});
}

}  // namespace

std::vector<Entry> companies(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  for (const auto& row : tx.exec("select man_code, man_name from manufactures order by man_name"))
    out.push_back({qtext(row[1]), row[0].as<int>()});
  return out;
}

std::vector<Entry> rep_list(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  for (const auto& row : tx.exec("select code, name from reps order by name"))
    out.push_back({qtext(row[1]), row[0].as<int>()});
  return out;
}

std::optional<RepRow> load_rep(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  auto r = tx.exec_params(
      "select name, ph_no, usr_nm, company, pelm_rep_has_password(code) from reps where code = $1", code);
  if (r.empty()) return std::nullopt;
  // Filled by position, so RepRow and the column order of the query must agree. The last member
  // says whether a password is set; the password column itself is not selected.
  return RepRow{qtext(r[0][0]), qtext(r[0][1]), qtext(r[0][2]).trimmed(), r[0][3].as<int>(), r[0][4].as<bool>()};
}

// A user name without a password gets a generated one, which is returned for the window to show; a
// typed one is not returned. With both blank the row is saved with an empty verifier. Unlike
// modify_rep(), this accepts a blank name or phone and leaves it out of the insert.
RepSaved add_rep(pqxx::connection& conn, const RepInput& in) {
  const QString user = in.user.trimmed();
  QString password = in.password.trimmed();
  QString generated;
  if (!user.isEmpty() && password.isEmpty()) generated = password = random_password();
  // The verifier is computed once, outside the retried transaction.
  const std::string verifier = password.isEmpty() ? std::string() : verifier_of(password);
  Outcome outcome = db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"repsmm"})) return {refusal, 0};
    lock_master(tx, "reps");
    // A company not chosen and one deleted since the list was filled get the same refusal.
    if (!in.company || !company_exists(tx, *in.company)) return {invalid_selection(kCompanyField), 0};
    const QString name = in.name.trimmed();
    if (!fits(name, 50)) return {invalid_data(Field::Name), 0};
    if (!fits(in.phone.trimmed(), 50)) return {invalid_data(kPhoneField), 0};
    if (!fits(user, 25)) return {invalid_data(kUserField), 0};
    if (!name.isEmpty())
      if (auto r = rep_name_taken(tx, name, -1)) return {r, 0};
    if (auto r = rep_user_taken(tx, user, -1)) return {r, 0};
    const long code = next_key(tx, "reps", "code");
    Columns c;
    c.add("code", std::to_string(code));
    if (!name.isEmpty()) c.add("name", name);
    if (!in.phone.trimmed().isEmpty()) c.add("ph_no", in.phone.trimmed());
    c.add("company", std::to_string(*in.company));
    c.add("usr_nm", user);
    c.add("pas_wd", verifier);
    insert(tx, "reps", c);
    return {std::nullopt, static_cast<int>(code)};
  });
  // A refused add stored nothing, so its password must not reach the user.
  if (!outcome.ok()) generated.clear();
  return {outcome, generated};
}

// Settles the password in one of three ways: a typed one replaces the stored one; a blank box with
// a user name but no stored password gets a generated one; otherwise pas_wd is left out of the
// update and stays. Name and phone must not be blank here.
RepSaved modify_rep(pqxx::connection& conn, int code, const RepInput& in) {
  const QString user = in.user.trimmed();
  const QString typed = in.password.trimmed();
  const std::string typed_verifier = typed.isEmpty() ? std::string() : verifier_of(typed);
  QString generated;
  Outcome outcome = db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mmm"})) return {refusal, code};
    // An earlier attempt may have generated a password and then been rolled back; without this the
    // caller could show one that was never stored.
    generated.clear();
    lock_master(tx, "reps");
    if (!in.company || !company_exists(tx, *in.company)) return {invalid_selection(kCompanyField), code};
    const QString name = in.name.trimmed();
    if (name.isEmpty() || !fits(name, 50)) return {invalid_data(Field::Name), code};
    if (in.phone.trimmed().isEmpty() || !fits(in.phone.trimmed(), 50)) return {invalid_data(kPhoneField), code};
    if (!fits(user, 25)) return {invalid_data(kUserField), code};
    if (auto r = rep_name_taken(tx, name, code)) return {r, code};
    if (auto r = rep_user_taken(tx, user, code)) return {r, code};
    // The password column cannot be read by users; the server says whether it holds one.
    auto row = tx.exec_params("select pelm_rep_has_password(code) from reps where code = $1 for update", code);
    if (row.empty()) return {not_traced("DETAILS OF THIS REPRESENTATIVE CANNOT BE TRACED."), code};
    Columns c;
    c.add("name", name);
    c.add("ph_no", in.phone.trimmed());
    c.add("company", std::to_string(*in.company));
    c.add("usr_nm", user);
    if (!typed_verifier.empty()) {
      c.add("pas_wd", typed_verifier);
    } else if (!user.isEmpty() && !row[0][0].as<bool>()) {
      // A user name without a password yet gets one.
      generated = random_password();
      c.add("pas_wd", verifier_of(generated));
    }
    update(tx, "reps", code, c);
    return {std::nullopt, code};
  });
  if (!outcome.ok()) generated.clear();
  return {outcome, generated};
}

// Answers ahead of the confirmation question and changes nothing. It takes no lock on the master,
// so the answer can be outdated by the time of the delete; delete_rep() tests again inside its own
// transaction.
std::optional<Refusal> rep_delete_refusal(pqxx::connection& conn, int code) {
  if (code == 0) return placeholder_refusal();
  db::BoundedRead tx(conn);
  if (exists(tx, "select 1 from bills where mrep = $1", {std::to_string(code)}))
    return Refusal{"Pelm : REGRET", "REFERENCE TO THIS REP EXISTS. HENCE CANNOT BE DELETED.", Severity::Information,
                   Field::List};
  return std::nullopt;
}

Outcome delete_rep(pqxx::connection& conn, int code) {
  if (code == 0) return {placeholder_refusal(), code};
  static const std::vector<Reference> refs = {
      {"bills", "mrep", false, "REFERENCE TO THIS REP EXISTS. HENCE CANNOT BE DELETED."}};
  return db::with_retry(conn, {kSaveAttempts, kDeleteFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mmm"})) return {refusal, code};
    lock_master(tx, "reps");
    if (auto refusal = first_reference(tx, "reps", "code", "name", refs, code)) return {refusal, code};
    tx.exec_params("delete from reps where code = $1", code);
    return {std::nullopt, code};
  });
}

bool rep_password_matches(pqxx::connection& conn, const QString& user, const QString& password) {
  if (user.trimmed().isEmpty() || password.isEmpty()) return false;
  db::BoundedRead tx(conn);
  auto r = tx.exec_params("select pas_wd from reps where upper(trim(usr_nm)) = upper($1)", std_text(user.trimmed()));
  // The rows with this user name, in whatever letter case, are tried in turn, and one matching
  // verifier is enough.
  for (const auto& row : r) {
    const std::string stored = row[0].as<std::string>();
    if (stored.rfind(kVerifierPrefix, 0) == 0 && db::verifier_matches(stored, password.toStdString())) return true;
  }
  return false;
}

// Gives every company with a code above 0 one representative with a new user name and password.
// Representatives that bills name keep their codes, since the bills refer to them; the others are
// deleted first. `made` is built inside the transaction, so the passwords returned belong to the
// attempt that succeeded and not to one rolled back.
std::vector<GeneratedRep> generate_reps(pqxx::connection& conn) {
  return db::with_retry(conn, {kSaveAttempts, "REPRESENTATIVES COULD NOT BE GENERATED. NOTHING WAS CHANGED."},
                        [&](pqxx::work& tx) {
    require_right(tx, {"repsmm", "mmm"});
    lock_master(tx, "reps");
    // No sale line may come to name a representative between the test below
    // and the delete: lines saved meanwhile wait for this transaction.
    tx.exec("select public.pelm_hold_bills_for_reps()");
    // The placeholder is written as generation has always named it ("UNDEFINDED"),
    // unlike the "UNDEFINED" that the log-on check puts back.
    tx.exec("insert into reps (code, name, company, usr_nm, pas_wd) values (0, 'UNDEFINDED', 0, '-', '') "
            "on conflict (code) do update set name = excluded.name, company = 0");
    tx.exec("delete from reps r where code <> 0 and not exists (select 1 from bills b where b.mrep = r.code)");

    // Representatives that sale lines name stay with their codes; the first
    // of each company becomes that company's generated representative.
    std::map<int, int> kept_of_company;
    // New codes begin above the largest kept one but not below 50: with kept codes 12 and 73 the
    // next is 74, with none kept it is 50.
    int largest = 49;
    for (const auto& row : tx.exec("select code, company from reps where code <> 0 order by code")) {
      const int code = row[0].as<int>();
      // emplace() ignores a company already present, and the rows come in code order, so the
      // lowest code wins: of 51 and 60 under company 7, 51 is reused. 60 keeps its row and still
      // counts for `largest`.
      kept_of_company.emplace(row[1].as<int>(), code);
      largest = std::max(largest, code);
    }

    std::vector<GeneratedRep> made;
    int next = largest + 1;
    auto makers = tx.exec(
        "select man_code, trim(man_name), lower(trim(shortname)) from manufactures where man_code > 0 order by "
        "man_code");
    for (const auto& m : makers) {
      const int company = m[0].as<int>();
      GeneratedRep g;
      g.name = qtext(m[1]).left(50);
      QString base = qtext(m[2]);
      // The user name is the short name in small letters followed by the company code: "ABC" under
      // company 7 gives abc7, and a blank or "-" gives mr7.
      if (base.isEmpty() || base == "-") base = "mr";
      base += QString::number(company);
      auto kept = kept_of_company.find(company);
      g.kept_code = kept != kept_of_company.end();
      g.code = g.kept_code ? kept->second : next++;
      g.user = base;
      // Two names can still meet: "a1" of company 2 and "a" of company 12 both make a12. The later
      // one then gets its own code added, such as a12-51. The row about to be rewritten does not
      // count as a clash.
      if (exists(tx, "select 1 from reps where upper(trim(usr_nm)) = upper($1) and code <> $2",
                 {std_text(g.user), std::to_string(g.code)}))
        g.user = base + "-" + QString::number(g.code);
      g.password = random_password();
      Columns c;
      c.add("name", g.name);
      c.add("company", std::to_string(company));
      c.add("usr_nm", g.user);
      c.add("pas_wd", verifier_of(g.password));
      // A kept row is updated in place, and its phone, which is not set here, stays.
      if (g.kept_code) {
        update(tx, "reps", g.code, c);
      } else {
        c.add("code", std::to_string(g.code));
        insert(tx, "reps", c);
      }
      made.push_back(g);
    }
    return made;
  });
}

// ---- Delivery boys ------------------------------------------------------

const SimpleMaster& delivery_boy_master() {
  // Delivery boys have no write functions here: this description names the table, the rights, the
  // refusals and the bills column that blocks a delete, and the small-master windows work from it.
  // It is static because the window configs keep its address.
  static const SimpleMaster m{
      .table = "deliveryboy",
      .add_item = "mnu_del_add",
      .modify_item = "mnu_del_mod",
      .tag_width = 50,
      .capitals = true,
      .keeps_placeholder = true,
      .modify_compare = Compare::Upper,
      .blank_name_add = invalid_data(Field::Name, Severity::Critical),
      .duplicate_add = duplicate_name("THIS DELIVERY BOY NAME ALREADY EXIST.", Severity::Critical),
      .duplicate_modify = duplicate_name("THIS DELIVERY BOY NAME ALREADY EXIST.", Severity::Critical),
      .references = {{"bills", "del_boy", false,
                      "REFERENCE TO THIS DELIVERY BOY EXISTS IN BILLS. HENCE CANNOT BE DELETED."}},
      .gone_on_modify = "DETAILS OF THIS DELIVERY BOY CANNOT BE TRACED.",
  };
  return m;
}

// ---- Doctors ------------------------------------------------------------

namespace {

// The name is put in capitals first, as it is stored, so the query needs upper() on the column
// alone. When adding, -1 takes the place of the doctor's own code, as there is no row to leave
// out.
std::optional<Refusal> doctor_check(pqxx::work& tx, const DoctorInput& in, bool adding, int code) {
  const QString name = in.name.trimmed().toUpper();
  if (name.isEmpty() || !fits(name, 50)) return invalid_data(Field::Name);
  for (const QString* box : {&in.address, &in.phone, &in.speciality})
    if (!fits(box->trimmed(), 50)) return invalid_data(Field::Second);
  if (exists(tx, "select 1 from doctors where upper(trim(name)) = $1 and code <> $2",
             {std_text(name), std::to_string(adding ? -1 : code)}))
    return duplicate_name(adding ? "THIS DOCTOR NAME ALREADY EXIST." : "THIS DOCTOR NAME ALREADY EXISTS.",
                     Severity::Critical);
  return std::nullopt;
}

// An add leaves a blank text out of the insert, while a modify writes "-", because a column left
// out of an update would keep its old text: clearing the phone stores "-" over the old number.
void doctor_texts(Columns& c, const DoctorInput& in, bool adding) {
  const std::pair<const char*, const QString*> texts[] = {
      {"address", &in.address}, {"phone", &in.phone}, {"speciality", &in.speciality}};
  for (const auto& [column, box] : texts) {
    const QString t = box->trimmed();
    if (!t.isEmpty())
      c.add(column, t);
    else if (!adding)
      c.add(column, QString("-"));
  }
}

}  // namespace

std::vector<Entry> doctor_list(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  for (const auto& row : tx.exec("select code, name from doctors order by name"))
    out.push_back({qtext(row[1]), row[0].as<int>()});
  return out;
}

std::optional<DoctorInput> load_doctor(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  auto r = tx.exec_params("select name, address, phone, speciality from doctors where code = $1", code);
  if (r.empty()) return std::nullopt;
  return DoctorInput{qtext(r[0][0]), qtext(r[0][1]), qtext(r[0][2]), qtext(r[0][3])};
}

Outcome add_doctor(pqxx::connection& conn, const DoctorInput& in) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mnu_doc_addnew"})) return {refusal, 0};
    lock_master(tx, "doctors");
    if (auto refusal = doctor_check(tx, in, true, 0)) return {refusal, 0};
    const long code = next_key(tx, "doctors", "code");
    Columns c;
    c.add("code", std::to_string(code));
    c.add("name", in.name.trimmed().toUpper());
    doctor_texts(c, in, true);
    insert(tx, "doctors", c);
    return {std::nullopt, static_cast<int>(code)};
  });
}

Outcome modify_doctor(pqxx::connection& conn, int code, const DoctorInput& in) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mnu_doc_mod"})) return {refusal, code};
    lock_master(tx, "doctors");
    if (auto refusal = doctor_check(tx, in, false, code)) return {refusal, code};
    Columns c;
    c.add("name", in.name.trimmed().toUpper());
    doctor_texts(c, in, false);
    // No row changed means that the doctor was deleted after being loaded, so nothing was saved.
    if (!update(tx, "doctors", code, c)) return {not_traced("NO SUCH RECORD FOUND."), code};
    return {std::nullopt, code};
  });
}

Outcome delete_doctor(pqxx::connection& conn, int code) {
  return db::with_retry(conn, {kSaveAttempts, kDeleteFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mnu_doc_mod"})) return {refusal, code};
    auto r = tx.exec_params("delete from doctors where code = $1", code);
    // The count of deleted rows tells whether the doctor was still there; one already gone is
    // reported instead of passing as a success.
    if (r.affected_rows() == 0)
      return {Refusal{"Pelm : DATA NOT TRACED", "DETAILS OF THIS DOCTOR CANNOT BE FOUND.", Severity::Critical,
                      Field::List},
              code};
    return {std::nullopt, code};
  });
}

}  // namespace pelm::masters::salesforce
