// Salesmen, representatives, delivery boys and doctors against a fresh data file.
#include "masters/salesforce/salesforce_rows.h"

#include <gtest/gtest.h>

#include <set>

#include "core/shared/money_text.h"
#include "platform/db/db_error.h"
#include "platform/db/role_password.h"
#include "support/test_server.h"

namespace pelm::masters::salesforce {
namespace {

// Tests call the row functions on conn() and then read the tables back with SQL, so both the
// returned outcome and the stored data are checked. Refusals come back as values with text, icon
// and focus, while a server error is thrown. Row 0 of salesmen, delivery boys and representatives
// is a placeholder that counts in the totals below. The helpers add sale lines and manufacturers,
// which decide what may be deleted and what generation makes.
class SalesForceTest : public test::DataFileTest {
 protected:
  // Sale lines and credit-note lots without the stock rules (fixture only).
  void raw(const std::string& sql) {
    // In replica mode PostgreSQL skips ordinary triggers, including those behind foreign keys.
    // "set local" ends with the transaction, so later statements meet the rules again. Without the
    // commit, pqxx would roll the row back.
    pqxx::work tx(system());
    tx.exec("set local session_replication_role = replica");
    tx.exec(sql);
    tx.commit();
  }
  // The column name is pasted into the statement, so pass a literal column of bills: srep, del_boy
  // or mrep.
  void sale_line(int code, const std::string& column, int value) {
    raw("insert into bills (code, mcode, rate, tax_rate, " + column + ") values (" + std::to_string(code) +
        ", 1, 0, 0, " + std::to_string(value) + ")");
  }
  // The short name matters to generation, which builds user names from it: "ACM" of maker 1
  // becomes acm1.
  void maker(int code, const std::string& name, const std::string& shortname) {
    exec_params("insert into manufactures (man_code, man_name, shortname) values ($1, $2, $3)", code, name, shortname);
  }
};

TEST_F(SalesForceTest, LeadingNumberReadsTheStartOfTheText) {
  // Reading stops at the first character that cannot continue a plain number, so "1e3" is 1 and
  // not 1000. Text without a leading number gives 0, and digits finer than the type can hold do
  // not count.
  const std::pair<const char*, const char*> cases[] = {
      {"12abc", "12"}, {"abc", "0"}, {"", "0"}, {" 7.5", "7.5"}, {"-3", "-3"}, {".25x", "0.25"}, {"1e3", "1"},
      {"0.00", "0"}, {"0.10000000000000000555", "0.1"}};
  for (const auto& [t, v] : cases) {
    EXPECT_EQ(core::leading_money(t), *Money::parse(v)) << t;
    EXPECT_EQ(core::leading_percent(t), *Percent::parse(v)) << t;
  }
  // too large for the type: the largest amount, which the range checks refuse
  EXPECT_EQ(core::leading_money("99999999999999999999999"), Money::from_raw(INT64_MAX));
  // Overflow stops at the limit on its own side and does not wrap around to the other sign.
  EXPECT_EQ(core::leading_money("-99999999999999999999999"), Money::from_raw(INT64_MIN));
}

TEST_F(SalesForceTest, SalesmanAddStoresTargetsAndRefusesDuplicatesOfAnyCase) {
  SalesmanInput in;
  in.name = "  ravi kumar ";
  in.phone = "98400";
  in.commission = "0.00";
  // Targets run from April to March: index 0 is tar_apr with 1000 and index 11 is tar_mar with
  // 12000.
  for (int i = 0; i < kMonths; ++i) in.targets[i] = QString::number((i + 1) * 1000) + ".00";
  in.targets[2] = "12 lakh";  // 12
  in.targets[3] = "-5";       // never stored
  Outcome out = add_salesman(conn(), in);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(out.code, 1) << "the placeholder row 0 is there; the first salesman is 1";
  // The name is trimmed but keeps its case, and the address left empty is stored as a dash.
  EXPECT_EQ(value<std::string>("select name || '|' || addr1 || '|' || ph_no || '|' || commission from salesman "
                               "where code = 1"),
            "ravi kumar|-|98400|0.000");
  EXPECT_EQ(value<double>("select tar_apr from salesman where code = 1"), 1000);
  EXPECT_EQ(value<double>("select tar_jun from salesman where code = 1"), 12);
  EXPECT_EQ(value<double>("select tar_jul from salesman where code = 1"), 0);
  EXPECT_EQ(value<double>("select tar_mar from salesman where code = 1"), 12000);

  // Names are compared trimmed and without regard to case. "undefined" is refused too, because the
  // placeholder row holds that name.
  for (const char* name : {" RAVI KUMAR ", "undefined", "Ravi Kumar"}) {
    SalesmanInput dup;
    dup.name = name;
    Outcome d = add_salesman(conn(), dup);
    ASSERT_FALSE(d.ok()) << name;
    EXPECT_EQ(d.refusal->text, "THIS SALESMAN NAME ALREADY EXISTS.");
    EXPECT_EQ(d.refusal->icon, Severity::Critical);
  }
  SalesmanInput blank;
  blank.name = "   ";
  // The whole refusal is compared, so the field to focus and the severity must match as well.
  EXPECT_EQ(add_salesman(conn(), blank).refusal, invalid_data(Field::Name, Severity::HelpLine));
  // The placeholder and the first salesman: none of the refused attempts left a row behind.
  EXPECT_EQ(value("select count(*) from salesman"), 2);
}

TEST_F(SalesForceTest, SalesmanModifyKeepsTargetsOnNegativeAndShowsTwoDecimals) {
  SalesmanInput in;
  in.name = "Mohan";
  in.commission = "2.5";
  in.targets.fill("100");
  const int code = add_salesman(conn(), in).code;
  SalesmanInput other;
  other.name = "Suresh";
  add_salesman(conn(), other);

  auto loaded = load_salesman(conn(), code);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->commission, "2.50");
  EXPECT_EQ(loaded->targets[0], "100.00");

