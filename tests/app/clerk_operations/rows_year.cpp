// The year end and the upkeep: the transfer to profit and loss, the next
// year's file made from a closing year and its two carry buttons, the
// service tools (the administrator's alone) and the enquiry register.
#include <filesystem>
#include <memory>

#include "account_reports/year_end_transfer.h"
#include "book.h"
#include "clerk_table.h"
#include "core/startup/sample_data.h"
#include "maintenance/ser_calls_ops.h"
#include "maintenance/service_accounts.h"
#include "maintenance/service_rate_reduction.h"
#include "maintenance/service_stock.h"
#include "maintenance/transfer_ops.h"
#include "maintenance/year_carry.h"
#include "maintenance/year_fixture.h"
#include "maintenance/year_ops.h"
#include "masters/manufacturer_rows.h"
#include "posting/books_check.h"

namespace pelm::clerks {
namespace {

namespace mt = maintenance;

// A closing year of its own (a file named by letters, so that the next
// year's name is the test's own), with the sample firm, a credit bill and a
// receipt, and its next year made once by the administrator. The users who
// run the rows are users of both, with the rights they hold in the book's
// file, as the program's users window and rights window would have made them.
struct YearFiles {
  // Gives both names the rows need: name() for the closing year and next_year() for the file made
  // from it.
  test::LetterFile closing;
  // Tells ready_next_year() whether the next year's file is there. Whoever drops or makes that
  // file must keep this in step.
  bool next_made = false;
};

// Builds the files on the first call and hands out the same ones afterwards. The book holds them
// through a pointer without their type, hence the cast; the reference returned stays good as long
// as ctx.book.year keeps them.
YearFiles& year_files(Ctx& ctx) {
  if (!ctx.book.year) {
    auto files = std::make_shared<YearFiles>();
    {
      // The sample data goes in over the system connection, and it must be there before the bill
      // and the receipt, which name its accounts.
      auto system = db::open(files->closing.system_target());
      core::fill_sample_data(*system);
      auto admin = db::open(files->closing.target());
      // An empty Book is passed and not ctx.book, which describes another data file.
      sale_bill(*admin, 1, sale::InvoiceKind::Vat, false, Book{});
      voucher(*admin, 0 /* receipt */, kCustomer, kCash);
    }
    // Stored last, so if a step above throws, the book stays without year files and the next call
    // starts again from the beginning.
    ctx.book.year = files;
  }
  return *std::static_pointer_cast<YearFiles>(ctx.book.year);
}

// `who` a user of `database` with the rights he holds in the book's file
// (SYSTEM's own writes: what the users and rights windows leave there).
void make_user_of(Ctx& ctx, const Who& who, const db::Target& database) {
  // User 1 is passed over: nothing is copied or changed for him.
  if (who.id == 1) return;
  // The rights are gathered in memory because they are read on one database and written on
  // another, over separate connections.
  std::vector<std::pair<std::string, int>> rights;
  {
    pqxx::read_transaction tx(ctx.system);
    for (const auto& r : tx.exec_params("select mnu_name, permit from protect where user_id = $1", who.id))
      rights.emplace_back(r[0].as<std::string>(), r[1].as<int>());
  }
  auto c = db::open(test::TestServer::get().system_target(database.database));
  pqxx::work tx(*c);
  // The same person there: a user of his name, with his password, on his role of that file.
  test::put_user(tx, who.user, who.target.password, who.id);
  // Clearing first makes the call repeatable: a second call leaves no doubled rights, and a right
  // withdrawn in the book's file disappears here too. All of it is one transaction, so no state
  // without rights is ever visible to others.
  tx.exec_params("delete from protect where user_id = $1", who.id);
  for (const auto& [item, permit] : rights)
    tx.exec_params("insert into protect (mnu_name, user_id, permit) values ($1, $2, $3)", item, who.id, permit);
  // Must come after the inserts, so that it works from the new rows.
  tx.exec_params("select pelm_take_rights($1)", who.id);  // as his log-on there takes them
  tx.commit();
}

// Two connections go into the request: `user` is the one who asks and differs between the callers,
// while `owner` is the system target on the server database. The year given is the closing one.
mt::NextYearRequest next_year_request(const YearFiles& y, const db::Target& user) {
  return {.user = user,
          .owner = test::TestServer::get().system_target(db::kServerDatabase),
          .data_file = y.closing.name(),
          .fy_start = kFyStart,
          .fy_end = kFyEnd,
          .tax = mt::NewYearTax::Keep,
          .scripts_dir = std::filesystem::path(PELM_SOURCE_DIR) / "createfile"};
}

// `who` on another data file: the user of his name there, on his role of that file.
db::Target on(const Who& who, const std::string& database) {
  // Works on a copy, so `who` himself stays on the book's file.
  db::Target t = who.target;
  t.database = database;
  // The role belongs to a user and a database together. Changing the database alone would leave
  // the role of the book's file in the target.
  t.role = test::TestServer::get().role_of(database, who.user);
  return t;
}

// The next year's file, made once, with `who` a user of it and nothing carried yet.
void ready_next_year(Ctx& ctx, Who& who) {
  // Called at the start of both carry rows, so they do not depend on the MAKE row having run or on
  // each other.
  YearFiles& y = year_files(ctx);
  if (!y.next_made) {
    // Asked with the closing file's own target and not as `who`, so his right to make a year plays
    // no part in the carry rows.
    const auto out = mt::make_next_year_file(next_year_request(y, y.closing.target()));
    // A failure here is one of preparation, so it is thrown and not returned as the user's
    // verdict.
    if (!out.ok) throw std::runtime_error("the next year's file: " + out.message.toStdString());
    y.next_made = true;
  }
  make_user_of(ctx, who, on(who, y.closing.name()));
  // Has to follow the making of the file, since it opens that database. He is made a user of the
  // closing year as well, because the carry names both files.
  make_user_of(ctx, who, on(who, y.closing.next_year()));
  auto c = db::open(test::TestServer::get().system_target(y.closing.next_year()));
  pqxx::work tx(*c);
  // Takes away what an earlier carry left: the outstandings that point to an old voucher, and
  // below them the opening balances. Otherwise the second user would start from the first one's
  // result.
  tx.exec("delete from outstandings where old_vno <> 0");
  tx.exec("update ledger_acts set opbal = 0, un_opbal = 0 where opbal <> 0 or un_opbal <> 0");
  tx.commit();
}

// The message is kept for success and refusal alike; the details go along only with a refusal.
Verdict verdict_of(const mt::CarryOutcome& o) {
  return o.ok ? done(o.message.toStdString()) : refused(o.message.toStdString(), o.details.toStdString());
}

// A service tool as its window runs it: the check, then the repair.
Row tool(const char* what, std::function<void(pqxx::transaction_base&)> work) {
  // Puts one tool's steps into a row with a single transaction. What the steps return is not
  // looked at, so a tool fails its row only by throwing; the commit is then not reached and pqxx
  // rolls the work back. `work` is captured by value because the row outlives this call.
  return {"service tools", what, {"mnu_brask"}, Asks::Administrator, nullptr, nullptr, false, {},
          [work](Ctx&, Who& who, const Prep&) {
            pqxx::work tx(who.conn);
            work(tx);
            tx.commit();
            return done();
          }};
}

}  // namespace

// The transfer rows prepare their own state as the administrator. The year rows share the files
// kept in ctx.book.year, where MAKE may drop the next year's file and the carry rows make it again
// when needed, so they can run in either order.
std::vector<Row> year_and_upkeep_rows() {
  namespace ar = account_reports;
  std::vector<Row> rows;
  rows.push_back({"year end", "Transfer to P & L Act: Create Journal Vouchers", {ar::kTransferRight}, Asks::Rights,
                  nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    // Removes a transfer left by an earlier run, so that the user's own create
                    // starts without one. Nothing has to be handed on, hence the empty Prep.
                    ar::remove_transfer(ctx.admin);
                    return Prep{};
                  },
                  [](Ctx&, Who& who, const Prep&) {
                    const auto r = ar::create_transfer(who.conn, "BY TRANSFER", "BY TRANSFER", kFyEnd);
                    // Written alone counts as success; every other outcome is reported as a
                    // refusal.
                    return r.outcome == ar::TransferOutcome::Written ? done() : refused("NOT WRITTEN");
                  }});
  rows.push_back({"year end", "Transfer to P & L Act: Remove Journal Vouchers", {ar::kTransferRight}, Asks::Rights,
                  nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    // Removing before creating leaves one transfer to take away, whatever state
                    // the last run ended in.
                    ar::remove_transfer(ctx.admin);
                    ar::create_transfer(ctx.admin, "BY TRANSFER", "BY TRANSFER", kFyEnd);
                    return Prep{};
                  },
                  [](Ctx&, Who& who, const Prep&) {
                    // The user removes the transfer the administrator has just written. The last
                    // lambda of this row removes it again as the administrator, which covers a
                    // user who was refused.
                    const auto r = ar::remove_transfer(who.conn);
                    return r.outcome == ar::TransferOutcome::Written ? done() : refused("NOT REMOVED");
                  },
                  [](Ctx& ctx, Who&, const Prep&) { ar::remove_transfer(ctx.admin); }});
  rows.push_back({"year end", "Move to New Year: MAKE (the file is made as SYSTEM, the right asked as the user)",
                  {"mmyrend"}, Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx& ctx, Who& who, const Prep&) {
                    // Does not go through ready_next_year(), which would make the file as the
                    // administrator; here the making itself is what the user is asked about.
                    YearFiles& y = year_files(ctx);
                    make_user_of(ctx, who, on(who, y.closing.name()));
                    // The file may exist from an earlier row or user, and this row has to make it
                    // anew.
                    test::drop_database(y.closing.next_year());
                    // Set before the attempt. If the making is refused or throws, the flag already
                    // says there is no file, and the next carry row makes one.
                    y.next_made = false;
                    // The user's target on the closing year goes in, so the right is asked of him,
                    // while the request's owner stays the system target.
                    const auto out = mt::make_next_year_file(next_year_request(y, on(who, y.closing.name())));
                    if (out.ok) y.next_made = true;
                    return out.ok ? done() : refused(out.message.toStdString(), out.details.toStdString());
                  }});
  rows.push_back({"year end", "Move to New Year, in the next year's file: GET PREVIOUS PENDING BILLS", {"mmyrend"},
                  Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx& ctx, Who& who, const Prep&) {
                    ready_next_year(ctx, who);
                    YearFiles& y = year_files(ctx);
                    // Runs as the user in the next year's file. The closing year is the single
                    // entry in the list of previous files, and the date is the start of the new
                    // year, one year after kFyStart.
                    return verdict_of(mt::carry_pending_bills(on(who, y.closing.next_year()),
                                                              {QString::fromStdString(y.closing.name())},
                                                              kFyStart.addYears(1)));
                  }});
  rows.push_back({"year end", "Move to New Year, in the next year's file: GET PREVIOUS CLOSING BALANCES", {"mmyrend"},
                  Asks::Rights, nullptr, nullptr, false, {},
                  [](Ctx& ctx, Who& who, const Prep&) {
                    ready_next_year(ctx, who);
                    YearFiles& y = year_files(ctx);
                    // Same arguments as for the pending bills; ready_next_year() has just set the
                    // opening balances to 0, so the amounts found afterwards come from this carry.
                    return verdict_of(mt::carry_closing_balances(on(who, y.closing.next_year()),
                                                                 {QString::fromStdString(y.closing.name())},
                                                                 kFyStart.addYears(1)));
                  }});

  // ---- the service tools: each check with its repair
  // CHECK THE BOOKS only reads: the service window's access code is its gate.
  rows.push_back({"service tools", "CHECK THE BOOKS", {"mnu_brask"}, Asks::Window, nullptr, nullptr, false, {},
                  [](Ctx&, Who& who, const Prep&) {
                    // A read transaction is enough, and it would not let a write through.
                    pqxx::read_transaction tx(who.conn);
                    posting::check_books(tx);
                    return done();
                  }});
  // The lambda is generic, but tool() calls it with the base transaction type, so the steps cannot
  // commit by themselves; check and repair end in the one commit there.
  rows.push_back(tool("unposted sale items", [](auto& tx) {
    mt::check_unposted_sale_items(tx);
    mt::delete_unposted_sale_items(tx);
  }));
  rows.push_back(tool("posting accounts, account groups, items without postings, sales without items", [](auto& tx) {
    mt::check_posting_accounts(tx);
    mt::check_account_groups(tx);
    mt::list_items_without_postings(tx);
    mt::list_sales_without_items(tx);
  }));
  rows.push_back(tool("income and expense openings set to 0", [](auto& tx) {
    mt::check_income_expense_opening(tx);
    mt::zero_income_expense_opening(tx);
  }));
  rows.push_back(tool("duplicate VNOs, receipt links relinked", [](auto& tx) {
    mt::check_duplicate_vno(tx);
    mt::check_receipt_links(tx);
    mt::relink_receipt_items(tx);
  }));
  rows.push_back(tool("agent accounts added", [](auto& tx) {
    mt::check_agent_accounts(tx);
    mt::add_agent_accounts(tx);
  }));
  // These two assignments mark the row pushed just above as one that is expected to be refused.
  // They must follow its push_back directly, since back() moves on with the next row.
  rows.back().refusal = "CAN NOT PROCEED.";
  rows.back().why = "the file has its agent accounts (account 28): the tool is for files made before them";
  rows.push_back(tool("uncoded accounts numbered", [](auto& tx) {
    mt::check_uncoded_accounts(tx);
    mt::number_uncoded_accounts(tx);
  }));
  // Sets a column to its own value, so the statement runs as a real update without changing any
  // data.
  rows.push_back(tool("a statement executed", [](auto& tx) { mt::execute_statement(tx, "update super set wish = wish"); }));
  // A check with no repair behind it.
  rows.push_back(tool("cash bill VAT", [](auto& tx) { mt::check_cash_bill_vat(tx); }));
  rows.push_back(tool("stock variations repaired", [](auto& tx) {
    mt::check_stock_variations(tx);
    mt::repair_stock_variations(tx);
  }));
  rows.push_back(tool("line batches, every line touched once", [](auto& tx) {
    mt::check_line_batches(tx);
    mt::count_lines(tx);
    mt::touch_all_lines(tx);
  }));
  rows.push_back(tool("negative batches raised", [](auto& tx) {
    mt::check_negative_batches(tx);
    mt::raise_negative_batches(tx);
  }));
  rows.push_back(tool("debit line status copied from the batch", [](auto& tx) {
    mt::check_debit_line_status(tx);
    mt::copy_batch_status_to_debit_line(tx);
  }));
  rows.push_back(tool("packings rebuilt", [](auto& tx) {
    mt::check_packings(tx);
    mt::rebuild_packing_list(tx);
  }));
  rows.push_back(tool("a manufacturer's discount set on his batches", [](auto& tx) {
    mt::manufacturer_entries(tx);
    // The check and the discount must name the same manufacturer, here 3. The discount is passed
    // as text.
    mt::check_manufacturer_batches(tx, 3);
    mt::apply_manufacturer_discount(tx, 3, "0");
  }));
  rows.push_back({"service tools", "a manufacturer's stock, products and the maker deleted", {"mnu_brask"},
                  Asks::Administrator, nullptr, nullptr, false,
                  [](Ctx& ctx) {
                    // Static, so each run adds a maker under a new name. The initialisers are
                    // evaluated in the order written, so the raised number serves both names: the
                    // first run gives GONE MAKER 1 and G1.
                    static int n = 0;
                    const auto o = masters::add_manufacturer(
                        ctx.admin, {.name = QString("GONE MAKER %1").arg(++n), .shortname = QString("G%1").arg(n)});
                    if (!o.ok()) throw std::runtime_error("a maker: " + o.refusal->text.toStdString());
                    // The new maker's code tells the second lambda what to delete, which keeps the
                    // book's own manufacturers out of it.
                    return Prep{o.code};
                  },
                  [](Ctx&, Who& who, const Prep& p) {
                    pqxx::work tx(who.conn);
                    mt::check_manufacturer_stock(tx, static_cast<int>(p[0]));
                    mt::delete_manufacturer_stock(tx, static_cast<int>(p[0]));
                    tx.commit();
                    return done();
                  }});
  rows.push_back({"service tools", "the rate reduction against the previous year's file", {"mnu_brask"},
                  Asks::Administrator, nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // A second connection with the user's own target takes the part of the
                    // previous year. It is needed because both transactions are open together and
                    // one pqxx connection can hold only one.
                    auto previous = db::open(who.target);
                    pqxx::read_transaction old_tx(*previous);
                    pqxx::work tx(who.conn);
                    // The check returns the repairs it found, and the next call applies that same
                    // list, so both must use the same transaction.
                    const auto repairs = mt::check_rate_reduction(old_tx, tx);
                    mt::repair_rate_reduction(tx, repairs);
                    tx.commit();
                    return done();
                  }});
  // One row for each transfer; t is captured by value because the loop variable is gone when the
  // row runs.
  for (const auto t : {mt::Transfer::SalesmanToBills, mt::Transfer::OldExpiryDates, mt::Transfer::TransferredLineTax}) {
    rows.push_back({"service tools", "", {"mnu_brask"}, Asks::Administrator, nullptr, nullptr, false, {},
                    [t](Ctx&, Who& who, const Prep&) {
                      pqxx::work tx(who.conn);
                      // Starts from the numbers suggested for this file and sets the date alone.
                      mt::TransferInput in = mt::suggested_numbers(tx);
                      in.date = kDay;
                      // A transfer is run once for a file. Returning here leaves the transaction
                      // uncommitted, so it is rolled back.
                      if (mt::transfer_has_run(tx, t)) return refused("THE TRANSFER HAS RUN");
                      mt::run_transfer(tx, t, in);
                      tx.commit();
                      return done();
                    }});
    // The caption is put in after the push, when the row is at hand through back(); until then its
    // text is empty.
    rows.back().what = "one-off transfer: " + mt::transfer_caption(t).toStdString();
  }

  rows.push_back({"upkeep", "Enquiry Registration: an enquiry SAVED", {"mnu_enq"}, Asks::Window, nullptr, nullptr, false,
                  {}, [](Ctx&, Who& who, const Prep&) {
                    // The lookups, the check and the save share one transaction, so an early
                    // return or an exception leaves nothing behind, the registered cities
                    // included.
                    pqxx::work tx(who.conn);
                    mt::register_cities(tx);
                    mt::search_customers(tx, "C");
                    mt::customer_details(tx, kCustomer);
                    mt::EnquiryEntry e;
                    e.vdate = kDay;
                    e.shop_name = "NEW SHOP";
                    e.addr1 = "MAIN ROAD";
                    e.phone = "0484";
                    e.city = 1;
                    e.contact = "OWNER";
                    e.type = 1;
                    e.fdate = kDay;
                    e.call_type = 1;
                    // The enquiry is entered under the name of the user running the row, not a
                    // fixed one.
                    e.user1 = QString::fromStdString(who.user);
                    // Asked before the save: an empty result means the entry is complete,
                    // otherwise it holds the number of the first row still to be filled, which
                    // goes into the refusal.
                    if (const auto row = mt::first_missing_row(e)) return refused("ROW " + std::to_string(*row) + " MISSING");
                    mt::save_enquiry(tx, e);
                    tx.commit();
                    return done();
                  }});
  return rows;
}

}  // namespace pelm::clerks
