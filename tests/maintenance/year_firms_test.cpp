// The year end kept to the firm's own files, on a server that holds the
// sample and two firms' files of the same year, each restored from the
// sample (so their accounts match by code, name and group), listed before
// the firm's own: the carry of the new year reads the file it was made
// from, or the one file of the firm's previous year, and never another
// firm's; the year end never drops another firm's file of the new name, and
// makes the new year under a name of its own instead.
#include <gtest/gtest.h>

#include <QDate>
#include <atomic>
#include <memory>

#include "core/settings/users.h"
#include "maintenance/year_carry.h"
#include "maintenance/year_ops.h"
#include "posting/books_check.h"
#include "schema/file_rights.h"
#include "support/test_server.h"

namespace pelm::maintenance {
namespace {

const QDate kNewYear{2027, 4, 1};

class YearFirmsTest : public ::testing::Test {
 protected:
  YearFirmsTest() {
    static std::atomic<int> counter{0};
    base_ = "yr" + test::process_letters() + "f" + test::letters_of(++counter);
  }
  ~YearFirmsTest() override {
    for (const auto& name : made_) test::drop_database(name);
  }

  // This test's name for a file: `rest` after letters of its own.
  std::string named(const std::string& rest) const { return base_ + rest; }
  static db::Target admin(const std::string& file) { return test::TestServer::get().admin_target(file); }

  // A firm's file of the year 2026-27 as a restore of the sample makes it,
  // given the firm's name: the customer SRI KRISHNA MEDICALS (101) owes it
  // `owed` on bill 1, and the cash account holds `cash` (none: nothing).
  std::string firm_file(const std::string& rest, const std::string& firm, const std::string& owed,
                        const std::string& cash = {}) {
    files_.push_back(std::make_unique<test::DataFile>(named(rest)));
    const std::string name = files_.back()->name();
    write(name, "update super set co_name = $1", firm);
    write(name, "insert into ledger_acts (code, name, type, op_dt) "
                "values (101, 'SRI KRISHNA MEDICALS', 24, '2026-04-01')");
    write(name, "insert into daybok (vno, v_type, bill_no, vdate, recact, payact, amount) "
                "values (10, 'SR', '1', '2026-11-10', 101, 2, $1::numeric)",
          owed);
    if (!cash.empty())
      write(name, "insert into daybok (vno, v_type, vdate, recact, payact, amount) "
                  "values (11, 'JV', '2026-12-01', 1, 100, $1::numeric)",
            cash);
    write(name, "insert into outstandings (vno, bill_no, bill_dt, v_type, party_act, ori_dr_amt) "
                "values (10, '1', '2026-11-10', 'SR', 101, $1::numeric)",
          owed);
    return name;
  }
  // The fixture's own writes, as SYSTEM.
  template <typename... Values>
  static void write(const std::string& file, const std::string& sql, const Values&... values) {
    auto c = db::open(test::TestServer::get().system_target(file));
    pqxx::work tx(*c);
    tx.exec_params(sql, values...);
    tx.commit();
  }
  static std::string read(const std::string& file, const std::string& sql) {
    auto c = db::open(test::TestServer::get().system_target(file));
    pqxx::read_transaction tx(*c);
    const auto r = tx.exec1(sql);
    return r[0].is_null() ? std::string("null") : r[0].as<std::string>();
  }

  // The year end of `from` as its administrator, the file made dropped at the end.
  NextYearOutcome next_year(const std::string& from, const QString& own_name = {}, bool replace = false) {
    NextYearRequest request{.user = admin(from),
                            .owner = test::TestServer::get().system_target(db::kServerDatabase),
                            .data_file = from,
                            .fy_start = QDate(2026, 4, 1),
                            .fy_end = QDate(2027, 3, 31),
                            .tax = NewYearTax::Keep,
                            .scripts_dir = std::filesystem::path(PELM_SOURCE_DIR) / "createfile",
                            .replace_existing = replace,
                            .new_name = own_name};
    const auto out = make_next_year_file(request);
    if (out.ok) made_.push_back(out.new_file.toStdString());
    return out;
  }
  // A whole copy of `from` under `name` (a restore of its backup, the
  // duplicate file), with its own group as a restore gives it.
  void copy(const std::string& from, const std::string& name) {
    {
      auto c = db::open(test::TestServer::get().system_target(db::kServerDatabase));
      pqxx::nontransaction tx(*c);
      tx.exec0("create database " + tx.quote_name(name) + " template " + tx.quote_name(from));
    }
    made_.push_back(name);
    auto file = db::open(test::TestServer::get().system_target(name));
    schema::adopt_file_group(*file);
  }