  // On modify a negative target leaves the stored 100 as it was, whereas on add it became 0.
  loaded->targets[0] = "-1";
  loaded->targets[1] = "250";
  loaded->name = "Mohan Raj";
  ASSERT_TRUE(modify_salesman(conn(), code, *loaded).ok());
  EXPECT_EQ(value<double>("select tar_apr from salesman where code = " + std::to_string(code)), 100);
  EXPECT_EQ(value<double>("select tar_may from salesman where code = " + std::to_string(code)), 250);

  // Its own name is no duplicate; another's is, in any case.
  EXPECT_TRUE(modify_salesman(conn(), code, *loaded).ok());
  // The leading space and small letters do not hide the clash with Suresh, which is another row.
  loaded->name = " suresh";
  auto d = modify_salesman(conn(), code, *loaded);
  ASSERT_FALSE(d.ok());
  EXPECT_EQ(d.refusal->text, "THIS SALESMAN NAME ALREADY EXISTS.");
  // Modify reports the duplicate with a milder icon than add, which uses Critical for the same
  // text.
  EXPECT_EQ(d.refusal->icon, Severity::Information);

  // The name is made valid again first, so that the commission is the only thing left to refuse.
  loaded->name = "Mohan";
  loaded->commission = "12000";  // beyond the column
  EXPECT_EQ(modify_salesman(conn(), code, *loaded).refusal, invalid_data(Field::Rate));

  loaded->commission = "2.5";
  // No salesman has code 99. The input itself is valid, so the refusal comes from the missing row,
  // and it is returned rather than thrown.
  auto gone = modify_salesman(conn(), 99, *loaded);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.refusal->title, "Pelm : DATA FAILURE");
}

