// The sales force and the doctors: salesmen with their monthly targets and
// commission, medical representatives with their company and log-on, delivery
// boys and doctors. Plain operations on the data file; the windows read their
// boxes into these inputs and show the refusals they return. The code-0
// "UNDEFINED" rows of salesmen, representatives and delivery boys are never
// deleted.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <pqxx/pqxx>
#include <vector>

#include "core/shared/text_helpers.h"
#include "masters/master_rows.h"
#include "platform/money/money.h"

namespace pelm::masters::salesforce {

// Fields of these masters beyond Field (master_rows.h) that a refusal can
// focus: they reuse Field::Second .. Field::Rate as below.
inline constexpr Field kPhoneField = Field::Second;
inline constexpr Field kCompanyField = Field::Notes;
inline constexpr Field kUserField = Field::Rate;

// ---- Salesmen (table salesman) ----------------------------------------

inline constexpr int kMonths = 12;
// April to March, as the columns are named.
extern const std::array<const char*, kMonths> kTargetColumns;
extern const std::array<const char*, kMonths> kMonthNames;  // "April" ...

struct SalesmanInput {
  QString name, addr1, addr2, phone;
  QString commission;                       // the box's text
  std::array<QString, kMonths> targets;     // April .. March, the boxes' texts
};

// Salesmen whose name, in capitals, begins with the trimmed typed text;
// nullopt for a blank text (the list keeps what it showed).
std::optional<std::vector<ListRow>> salesman_live_list(pqxx::connection& conn, const QString& typed);
std::vector<Entry> salesman_list(pqxx::connection& conn);
// The row as the modify window shows it (texts trimmed, numbers "0.00").
std::optional<SalesmanInput> load_salesman(pqxx::connection& conn, int code);
// Add: duplicate test on the name in capitals, trimmed; addresses and phone
// written only when not blank; commission only when above 0; a target only
// when 0 or more.
Outcome add_salesman(pqxx::connection& conn, const SalesmanInput& in);
// Modify: the same duplicate test excluding `code`; a negative target keeps
// the stored one; the commission must be a number from 0 to 9999.999.
Outcome modify_salesman(pqxx::connection& conn, int code, const SalesmanInput& in);
// Refused for code 0 and while sale lines (bills.srep) or credit-note lots
// (inventory.s_rep) name the salesman.
Outcome delete_salesman(pqxx::connection& conn, int code);

// ---- Medical representatives (table reps) -----------------------------

struct RepInput {
  QString name, phone;
  std::optional<int> company;  // manufactures.man_code
  QString user;                // user name, at most 25 characters
  QString password;            // clear text as typed; empty: see add_rep / modify_rep
};

struct RepRow {
  QString name, phone, user;
  int company = 0;
  bool has_password = false;  // the password itself is never read back
};

// The result of a save: the outcome, and the password that was generated
// for the representative (to be shown once), if any.
struct RepSaved {
  Outcome outcome;
  QString generated_password;
};

std::vector<Entry> companies(pqxx::connection& conn);  // manufacturers by name
std::vector<Entry> rep_list(pqxx::connection& conn);
std::optional<RepRow> load_rep(pqxx::connection& conn, int code);
// Add: a company is required; the name is unique over all representatives
// (the refusal names the other one's company); a user name that is not
// blank is unique, compared in capitals and trimmed. The password is stored
// as a salted verifier; with a user name and no password typed, one is
// generated and returned.
RepSaved add_rep(pqxx::connection& conn, const RepInput& in);
// Modify: as add, plus a name and phone that are not blank; an empty
// password box keeps the stored password.
RepSaved modify_rep(pqxx::connection& conn, int code, const RepInput& in);
// Refused for code 0 and while sale lines (bills.mrep) name the representative.
std::optional<Refusal> rep_delete_refusal(pqxx::connection& conn, int code);
Outcome delete_rep(pqxx::connection& conn, int code);

// A password of `length` characters from the system's secure random source
// (letters and digits that cannot be mistaken for one another).
QString random_password(int length = 8);

// True when `user` (compared in capitals, trimmed) is a representative whose
// stored verifier matches `password`. It reads the password column, which
// is closed to the file's users: a connection of SYSTEM's.
bool rep_password_matches(pqxx::connection& conn, const QString& user, const QString& password);

// One representative made by the generation, with its clear password (to be
// shown once to the administrator).
struct GeneratedRep {
  int code = 0;
  QString name, user, password;
  bool kept_code = false;  // an existing representative that sale lines name
};

// One representative per manufacturer (man_code above 0, in man_code order),
// named as the manufacturer, user name = short name in small letters and the
// manufacturer's code, a random password. In one transaction: representatives
// that no sale line names are replaced; one that sale lines name keeps its
// code (and becomes its company's generated representative when it is the
// first such of that company); new codes follow from 50 upwards. The
// placeholder row of code 0 is kept (put back when missing).
std::vector<GeneratedRep> generate_reps(pqxx::connection& conn);

// ---- Delivery boys (table deliveryboy) --------------------------------

// A small master (master_rows.h) that keeps its placeholder row; lines of
// bills name the delivery boy (bills.del_boy).
const SimpleMaster& delivery_boy_master();

// ---- Doctors (table doctors) ------------------------------------------

struct DoctorInput {
  QString name, address, phone, speciality;
};

std::vector<Entry> doctor_list(pqxx::connection& conn);
std::optional<DoctorInput> load_doctor(pqxx::connection& conn, int code);
// Names are stored in capitals and unique (compared in capitals, trimmed).
// Add writes an optional text only when not blank; modify writes "-" for a
// blank one. The new code is the largest plus 1.
Outcome add_doctor(pqxx::connection& conn, const DoctorInput& in);
Outcome modify_doctor(pqxx::connection& conn, int code, const DoctorInput& in);
// Doctors are deleted without a reference test.
Outcome delete_doctor(pqxx::connection& conn, int code);

}  // namespace pelm::masters::salesforce