  static QStringList listed(std::initializer_list<std::string> names) {
    QStringList out;
    for (const auto& n : names) out << QString::fromStdString(n);
    return out;
  }
  // Both buttons in `file`, as its administrator, the files listed as given.
  static void carry_both(const std::string& file, const QStringList& files, CarryOutcome& bills,
                         CarryOutcome& balances) {
    bills = carry_pending_bills(admin(file), files, kNewYear);
    balances = carry_closing_balances(admin(file), files, kNewYear);
  }
  static std::string books(const std::string& file) {
    auto c = db::open(admin(file));
    return posting::books_report(posting::check_books(*c));
  }

  std::string base_;
  std::vector<std::unique_ptr<test::DataFile>> files_;
  std::vector<std::string> made_;
};

// The server: the sample, RAVI AGENCIES' ravi2627 (101 owes
// 1,111.00) and SHAH TRADERS' shah2627 (101 owes 2,222.00, cash 1,063.00),
// listed before shah2728, which SHAH TRADERS' year end made. Both buttons
// there carry SHAH TRADERS' own figures, whatever else is listed first.
TEST_F(YearFirmsTest, TheNewYearCarriesFromTheFileItWasMadeFromAndNeverFromAnotherFirms) {
  const std::string sample = firm_file("sample2627", "A B PHARMA", "3333.00");
  const std::string ravi = firm_file("ravi2627", "RAVI AGENCIES", "1111.00");
  const std::string shah = firm_file("shah2627", "SHAH TRADERS", "2222.00", "1063.00");
  const auto made = next_year(shah);
  ASSERT_TRUE(made.ok) << made.message.toStdString() << "\n" << made.details.toStdString();
  const std::string next = made.new_file.toStdString();
  EXPECT_EQ(next, named("shah2728"));

  CarryOutcome bills, balances;
  carry_both(next, listed({sample, ravi, shah, next}), bills, balances);
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  EXPECT_EQ(bills.message.toStdString(), "PENDING BILLS TRANSFERRED.");
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(balances.message.toStdString(), "OPENING BALANCE UPDATED.");
  EXPECT_TRUE(balances.missing.isEmpty()) << balances.missing.join(", ").toStdString();
  EXPECT_EQ(read(next, "select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                       "where code in (1, 101)"),
            "1 1063.00, 101 2222.00");
  EXPECT_EQ(read(next, "select string_agg(old_vno || ' ' || bill_no || ' ' || dr_amt, ', ') from outstandings"),
            "10 1 2222.00");
  EXPECT_EQ(books(next), "");
}

// SHAH TRADRES' year end made shah2728 from shah2627; the firm's name was
// then corrected to SHAH TRADERS in shah2627 (or in both files, or in
// shah2728 alone). SHAH AND SONS' shah12627, of the same letters, and RAVI
// AGENCIES' file are listed first. shah2627 is the previous year every
// time, and both buttons carry its own figures, never the other firms'.
TEST_F(YearFirmsTest, TheRecordedFileIsThePreviousYearAfterItsFirmsNameWasCorrected) {
  const std::string sons = firm_file("shah12627", "SHAH AND SONS", "10.00");
  const std::string ravi = firm_file("ravi2627", "RAVI AGENCIES", "1111.00");
  const std::string shah = firm_file("shah2627", "SHAH TRADRES", "2222.00", "1063.00");
  const auto made = next_year(shah);
  ASSERT_TRUE(made.ok) << made.message.toStdString() << "\n" << made.details.toStdString();
  const std::string next = made.new_file.toStdString();
  const QStringList files = listed({sons, ravi, shah, next});
  const struct {
    const char* what;
    const char* old_year;
    const char* new_year;
  } cases[] = {
      {"corrected in both files", "SHAH TRADERS", "SHAH TRADERS"},
      {"corrected in the new year alone", "SHAH TRADRES", "SHAH TRADERS"},
      {"corrected in the previous year alone", "SHAH TRADERS", "SHAH TRADRES"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(shah, "update super set co_name = $1", std::string(c.old_year));
    write(next, "update super set co_name = $1", std::string(c.new_year));
    const auto previous = find_previous_year_file(admin(next), files, kNewYear);
    EXPECT_EQ(previous.name.value_or(previous.message.toStdString()), shah);
  }

  CarryOutcome bills, balances;
  carry_both(next, files, bills, balances);
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(read(next, "select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                       "where code in (1, 101)"),
            "1 1063.00, 101 2222.00");
  EXPECT_EQ(read(next, "select string_agg(old_vno || ' ' || bill_no || ' ' || dr_amt, ', ') from outstandings"),
            "10 1 2222.00");
}

// How the previous year is found, for each way a file of the new year
// comes to be: made by the year end (its record), a copy of it under
// another name (a restore, the duplicate file: the record comes with it),
// a file of an earlier release (no record: its name, else its firm's
// name), a record naming a file gone or now another firm's. Where two
// files could be it, nothing is carried and both buttons name them.
TEST_F(YearFirmsTest, ThePreviousYearIsFoundForEveryWayAFileOfTheNewYearComesToBe) {
  const std::string sample = firm_file("sample2627", "A B PHARMA", "3333.00");
  const std::string ravi = firm_file("ravi2627", "RAVI AGENCIES", "1111.00");
  const std::string shah = firm_file("shah2627", "SHAH TRADERS", "2222.00");
  const auto made = next_year(shah);
  ASSERT_TRUE(made.ok) << made.message.toStdString() << "\n" << made.details.toStdString();
  const std::string next = made.new_file.toStdString();
  const std::string restored = named("shahcopy"), earlier = named("shahold");
  copy(next, restored);
  copy(next, earlier);
  write(earlier, "delete from made_from where data_file = $1", shah);
  ASSERT_EQ(read(next, "select data_file from made_from"), shah);
  const QStringList files = listed({sample, ravi, shah, next, restored, earlier});

  // What the file of the new year records of the file it was made from.
  enum class Record { AsMade, Gone, OtherFirms, None };
  struct Case {
    const char* what;
    std::string file;
    Record record;
  } cases[] = {
      {"made by the year end", next, Record::AsMade},
      {"restored under another name", restored, Record::AsMade},
      {"its record naming a file gone", next, Record::Gone},
      {"its record naming another firm's file", next, Record::OtherFirms},
      {"made by an earlier release, named from the previous year", next, Record::None},
      {"made by an earlier release, its name its own", earlier, Record::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.record == Record::Gone) write(c.file, "update made_from set data_file = $1", named("gone2627"));
    if (c.record == Record::OtherFirms) write(c.file, "update made_from set data_file = $1", ravi);
    if (c.record == Record::None) write(c.file, "delete from made_from where data_file <> $1", shah + "x");
    const auto previous = find_previous_year_file(admin(c.file), files, kNewYear);
    EXPECT_EQ(previous.name.value_or(previous.message.toStdString()), shah);
  }

  // RAVI AGENCIES' file given SHAH TRADERS' name: a file of no record and a
  // name of its own cannot tell the two apart, and carries nothing.
  write(ravi, "update super set co_name = $1", std::string("Shah Traders "));
  const std::string refusal = "MORE THAN ONE DATA FILE OF THE PREVIOUS YEAR WAS FOUND:\n\n" + ravi + " (Shah Traders)\n" +
                              shah + " (SHAH TRADERS)\n\nWHICH OF THEM IS THIS FIRM'S PREVIOUS YEAR CANNOT BE TOLD: IT "
                              "IS THE ONE THIS FILE WAS MADE FROM, OR THE ONE OF THIS FIRM'S NAME IN FIRM DETAILS. "
                              "NOTHING WAS CHANGED.";
  CarryOutcome bills, balances;
  carry_both(earlier, files, bills, balances);
  EXPECT_FALSE(bills.ok);
  EXPECT_EQ(bills.message.toStdString(), refusal);
  EXPECT_FALSE(balances.ok);
  EXPECT_EQ(balances.message.toStdString(), refusal);
  EXPECT_EQ(read(earlier, "select count(*) from outstandings"), "0");
  EXPECT_EQ(read(earlier, "select count(*) from ledger_acts where opbal <> 0"), "0");
  // The file named from shah2627 still finds it by its name.
  EXPECT_EQ(find_previous_year_file(admin(next), files, kNewYear).name.value_or("none"), shah);
  // No file of this firm's previous year: nothing, whatever other firms' files hold.
  write(shah, "update super set co_name = $1", std::string("SHAH AND SONS"));
  write(ravi, "update super set co_name = $1", std::string("RAVI AGENCIES"));
  carry_both(earlier, files, bills, balances);
  EXPECT_EQ(bills.message.toStdString(), "NO DATA FILE OF THE PREVIOUS YEAR WAS FOUND. NOTHING WAS CHANGED.");
  EXPECT_EQ(balances.message.toStdString(), "NO DATA FILE OF THE PREVIOUS YEAR WAS FOUND. NOTHING WAS CHANGED.");
}

// SHAH TRADERS' administrator sets a new password in shah2728. His old
// file, and RAVI AGENCIES' too, refuse his new one: the carry never says
// that there is no previous year, but names shah2627 and him (by its record,
// or, without one, by its name), and goes on with his password of it; one
// given wrong is refused, naming both. RAVI AGENCIES' file is never asked
// for, nor another firm's file of a name the year end makes shah2728 from
// once shah2627 is read. A clerk added only in the new year has no log-on
// in shah2627 and is told so. A file that refused him and cannot be the previous year by its
// name is named where none is found.
TEST_F(YearFirmsTest, AFileThatRefusesTheUserIsNamedAndReadWithHisPasswordOfIt) {
  const std::string ravi = firm_file("ravi2627", "RAVI AGENCIES", "1111.00");
  const std::string shah = firm_file("shah2627", "SHAH TRADERS", "2222.00", "1063.00");
  const auto made = next_year(shah);
  ASSERT_TRUE(made.ok) << made.message.toStdString() << "\n" << made.details.toStdString();
  const std::string next = made.new_file.toStdString();
  db::Target user = admin(next);
  {
    auto c = db::open(user);
    ASSERT_TRUE(core::settings::change_password(*c, 1, 1, test::kAdminPassword, "new-year-pw").ok);
  }
  user.password = "new-year-pw";
  const QStringList files = listed({ravi, shah, next});
  const std::string asked =
      "DATA FILE " + shah + " REFUSED THE LOG-ON OF USER admin WITH HIS PASSWORD OF THIS FILE. NOTHING WAS CHANGED.";
  auto refused_by = [&](const PreviousYearFile& previous) {
    EXPECT_FALSE(previous.name.has_value());
    EXPECT_EQ(previous.message.toStdString(), asked);
    return previous.refused ? previous.refused->database + " " + previous.refused->user +
                                  (previous.refused->no_log_on ? " no log-on" : "") +
                                  (previous.refused->password_given ? " given" : "")
                            : std::string("not refused");
  };
  EXPECT_EQ(refused_by(find_previous_year_file(user, files, kNewYear)), shah + " admin");

  const CarryOutcome wrong = carry_pending_bills(user, files, kNewYear, {{shah, "not-his-pw"}});
  EXPECT_FALSE(wrong.ok);
  ASSERT_TRUE(wrong.refused.has_value());
  EXPECT_TRUE(wrong.refused->password_given);
  EXPECT_EQ(wrong.message.toStdString(),
            "DATA FILE " + shah + " REFUSED THE PASSWORD GIVEN FOR USER admin. NOTHING WAS CHANGED.");
  EXPECT_EQ(read(next, "select count(*) from outstandings"), "0");

  const core::FilePasswords given{{shah, test::kAdminPassword}};
  const CarryOutcome bills = carry_pending_bills(user, files, kNewYear, given);
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  const CarryOutcome balances = carry_closing_balances(user, files, kNewYear, given);
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(read(next, "select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                       "where code in (1, 101)"),
            "1 1063.00, 101 2222.00");

  // ram, added in shah2728 alone.
  {
    auto c = db::open(test::TestServer::get().system_target(next));
    pqxx::work tx(*c);
    test::put_user(tx, "ram", "ram-pw");
    tx.commit();
  }
  db::Target ram = user;
  ram.role = test::TestServer::get().role_of(next, "ram");
  ram.password = "ram-pw";
  const CarryOutcome clerk = carry_closing_balances(ram, files, kNewYear);
  EXPECT_FALSE(clerk.ok);
  ASSERT_TRUE(clerk.refused.has_value());
  EXPECT_TRUE(clerk.refused->no_log_on);
  EXPECT_EQ(clerk.message.toStdString(), "USER ram HAS NO LOG-ON IN DATA FILE " + shah +
                                             ". A USER OF THAT FILE WHO HAS ONE MUST DO THIS. NOTHING WAS CHANGED.");

  // Without the record (a file of an earlier release), by its name; once
  // his password of shah2627 opens it, SHAH AND SONS' shah12627, which the
  // same name comes from and whose administrator has a password of his
  // own, is not asked for.
  write(next, "delete from made_from where data_file <> $1", shah + "x");
  EXPECT_EQ(refused_by(find_previous_year_file(user, files, kNewYear)), shah + " admin");
  const std::string sons = firm_file("shah12627", "SHAH AND SONS", "10.00");
  {
    auto c = db::open(admin(sons));
    ASSERT_TRUE(core::settings::change_password(*c, 1, 1, test::kAdminPassword, "sons-pw").ok);
  }
  const auto found = find_previous_year_file(user, listed({sons, ravi, shah, next}), kNewYear, given);
  EXPECT_EQ(found.name.value_or(found.message.toStdString()), shah);
  // shah2627 not listed: RAVI AGENCIES' file, which refused him, is named.
  const auto none = find_previous_year_file(user, listed({ravi, next}), kNewYear);
  EXPECT_FALSE(none.name.has_value());
  EXPECT_FALSE(none.refused.has_value());
  EXPECT_EQ(none.message.toStdString(), "NO DATA FILE OF THE PREVIOUS YEAR WAS FOUND AMONG THE FILES THAT USER admin "
                                        "COULD OPEN. THESE DATA FILES DID NOT OPEN TO HIM: " + ravi +
                                            ". NOTHING WAS CHANGED.");
}

// SHAH AND SONS' shah12627 (101 owes 10.00), listed before SHAH TRADERS'
// shah2627 (101 owes 2,222.00), both of a name the year end makes shah2728
// from; shah2728, a file of an earlier release (no record), has the
// administrator's new password, which neither takes. His old one, given for
// shah12627, opens it (SHAH AND SONS kept the sample's): another firm's
// file, passed over, nothing of it carried, and shah2627 asked for next;
// with his password of it, its bills are carried. Where SHAH AND SONS has a
// password of its own, the one he gives is refused and shah2627 is asked
// for all the same. Where both could be this firm's, once both are read
// nothing is carried and both are named.
TEST_F(YearFirmsTest, AFileOpenedWithThePasswordGivenIsThePreviousYearOnlyByTheFirmsRule) {
  const std::string sons = firm_file("shah12627", "SHAH AND SONS", "10.00");
  const std::string shah = firm_file("shah2627", "SHAH TRADERS", "2222.00", "1063.00");
  const auto made = next_year(shah);
  ASSERT_TRUE(made.ok) << made.message.toStdString() << "\n" << made.details.toStdString();
  const std::string next = made.new_file.toStdString();
  ASSERT_EQ(next, named("shah2728"));
  write(next, "delete from made_from where data_file <> $1", shah + "x");
  db::Target user = admin(next);
  {
    auto c = db::open(user);
    ASSERT_TRUE(core::settings::change_password(*c, 1, 1, test::kAdminPassword, "new-year-pw").ok);
  }
  user.password = "new-year-pw";
  const QStringList files = listed({sons, shah, next});
  // The file found, else the one whose password is asked for.
  auto found = [&](const core::FilePasswords& given) {
    const auto previous = find_previous_year_file(user, files, kNewYear, given);
    if (previous.refused)
      return "asks " + previous.refused->database + (previous.refused->password_given ? " (refused)" : "");
    return previous.name.value_or(previous.message.toStdString());
  };
  auto carried = [&] {
    return read(next, "select coalesce(string_agg(old_vno || ' ' || bill_no || ' ' || dr_amt, ', '), '') || ' / ' || "
                      "(select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                      "where code in (1, 101)) from outstandings");
  };
  const std::string nothing = " / 1 0.00, 101 0.00";
  const core::FilePasswords sons_given{{sons, test::kAdminPassword}};
  const core::FilePasswords both_given{{sons, test::kAdminPassword}, {shah, test::kAdminPassword}};

  EXPECT_EQ(found({}), "asks " + sons);
  for (const auto& outcome : {carry_pending_bills(user, files, kNewYear, sons_given),
                              carry_closing_balances(user, files, kNewYear, sons_given)}) {
    EXPECT_FALSE(outcome.ok) << outcome.message.toStdString();
    ASSERT_TRUE(outcome.refused.has_value());
    EXPECT_EQ(outcome.refused->database, shah);
    EXPECT_FALSE(outcome.refused->password_given);
    EXPECT_EQ(outcome.message.toStdString(), "DATA FILE " + shah + " REFUSED THE LOG-ON OF USER admin WITH HIS "
                                             "PASSWORD OF THIS FILE. NOTHING WAS CHANGED.");
  }
  EXPECT_EQ(carried(), nothing);

  // Both could be this firm's: its name in Firm Details is neither's, or both's.
  const auto ambiguous = [&](const std::string& sons_firm, const std::string& shah_firm) {
    return "MORE THAN ONE DATA FILE OF THE PREVIOUS YEAR WAS FOUND:\n\n" + sons + " (" + sons_firm + ")\n" + shah +
           " (" + shah_firm + ")\n\nWHICH OF THEM IS THIS FIRM'S PREVIOUS YEAR CANNOT BE TOLD: IT IS THE ONE THIS "
           "FILE WAS MADE FROM, OR THE ONE OF THIS FIRM'S NAME IN FIRM DETAILS. NOTHING WAS CHANGED.";
  };
  write(next, "update super set co_name = $1", std::string("SHAH TRADERS PVT LTD"));
  EXPECT_EQ(found(sons_given), "asks " + shah);
  const CarryOutcome neither = carry_pending_bills(user, files, kNewYear, both_given);
  EXPECT_FALSE(neither.ok);
  EXPECT_FALSE(neither.refused.has_value());
  EXPECT_EQ(neither.message.toStdString(), ambiguous("SHAH AND SONS", "SHAH TRADERS"));
  write(next, "update super set co_name = $1", std::string("SHAH TRADERS"));
  write(sons, "update super set co_name = $1", std::string("SHAH TRADERS"));
  const CarryOutcome alike = carry_closing_balances(user, files, kNewYear, both_given);
  EXPECT_FALSE(alike.ok);
  EXPECT_EQ(alike.message.toStdString(), ambiguous("SHAH TRADERS", "SHAH TRADERS"));
  EXPECT_EQ(carried(), nothing);
  write(sons, "update super set co_name = $1", std::string("SHAH AND SONS"));

  const CarryOutcome bills = carry_pending_bills(user, files, kNewYear, both_given);
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  const CarryOutcome balances = carry_closing_balances(user, files, kNewYear, both_given);
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(carried(), "10 1 2222.00 / 1 1063.00, 101 2222.00");

  // SHAH AND SONS' own password: the one given for shah12627 is refused,
  // shah2627 asked for all the same and then read; shah12627 is asked for
  // again only once both refused the passwords given.
  {
    auto c = db::open(admin(sons));
    ASSERT_TRUE(core::settings::change_password(*c, 1, 1, test::kAdminPassword, "sons-pw").ok);
  }
  EXPECT_EQ(found(sons_given), "asks " + shah);
  EXPECT_EQ(found(both_given), shah);
  EXPECT_EQ(found({{sons, test::kAdminPassword}, {shah, "not-his-pw"}}), "asks " + sons + " (refused)");
}

// SHAH TRADERS' shah2728 records shah2627, which is gone since; SHAH AND
// SONS' shah12627 (listed first, 101 owes 10.00) opens with the same
// administrator's password. Nothing of it is carried, and the message names
// the file the record names: with no other file listed, and where a listed
// file of another password did not open to him. The firm's own copy of its
// previous year under another name (a restore) is still read, and so is a
// file of the firm's new name in Firm Details.
TEST_F(YearFirmsTest, ARecordedFileGoneIsNeverTakenForAnotherFirmsFileOfItsLetters) {
  const std::string sons = firm_file("shah12627", "SHAH AND SONS", "10.00");
  const std::string shah = firm_file("shah2627", "SHAH TRADERS", "2222.00", "1063.00");
  const std::string ravi = firm_file("ravi2627", "RAVI AGENCIES", "1111.00");
  {
    auto c = db::open(admin(ravi));
    ASSERT_TRUE(core::settings::change_password(*c, 1, 1, test::kAdminPassword, "ravi-pw").ok);
  }
  const auto made = next_year(shah);
  ASSERT_TRUE(made.ok) << made.message.toStdString() << "\n" << made.details.toStdString();
  const std::string next = made.new_file.toStdString();
  const std::string restored = named("shahtraders2627");
  copy(shah, restored);
  test::drop_database(shah);
  const std::string gone = "THIS FILE WAS MADE FROM DATA FILE " + shah + " OF SHAH TRADERS, WHICH WAS NOT FOUND. NO "
                           "OTHER DATA FILE OF THE PREVIOUS YEAR OF SHAH TRADERS WAS FOUND";
  auto carried = [&] {
    return read(next, "select coalesce(string_agg(old_vno || ' ' || bill_no || ' ' || dr_amt, ', '), '') || ' / ' || "
                      "(select string_agg(code || ' ' || opbal, ', ' order by code) from ledger_acts "
                      "where code in (1, 101)) from outstandings");
  };
  const struct {
    const char* what;
    QStringList files;
    std::string message;
  } nothing[] = {
      {"another firm's file of its letters alone", listed({sons, next}),
       gone + ", AND NOTHING IS CARRIED FROM ANOTHER FIRM'S FILE. NOTHING WAS CHANGED."},
      {"and a file that did not open to him", listed({sons, ravi, next}),
       gone + " AMONG THE FILES THAT USER admin COULD OPEN. THESE DATA FILES DID NOT OPEN TO HIM: " + ravi +
           ". NOTHING WAS CHANGED."},
  };
  for (const auto& c : nothing) {
    SCOPED_TRACE(c.what);
    CarryOutcome bills, balances;
    carry_both(next, c.files, bills, balances);
    for (const auto* outcome : {&bills, &balances}) {
      EXPECT_FALSE(outcome->ok);
      EXPECT_FALSE(outcome->refused.has_value());
      EXPECT_EQ(outcome->message.toStdString(), c.message);
    }
    EXPECT_EQ(carried(), " / 1 0.00, 101 0.00");
  }

  const QStringList files = listed({sons, restored, next});
  EXPECT_EQ(find_previous_year_file(admin(next), files, kNewYear).name.value_or("none"), restored);
  // The firm's new name in both its files: its own copy still.
  write(restored, "update super set co_name = $1", std::string("SHAH TRADERS PVT LTD"));
  write(next, "update super set co_name = $1", std::string("SHAH TRADERS PVT LTD"));
  EXPECT_EQ(find_previous_year_file(admin(next), files, kNewYear).name.value_or("none"), restored);
  CarryOutcome bills, balances;
  carry_both(next, files, bills, balances);
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(carried(), "10 1 2222.00 / 1 1063.00, 101 2222.00");
}

// med12627 (MED ONE AGENCIES) and med22627 (MED TWO TRADERS) both make
// med2728. MED ONE made it and typed an opening of 777.00 there; MED TWO's
// year end is refused, named MED ONE's file and drops nothing, even when
// told to replace it; under a name of its own it makes MED TWO's new year,
// whose carry finds med22627, as med2728's finds med12627.
TEST_F(YearFirmsTest, AnotherFirmsFileOfTheNewNameIsNeverDroppedAndANameOfItsOwnIsTaken) {
  const std::string one = firm_file("med12627", "MED ONE AGENCIES", "1111.00");
  const std::string two = firm_file("med22627", "MED TWO TRADERS", "2222.00");
  const auto first = next_year(one);
  ASSERT_TRUE(first.ok) << first.message.toStdString() << "\n" << first.details.toStdString();
  const std::string taken = first.new_file.toStdString();
  ASSERT_EQ(taken, named("med2728"));
  {
    auto c = db::open(admin(taken));
    pqxx::work tx(*c);
    tx.exec("update ledger_acts set opbal = 777 where code = 101");
    tx.commit();
  }

  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace);
    const auto out = next_year(two, {}, replace);
    EXPECT_FALSE(out.ok);
    EXPECT_FALSE(out.exists);
    EXPECT_TRUE(out.needs_own_name);
    EXPECT_EQ(out.message.toStdString(),
              "DATA FILE " + taken + " IS THE FILE OF MED ONE AGENCIES, ANOTHER FIRM. IT IS LEFT AS IT IS AND NO NEW "
              "FILE WAS MADE. GIVE THE NEW FILE OF MED TWO TRADERS A NAME OF ITS OWN.");
    EXPECT_EQ(read(taken, "select co_name || ' ' || (select opbal from ledger_acts where code = 101) from super"),
              "MED ONE AGENCIES 777.00");
  }

  // A name of its own that will not do: asked again, nothing made.
  const struct {
    QString name;
    std::string message;
  } refused[] = {
      {QString::fromStdString(named("Med2")), "THE NAME OF THE NEW DATA FILE MAY HOLD ONLY DIGITS AND SMALL LETTERS (a TO z)."},
      {QString::fromStdString(two), two + " IS THE NAME OF THE OPEN DATA FILE. GIVE THE NEW FILE ANOTHER NAME."},
      {QString::fromStdString(taken), "DATA FILE " + taken + " ALREADY EXISTS. GIVE THE NEW FILE ANOTHER NAME. NOTHING WAS CHANGED."},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name.toStdString());
    const auto out = next_year(two, r.name, true);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.needs_own_name);
    EXPECT_EQ(out.message.toStdString(), r.message);
  }
  EXPECT_EQ(read(taken, "select co_name from super"), "MED ONE AGENCIES");

  const auto own = next_year(two, QString::fromStdString(named("medtwo2728")));
  ASSERT_TRUE(own.ok) << own.message.toStdString() << "\n" << own.details.toStdString();
  EXPECT_EQ(own.new_file.toStdString(), named("medtwo2728"));
  const QStringList files = listed({one, two, taken, named("medtwo2728")});
  CarryOutcome bills, balances;
  carry_both(named("medtwo2728"), files, bills, balances);
  ASSERT_TRUE(bills.ok) << bills.message.toStdString() << "\n" << bills.details.toStdString();
  ASSERT_TRUE(balances.ok) << balances.message.toStdString() << "\n" << balances.details.toStdString();
  EXPECT_EQ(read(named("medtwo2728"), "select co_name || ' ' || (select opbal from ledger_acts where code = 101) "
                                      "from super"),
            "MED TWO TRADERS 2222.00");
  // med2728 without its record (an earlier release) is named from both
  // files: its firm tells them apart.
  EXPECT_EQ(find_previous_year_file(admin(taken), files, kNewYear).name.value_or("none"), one);
  write(taken, "delete from made_from where data_file = $1", one);
  EXPECT_EQ(find_previous_year_file(admin(taken), files, kNewYear).name.value_or("none"), one);
}

}  // namespace
}  // namespace pelm::maintenance