TEST_F(SalesForceTest, TargetsRoundTripExactly) {
  SalesmanInput in;
  in.name = "Exact";
  in.commission = "9.875";
  // The values mix the largest amount the column holds, one-digit fractions and single paise-sized
  // steps of 0.01, to catch any loss on the way in or out.
  const char* typed[] = {"12345678901.25", "0.30", "9999999999999.99", "0.1", "0.01", "1234567.89"};
  // Only April to September are filled; the other months stay as the input starts them.
  for (int i = 0; i < 6; ++i) in.targets[i] = typed[i];
  const int code = add_salesman(conn(), in).code;
  auto loaded = load_salesman(conn(), code);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->targets[0], "12345678901.25");
  EXPECT_EQ(loaded->targets[1], "0.30");
  EXPECT_EQ(loaded->targets[2], "9999999999999.99");
  EXPECT_EQ(loaded->targets[3], "0.10");
  // May holds 0.30 and July 0.10. The sum is taken in SQL and compared as text, so no
  // floating-point conversion can hide a difference.
  EXPECT_EQ(value<std::string>("select (tar_jul + tar_may)::text from salesman where code = " + std::to_string(code)),
            "0.40");
  EXPECT_EQ(value<std::string>("select commission::text from salesman where code = " + std::to_string(code)),
            "9.875");
  // Saved again unchanged, nothing moves.
  ASSERT_TRUE(modify_salesman(conn(), code, *loaded).ok());
  EXPECT_EQ(value<std::string>("select tar_apr::text || '|' || tar_jun::text from salesman where code = " +
                               std::to_string(code)),
            "12345678901.25|9999999999999.99");
  // A target that rounds to 10^13 does not fit numeric(15,2): refused, not a server error.
  loaded->targets[0] = "9999999999999.995";
  // A refused target points at Field::Notes, while a refused commission points at Field::Rate.
  EXPECT_EQ(modify_salesman(conn(), code, *loaded).refusal, invalid_data(Field::Notes));
}

TEST_F(SalesForceTest, DeletesAreRefusedForThePlaceholderAndWhileReferenced) {
  // Codes are spread so that each rule has its own row: salesman 1 is named by a bill, 2 by a
  // credit-note lot and 3 by nothing.
  exec("insert into salesman (code, name) values (1, 'A'), (2, 'B'), (3, 'C')");
  exec("insert into deliveryboy (code, name) values (1, 'D1'), (2, 'D2')");
  exec("insert into reps (code, name) values (1, 'R1'), (2, 'R2')");
  sale_line(1, "srep", 1);
  sale_line(2, "del_boy", 1);
  sale_line(3, "mrep", 1);
  raw("insert into inventory (code, s_rep) values (1, 2)");

  // An empty text means that the delete is expected to succeed.
  struct Case {
    const char* what;
    Outcome outcome;
    QString text;
  };
  const QString placeholder = placeholder_refusal().text;
  // The deletes run while this array is built, from top to bottom, so all of them are done before
  // the loop checks the first outcome.
  const Case cases[] = {
      {"salesman 0", delete_salesman(conn(), 0), placeholder},
      {"salesman in bills", delete_salesman(conn(), 1),
       "REFERENCE TO THIS SALESMAN EXISTS IN BILLS AND HENCE CANNOT BE DELETED."},
      {"salesman in credit notes", delete_salesman(conn(), 2),
       "REFERENCE TO THIS SALESMAN EXISTS IN CREDIT NOTES AND HENCE CANNOT BE DELETED."},
      {"salesman free", delete_salesman(conn(), 3), ""},
      {"delivery boy 0", delete_row(conn(), delivery_boy_master(), 0), placeholder},
      {"delivery boy in bills", delete_row(conn(), delivery_boy_master(), 1),
       "REFERENCE TO THIS DELIVERY BOY EXISTS IN BILLS. HENCE CANNOT BE DELETED."},
      {"delivery boy free", delete_row(conn(), delivery_boy_master(), 2), ""},
      {"rep 0", delete_rep(conn(), 0), placeholder},
      {"rep in bills", delete_rep(conn(), 1), "REFERENCE TO THIS REP EXISTS. HENCE CANNOT BE DELETED."},
      {"rep free", delete_rep(conn(), 2), ""},
  };
  for (const auto& c : cases) {
    if (c.text.isEmpty()) {
      EXPECT_TRUE(c.outcome.ok()) << c.what;
    } else {
      ASSERT_FALSE(c.outcome.ok()) << c.what;
      EXPECT_EQ(c.outcome.refusal->text, c.text) << c.what;
      EXPECT_EQ(c.outcome.refusal->title, "Pelm : REGRET") << c.what;
    }
  }
  // Four salesmen counting the placeholder, less the free one, leave 3. The other two tables go
  // from 3 rows to 2 in the same way.
  EXPECT_EQ(value("select count(*) from salesman"), 3);
  EXPECT_EQ(value("select count(*) from deliveryboy"), 2);
  EXPECT_EQ(value("select count(*) from reps"), 2);
  EXPECT_EQ(value("select count(*) from salesman where code = 0"), 1);
  // The check can also be asked without calling delete_rep: code 0 is refused, and code 5, which
  // no sale line names, is not.
  EXPECT_TRUE(rep_delete_refusal(conn(), 0));
  EXPECT_FALSE(rep_delete_refusal(conn(), 5));
}

TEST_F(SalesForceTest, RepPasswordsAreStoredHashedAndNeverTestedForUniqueness) {
  maker(1, "ACME PHARMA", "ACM");
  maker(2, "BETA LABS", "BET");
  // The fields go by position: name, phone, company code, user name, password.
  RepInput a{"Kumar", "9840", 1, "kumar", "secret1"};
  RepSaved saved = add_rep(conn(), a);
  ASSERT_TRUE(saved.outcome.ok());
  EXPECT_TRUE(saved.generated_password.isEmpty()) << "a typed password is not generated";
  const std::string stored = value<std::string>("select pas_wd from reps where code = 1");
  EXPECT_EQ(stored.find("secret1"), std::string::npos);
  // The stored text does not contain the password, so a match can only be tested through the
  // verifier.
  EXPECT_TRUE(db::verifier_matches(stored, "secret1"));
  // The user name is trimmed and compared without case; the password has to match as typed.
  EXPECT_TRUE(rep_password_matches(system(), " KUMAR ", "secret1"));
  EXPECT_FALSE(rep_password_matches(system(), "kumar", "secret2"));

  // The same password for another user is accepted (telling would leak it).
  RepSaved b = add_rep(conn(), {"Mani", "", 2, "mani", "secret1"});
  ASSERT_TRUE(b.outcome.ok());
  // The same password gives a different stored text for each row, so equal passwords cannot be
  // spotted by comparing rows.
  EXPECT_NE(value<std::string>("select pas_wd from reps where code = 2"), stored) << "salted";

  // Uniqueness of names (the message names the other company) and user names.
  auto name_taken = add_rep(conn(), {" KUMAR", "", 2, "k2", ""});
  ASSERT_FALSE(name_taken.outcome.ok());
  EXPECT_EQ(name_taken.outcome.refusal->text, "SUCH A NAME ALREADY EXISTS UNDER COMPANY ACME PHARMA.");
  // "k2" came without a password, which would normally bring a generated one; a refused row must
  // not hand any out.
  EXPECT_TRUE(name_taken.generated_password.isEmpty());
  auto user_taken = add_rep(conn(), {"Other", "", 2, " Kumar ", ""});
  ASSERT_FALSE(user_taken.outcome.ok());
  EXPECT_EQ(user_taken.outcome.refusal->text, "THIS USER NAME IS  ALREADY IN USE.");
  EXPECT_EQ(user_taken.outcome.refusal->focus, kUserField);
  // This clashes with the placeholder row, and the message then names no company.
  auto placeholder_name = add_rep(conn(), {"undefined", "", 2, "", ""});
  ASSERT_FALSE(placeholder_name.outcome.ok());
  EXPECT_EQ(placeholder_name.outcome.refusal->text, "SUCH A NAME ALREADY EXISTS.");
  // A company not chosen and a code without a manufacturer get the same refusal.
  auto no_company = add_rep(conn(), {"X", "", std::nullopt, "", ""});
  EXPECT_EQ(no_company.outcome.refusal->text, "INVALID SELECTION");
  auto gone_company = add_rep(conn(), {"X", "", 77, "", ""});
  EXPECT_EQ(gone_company.outcome.refusal->text, "INVALID SELECTION");

  // A user name without a password gets a generated one, shown once.
  RepSaved g = add_rep(conn(), {"Babu", "", 1, "babu", ""});
  ASSERT_TRUE(g.outcome.ok());
  // The plain text is available only in this result; the table keeps the hash.
  EXPECT_EQ(g.generated_password.size(), 8);
  EXPECT_TRUE(rep_password_matches(system(), "babu", g.generated_password));
  // The loaded row never carries the password.
  auto row = load_rep(conn(), g.outcome.code);
  ASSERT_TRUE(row);
  // The caller learns that a password exists, not what it is.
  EXPECT_TRUE(row->has_password);
  EXPECT_EQ(row->user, "babu");

  // Modify: an empty password box keeps the password; a typed one replaces it.
  RepSaved m = modify_rep(conn(), g.outcome.code, {"Babu", "044", 2, "babu", ""});
  ASSERT_TRUE(m.outcome.ok());
  EXPECT_TRUE(m.generated_password.isEmpty());
  EXPECT_TRUE(rep_password_matches(system(), "babu", g.generated_password));
  ASSERT_TRUE(modify_rep(conn(), g.outcome.code, {"Babu", "044", 2, "babu", "new-one"}).outcome.ok());
  EXPECT_TRUE(rep_password_matches(system(), "babu", "new-one"));
  EXPECT_FALSE(rep_password_matches(system(), "babu", g.generated_password));
  // Modify requires name and phone; the user name stays unique.
  EXPECT_EQ(modify_rep(conn(), 1, {"Kumar", "", 1, "kumar", ""}).outcome.refusal, invalid_data(kPhoneField));
  EXPECT_EQ(modify_rep(conn(), 1, {"", "1", 1, "kumar", ""}).outcome.refusal, invalid_data(Field::Name));
  // Row 1 asks for a user name that Babu's row already holds in small letters.
  EXPECT_EQ(modify_rep(conn(), 1, {"Kumar", "1", 1, "BABU", ""}).outcome.refusal->text,
            "THIS USER NAME IS  ALREADY IN USE.");
}

TEST_F(SalesForceTest, RandomPasswordsDiffer) {
  // A set drops repeats, so 50 entries after 50 draws mean that no password came twice.
  std::set<QString> seen;
  for (int i = 0; i < 50; ++i) {
    const QString p = random_password();
    EXPECT_EQ(p.size(), 8);
    seen.insert(p);
  }
  EXPECT_EQ(seen.size(), 50u);
}

// Generation drops representatives no sale line names, keeps the named ones, and gives every
// manufacturer one representative. Codes 51 and 60 stay here, 50 and 52 go. The largest kept code
// is 60, so makers 1 and 2 get 61 and 62, while maker 3 takes over its old 51.
TEST_F(SalesForceTest, GenerationKeepsRepresentativesThatSaleLinesName) {
  maker(1, "ACME PHARMA", "ACM");
  maker(2, "BETA LABS", "BET");
  maker(3, "GAMMA", "GAM");
  // Reps of an earlier generation: 50 for maker 1, 51 for maker 3 (named by a
  // sale line), 52 for maker 2 (not named), 60 for a maker gone (named).
  exec("insert into reps (code, name, company, usr_nm) values (50, 'A', 1, 'x'), (51, 'OLD GAMMA', 3, 'gam3'), "
       "(52, 'B', 2, 'y'), (60, 'GONE', 9, 'bet2')");
  sale_line(1, "mrep", 51);
  sale_line(2, "mrep", 60);
  // This line names the placeholder, which must remain as exactly one row.
  sale_line(3, "mrep", 0);

  std::vector<GeneratedRep> made = generate_reps(conn());
  // Results come in order of manufacturer code, which the indexes below rely on.
  ASSERT_EQ(made.size(), 3u);
  // Maker 3 keeps code 51, which the sale line names; new codes follow the largest kept.
  EXPECT_EQ(made[0].code, 61);
  EXPECT_EQ(made[1].code, 62);
  EXPECT_EQ(made[2].code, 51);
  EXPECT_TRUE(made[2].kept_code);
  // Short name in small letters plus manufacturer code: "ACM" and 1 give acm1. For maker 2 that
  // would be bet2, which representative 60 holds, so the new code 62 is added after a dash.
  EXPECT_EQ(made[0].user, "acm1");
  EXPECT_EQ(made[1].user, "bet2-62") << "a user name a kept representative holds is not given twice";
  EXPECT_EQ(made[2].user, "gam3");
  // A kept code is brought up to date from its manufacturer, so OLD GAMMA becomes GAMMA.
  // Representative 60 has no manufacturer left and keeps its name.
  EXPECT_EQ(value<std::string>("select name from reps where code = 51"), "GAMMA");
  EXPECT_EQ(value<std::string>("select name from reps where code = 60"), "GONE") << "named by a sale line: kept";
  EXPECT_EQ(value("select count(*) from reps"), 5) << "0, 51, 60, 61, 62";
  EXPECT_EQ(value("select count(*) from reps where code = 0"), 1);
  for (const auto& g : made) {
    EXPECT_EQ(g.password.size(), 8);
    // Each password returned in plain text must open the account stored for it, including the one
    // of the kept code 51.
    EXPECT_TRUE(rep_password_matches(system(), g.user, g.password)) << g.user.toStdString();
  }
  // Just the three generated rows carry a verifier; 60 and the placeholder do not.
  EXPECT_EQ(value("select count(*) from reps where pas_wd like 'SCRAM-SHA-256$%'"), 3);
}

TEST_F(SalesForceTest, GenerationOnAnEmptyTableNumbersFromFiftyAndKeepsThePlaceholder) {
  // This removes the placeholder too, so the run below has to put it back even though there are no
  // manufacturers.
  exec("delete from reps");
  std::vector<GeneratedRep> none = generate_reps(conn());
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(value<std::string>("select name from reps"), "UNDEFINDED") << "the placeholder as generation spells it";
  // Inserted as 4 then 2, but numbered by manufacturer code: maker 2 gets 50 and maker 4 gets 51.
  maker(4, "D", "DD");
  maker(2, "B", "BB");
  std::vector<GeneratedRep> made = generate_reps(conn());
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].code, 50);
  EXPECT_EQ(made[0].user, "bb2");
  EXPECT_EQ(made[1].code, 51);
  // Adding by hand continues after the largest code in use, here 51.
  EXPECT_EQ(add_rep(conn(), {"Hand made", "", 2, "", ""}).outcome.code, 52);
}

TEST_F(SalesForceTest, GenerationThatFailsChangesNothing) {
  maker(1, "ACME", "ACM");
  // No sale line names this row, so a run that succeeds would drop it. Finding it afterwards shows
  // that the whole run was rolled back.
  exec("insert into reps (code, name, company) values (50, 'KEEP ME', 1)");
  // A manufacturer whose generated row the server refuses.
  exec("alter table reps add constraint no_beta check (name <> 'BETA')");
  maker(2, "BETA", "BET");
  EXPECT_THROW(generate_reps(conn()), db::DbError);
  EXPECT_EQ(value<std::string>("select name from reps where code = 50"), "KEEP ME");
  // The placeholder and code 50; nothing made for ACME remains either.
  EXPECT_EQ(value("select count(*) from reps"), 2);
}

TEST_F(SalesForceTest, DeliveryBoysInCapitalsWithTheirNotes) {
  // The same row functions serve several simple masters; this object tells them which table and
  // which messages to use.
  const SimpleMaster& m = delivery_boy_master();
  Outcome a = add_row(conn(), m, {" raju ", " bike ", {}});
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.code, 1);
  // The name is trimmed and put in capitals, while the note is only trimmed.
  EXPECT_EQ(value<std::string>("select name || '/' || tag from deliveryboy where code = 1"), "RAJU/bike");
  auto dup = add_row(conn(), m, {"Raju", "", {}});
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.refusal->text, "THIS DELIVERY BOY NAME ALREADY EXIST.");
  EXPECT_EQ(add_row(conn(), m, {"  ", "", {}}).refusal, invalid_data(Field::Name, Severity::Critical));
  // An emptied note keeps the stored one.
  ASSERT_TRUE(modify_row(conn(), m, 1, {"raju k", "", {}}).ok());
  EXPECT_EQ(value<std::string>("select name || '/' || tag from deliveryboy where code = 1"), "RAJU K/bike");
  // Renaming to the placeholder's name is refused just as adding it would be.
  auto to_placeholder = modify_row(conn(), m, 1, {"undefined", "", {}});
  ASSERT_FALSE(to_placeholder.ok());
  // The live list finds the letters anywhere in the name and in any case: "aj" is inside RAJU K.
  auto live = live_list(conn(), m, "aj");
  ASSERT_TRUE(live);
  ASSERT_EQ(live->size(), 1u);
  EXPECT_EQ((*live)[0].name, "RAJU K");
}

TEST_F(SalesForceTest, DoctorsByNameInCapitalsWithDashesOnModify) {
  // The fields go by position: name, address, phone, speciality.
  Outcome a = add_doctor(conn(), {" dr. rao ", "", "044", ""});
  ASSERT_TRUE(a.ok());
  EXPECT_EQ(a.code, 1);
  EXPECT_EQ(add_doctor(conn(), {"Dr. Sen", "", "", ""}).code, 2);
  EXPECT_EQ(value<std::string>("select name || '|' || address || '|' || phone from doctors where code = 1"),
            "DR. RAO|-|044");
  auto dup = add_doctor(conn(), {"DR. RAO  ", "", "", ""});
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.refusal->text, "THIS DOCTOR NAME ALREADY EXIST.");
  EXPECT_EQ(add_doctor(conn(), {" ", "", "", ""}).refusal, invalid_data(Field::Name));

  ASSERT_TRUE(modify_doctor(conn(), 1, {"Dr. Rao", "Main Road", "", "ent"}).ok()) << "own name unchanged";
  // An emptied phone replaces the stored 044 with a dash, unlike a delivery boy's note, which
  // stays when emptied.
  EXPECT_EQ(value<std::string>("select address || '|' || phone || '|' || speciality from doctors where code = 1"),
            "Main Road|-|ent");
  auto taken = modify_doctor(conn(), 1, {"dr. sen", "", "", ""});
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.refusal->text, "THIS DOCTOR NAME ALREADY EXISTS.");

  EXPECT_TRUE(delete_doctor(conn(), 2).ok());
  // The row is already gone, so the second delete is refused instead of passing as done.
  auto gone = delete_doctor(conn(), 2);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.refusal->text, "DETAILS OF THIS DOCTOR CANNOT BE FOUND.");
  EXPECT_EQ(doctor_list(conn()).size(), 1u);
}

}  // namespace
}  // namespace pelm::masters::salesforce
