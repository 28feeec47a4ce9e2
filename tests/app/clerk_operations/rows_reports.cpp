// The reports: each report window's run once (its work tables are the
// session's own temporary tables), the lists and the statements that write
// (orders, stock levels, the doctors' reports, the IMS code and files).
#include <QTemporaryDir>

#include "account_reports/balance_sheet.h"
#include "account_reports/interest.h"
#include "account_reports/ledgers/bill_statement.h"
#include "account_reports/ledgers/cash_book_lines.h"
#include "account_reports/ledgers/ledger_book.h"
#include "account_reports/ledgers/ledger_pages.h"
#include "account_reports/ledgers/ledger_print.h"
#include "account_reports/ledgers/missing_open_items.h"
#include "account_reports/ledgers/payables_lists.h"
#include "account_reports/monthly_balances.h"
#include "account_reports/trading_account.h"
#include "account_reports/trial_balance.h"
#include "book.h"
#include "clerk_table.h"
#include "core/print/utility_lists.h"
#include "debit_notes/debit_listing.h"
#include "delivery_notes/dn_list.h"
#include "masters/accounts/account_lists.h"
#include "masters/products/product_lists.h"
#include "report_window/report_run.h"
#include "stock_reports/com_stmt.h"
#include "stock_reports/doc_sales.h"
#include "stock_reports/grid_sales.h"
#include "stock_reports/ims_files.h"
#include "stock_reports/min_stock.h"
#include "stock_reports/product_reports.h"
#include "stock_reports/purchase_orders.h"
#include "stock_reports/sales_reports.h"
#include "stock_reports/statement_reports.h"
#include "stock_reports/stock_reports.h"
#include "vat_reports/vat_registers.h"
#include "vat_reports/vat_report_files.h"
#include "vat_reports/vat_summary.h"
#include "vouchers/journal/journal_listing.h"

namespace pelm::clerks {
namespace {

using report_window::Period;
using report_window::ReportRequest;

// The whole-year period for requests that take a Period. Several rows also need its two ends as
// printed text and spell them out as 01/04/26 and 31/03/27; nothing derives that text from
// kFyStart and kFyEnd, so a change of year has to be made in both places.
const Period kYearPeriod{kFyStart, kFyEnd};
const QString kFirm = "SAMPLE PHARMA DISTRIBUTORS";

// A report window's run: its work tables made and filled, its rows read.
Verdict report(Who& who, const ReportRequest& request) {
  // The call gets the connection, not a transaction, and a request's fill step is handed a
  // pqxx::work, so the run opens its own. pqxx allows one open transaction per connection, so a
  // caller must have ended its own first. What build_report returns is not looked at: a run fails
  // a row only by throwing, and otherwise the verdict is done().
  report_window::build_report(who.conn, request, kFirm, {}, PELM_REPORTS_DIR);
  return done();
}

// A report read straight from the data file.
Verdict job(Who& who, report::ReportJob j) {
  // The job comes in by value because the fetch works on it and the caller has no more use for it.
  // The transaction is read only and is never committed; it simply ends when the function returns,
  // after the rows are fetched.
  pqxx::read_transaction tx(who.conn);
  j.fetch(tx);
  return done();
}

// Wraps a plain callable into a Row of the "reports" group that asks for a window. The callable is
// captured by copy, because the row is run long after this function has returned, and the Prep
// argument is dropped, so a row that needs prepared data or another Asks value has to be written
// out in full.
Row window_report(const char* what, std::vector<const char*> rights, std::function<Verdict(Ctx&, Who&)> run) {
  return {"reports", what, std::move(rights), Asks::Window, nullptr, nullptr, false, {},
          [run](Ctx& ctx, Who& who, const Prep&) { return run(ctx, who); }};
}

}  // namespace

// Builds the list and runs nothing: the lambdas touch the database only when a row is run. Each
// lambda must therefore hold what it needs by value, as no local of this function is alive by
// then. Rows come out in the order they are pushed: accounts, VAT, stock, sales.
std::vector<Row> report_rows() {
  namespace ar = account_reports;
  namespace sr = stock_reports;
  std::vector<Row> rows;

  // ---- accounts
  rows.push_back(window_report("Cash / Bank Book", {"mdbreps"}, [](Ctx&, Who& who) {
    ReportRequest req{"acc_rpts", "daybok", true};
    // The fill step works in the transaction it is given and does not commit it. The account list,
    // the opening balance and the book all use ledgers::Book::Accounted where a book is asked for,
    // and the opening balance is taken at kFyStart, the day the book's period begins, so the two
    // join up.
    req.fill = [](pqxx::work& tx, const report_window::Progress&) {
      ledgers::cash_and_bank_accounts(tx);
      ledgers::opening_balance(tx, kCash, kFyStart, ledgers::Book::Accounted);
      ledgers::build_cash_book(tx, {kCash, {kFyStart, kFyEnd}, ledgers::Book::Accounted,
                                    ledgers::default_cash_book_listed_kinds()});
    };
    return report(who, req);
  }));
  rows.push_back(window_report("Ledger: an account's pages", {"mlnd"}, [](Ctx&, Who& who) {
    // This row prints nothing through report(), so it may keep one transaction open for all of its
    // steps and commit it at the end.
    pqxx::work tx(who.conn);
    ledgers::account_card(tx, kCustomer);
    ledgers::LedgerQuery q;
    q.account = kCustomer;
    q.period = {kFyStart, kFyEnd};
    // The outline has to come first: read_ledger_pages works on the object it returns, within the
    // same transaction. That object is kept non-const for the second call.
    auto paged = ledgers::outline_ledger(tx, q, 20);
    ledgers::read_ledger_pages(tx, paged, 0, 1);
    tx.commit();
    return done();
  }));
  rows.push_back(window_report("Ledger Printing", {"mnu_led_prt"}, [](Ctx&, Who& who) {
    {
      // The inner block ends this transaction before report() needs the connection. With the
      // braces gone, the run below would try to open a second transaction on a connection that
      // already has one, and pqxx would throw. The same pattern recurs in many rows below.
      pqxx::read_transaction tx(who.conn);
      ledgers::printable_accounts(tx);
      ledgers::printable_groups(tx);
      ledgers::accounts_of_group(tx, 24);
    }
    ReportRequest req{"acc_rpts", "ledger_prt_standard_grp", true};
    // The two dates printed in the heading are set here, and the period that picks the entries is
    // set again in the fill step. They must stay the same pair, or the heading would name other
    // days than the pages cover.
    req.formulas.push_back({"op_dt", report::Value::of_date(kFyStart)});
    req.formulas.push_back({"to_dt", report::Value::of_date(kFyEnd)});
    req.fill = [](pqxx::work& tx, const report_window::Progress&) {
      ledgers::build_ledger_print(tx, {{kCustomer, kSupplier}, {kFyStart, kFyEnd}, ledgers::Book::Accounted,
                                       ledgers::default_listed_kinds()});
    };
    return report(who, req);
  }));
  rows.push_back(window_report("J V Printing", {"mnujv"}, [](Ctx&, Who& who) {
    // The listing gets its period twice, as dates and as text. Being a ready ReportJob, it goes
    // through job() and not through report().
    return job(who, vouchers::journal::jv_listing_job({0, kFyStart, kFyEnd}, "01/04/26", "31/03/27", kFirm,
                                                      PELM_REPORTS_DIR));
  }));
  rows.push_back(window_report("Trial Balance", {"mnut_bal"}, [](Ctx&, Who& who) {
    {
      pqxx::read_transaction tx(who.conn);
      ar::ledger_account_count(tx);
    }
    return report(who, ar::trial_balance_request({}, kYearPeriod));
  }));
  rows.push_back(window_report("Profit And Loss A/c", {"tpf"}, [](Ctx&, Who& who) {
    // Declared outside the block so that the computed figures outlive the transaction they were
    // read in. The request is then made from them once the connection is free again. The balance
    // sheet and interest rows follow the same order.
    ar::TradingAccount account;
    {
      pqxx::read_transaction tx(who.conn);
      account = ar::build_trading_account(tx, kFyEnd);
    }
    return report(who, ar::trading_request(account, kFyStart, "31/03/27"));
  }));
  rows.push_back(window_report("Balance Sheet", {"mbs"}, [](Ctx&, Who& who) {
    ar::BalanceSheet sheet;
    {
      pqxx::read_transaction tx(who.conn);
      sheet = ar::build_balance_sheet(tx, kFyEnd);
    }
    return report(who, ar::balance_sheet_request(sheet, kFyStart, "31/03/27"));
  }));
  rows.push_back(window_report("Mothly Closing Balances", {"mnu_mon_bal"}, [](Ctx&, Who& who) {
    return report(who, ar::monthly_balances_request({0, 11, 24, true}, kFyStart, true));
  }));
  rows.push_back(window_report("Bill To Bill Statements", {"mm_biill"}, [](Ctx&, Who& who) {
    // Nothing here calls report(), so the read transaction can stay open until the lambda returns.
    pqxx::read_transaction tx(who.conn);
    ledgers::bill_statement(tx, kCustomer, true);
    return done();
  }));
  rows.push_back(window_report("Payable`s List and Receivable`s List", {"mnu_pay", "mnu_rec"}, [](Ctx&, Who& who) {
    ledgers::PayablesCriteria p;
    p.date = kFyEnd;
    ledgers::ReceivablesCriteria r;
    r.date = kFyEnd;
    // Both choices are worked out before the loop starts, and they must be of one type to stand in
    // one braced list. A refusal ends the row at once with its own text as the verdict, so a
    // refused payables list means the receivables list is not run.
    for (const auto& choice : {ledgers::payables_run(p), ledgers::receivables_run(r, kFyEnd)}) {
      if (!choice.run) return verdict(choice.refusal);
      // Layout, paper, heading and selection all come from the same choice.run, which is only read
      // after the refusal test above. Taking one of them from elsewhere could pair a heading with
      // the wrong rows.
      ReportRequest req{"acc_rpts", choice.run->layout, true};
      req.paper = choice.run->paper;
      req.formulas.push_back({"hd1", report::Value::of_text(choice.run->heading.toStdString())});
      req.selection = choice.run->selection;
      // The verdict is dropped without loss: report() returns nothing but done(), and a failed run
      // leaves by an exception that also ends the loop.
      report(who, req);
    }
    return done();
  }));
  rows.push_back(window_report("Interest Report", {"mnu_int"}, [](Ctx&, Who& who) {
    ar::InterestRun run;
    {
      pqxx::read_transaction tx(who.conn);
      // One customer, the whole year, at a rate of 18. The day count of the financial year is read
      // in the same transaction as the entries, so both come from the same connection state before
      // the block closes.
      run = ar::run_interest(tx, kCustomer, kFyStart, kFyEnd, *Percent::parse("18"), ar::financial_year_days(tx));
    }
    return report(who, ar::interest_request(run));
  }));
  rows.push_back(window_report("CN List and Invoice List (Adjustments)", {"mnu_cn_adj", "mnu_inv_adj_lst"},
                               [](Ctx&, Who& who) {
                                 // Two passes over the same criteria and dates: the first with
                                 // invoices false for the CN list, the second with it true for the
                                 // invoice list. The layout, paper, heading and selection are
                                 // asked for afresh in each pass, since they may differ between
                                 // the two.
                                 for (bool invoices : {false, true}) {
                                   ledgers::AdjustmentCriteria c;
                                   c.invoices = invoices;
                                   c.from = kFyStart;
                                   c.to = kFyEnd;
                                   const auto run = ledgers::adjustment_list_run(c);
                                   ReportRequest req{"acc_rpts", run.layout, true};
                                   req.paper = run.paper;
                                   req.formulas.push_back({"hd1", report::Value::of_text(run.heading.toStdString())});
                                   req.selection = run.selection;
                                   report(who, req);
                                 }
                                 return done();
                               }));
  rows.push_back(window_report("Opening Balance List and the account list", {"mmop", "macct_list"}, [](Ctx&, Who& who) {
    using namespace masters::accounts;
    pqxx::read_transaction tx(who.conn);
    // Both lists are fetched in the one read transaction. That works because each job is given the
    // transaction, where report() would want to open its own.
    for (const ListChoice& choice : {opbal_list_choice(0, 0, Display::Preview), ledger_list_choice(0, Display::Preview)}) {
      // make_list_job's job, on the report files of the source tree
      auto j = report::ReportJob::open(choice.folder, choice.name, choice.laser, PELM_REPORTS_DIR);
      j.set_formula("co_name", report::Value::of_text(kFirm.toStdString()));
      j.set_formula_literal("hd1", choice.hd1);
      j.set_selection(choice.selection);
      j.fetch(tx);
    }
    return done();
  }));
  rows.push_back(window_report("MISSING ENTRIES OUTSTANDINGS", {"mnu_miss_out"}, [](Ctx&, Who& who) {
    // Both sides are looked up in one transaction, receivables first; the rows found are not
    // compared with anything, so the row passes when both queries run.
    pqxx::read_transaction tx(who.conn);
    ledgers::missing_open_items(tx, ledgers::OpenItemSide::Receivables);
    ledgers::missing_open_items(tx, ledgers::OpenItemSide::Payables);
    return done();
  }));

  // ---- VAT
  rows.push_back(window_report("VAT Reports: the registers, the summary, the annexure", {"mnu_vat"}, [](Ctx&, Who& who) {
    using namespace vat_reports;
    {
      pqxx::read_transaction tx(who.conn);
      // Only the running of the query counts here; its answer does not change which reports
      // follow.
      has_unaccounted_purchases(tx);
    }
    ReportRequest regs{"acc_rpts", register_layout(RegisterFormat::Billwise, true), true};
    regs.paper = register_paper(true, true);
    add_register_formulas(regs, 3, "01/04/26", "31/03/27");
    // registers_fill returns the callable that later fills the work tables, so the choice of
    // registers and the period are fixed now while the work is done inside report().
    regs.fill = registers_fill(registers_of_choice(0), {kFyStart, kFyEnd, false});
    report(who, regs);
    VatSummary summary;
    {
      pqxx::read_transaction tx(who.conn);
      // The summary is computed after the registers' run has finished and before its own request
      // is built, because add_summary_formulas copies the figures into the request's formulas. The
      // request has no fill step: the printed figures travel as formulas.
      summary = compute_vat_summary(tx, kFyStart, kFyEnd, false);
    }
    ReportRequest sum{"acc_rpts", "vat_summary", true};
    sum.paper = register_paper(true, true);
    add_summary_formulas(sum, summary, "01/04/26", "31/03/27");
    report(who, sum);
    ReportRequest annexure{"acc_rpts", annexure_layout(false, false), false};
    annexure.paper = "eight_by_twelve";
    annexure.formulas.push_back({"hd", report::Value::of_text(annexure_heading("01/04/26", "31/03/27"))});
    // The annexure also has no fill step. Its rows are narrowed by the selection, and the heading
    // text names the same two dates as the selection does.
    annexure.selection = annexure_selection(kFyStart, kFyEnd);
    return report(who, annexure);
  }));
  rows.push_back(window_report("VAT Reports (agent)", {"mnu_CA_VAT"}, [](Ctx&, Who& who) {
    using namespace vat_reports;
    ReportRequest regs{"acc_rpts", register_layout(RegisterFormat::Billwise, true), true};
    regs.paper = register_paper(true, true);
    add_register_formulas(regs, 3, "01/04/26", "31/03/27");
    // The agent registers differ from the row above in two places that belong together: the list
    // of registers and the VatTrade::Agent in the criteria.
    regs.fill = registers_fill(agent_registers_of_choice(0), {kFyStart, kFyEnd, false, VatTrade::Agent});
    report(who, regs);
    // Opened only after the registers' run has returned, so the connection is free. The agent
    // summary is computed but not printed, so this transaction may last to the end of the lambda.
    pqxx::read_transaction tx(who.conn);
    compute_vat_summary(tx, kFyStart, kFyEnd, false, true);
    return done();
  }));

  // ---- stock
  for (const auto trade : {sr::Trade::Own, sr::Trade::Agent}) {
    const bool agent = trade == sr::Trade::Agent;
    rows.push_back(window_report(agent ? "Current Shelf Stock (agent)" : "Current Shelf Stock",
                                 {agent ? "mnu_cur_stk_CA" : "mnu_stk_rpt"}, [trade](Ctx&, Who& who) {
                                   sr::StockChoice c;
                                   c.trade = trade;
                                   return report(who, sr::current_stock_request(c));
                                 }));
    rows.push_back(window_report(agent ? "Shelf Stock As On (agent)" : "Shelf Stock As On",
                                 {agent ? "mnu_as_stk_CA" : "mnustkdt"}, [trade](Ctx&, Who& who) {
                                   sr::StockChoice c;
                                   c.trade = trade;
                                   return report(who, sr::stock_as_on_request(c, kDay));
                                 }));
    rows.push_back(window_report(agent ? "Non Salable Stocks (agent)" : "Non Salable Stock",
                                 {agent ? "mnu_no_sal_ca" : "mnu_exp"}, [trade](Ctx&, Who& who) {
                                   sr::NonSalableChoice c;
                                   c.trade = trade;
                                   c.month = kDay;
                                   // The month is given as a date and again as the text to print.
                                   // The text is not made from kDay, so a change of kDay must be
                                   // repeated here.
                                   c.month_text = "05/26";
                                   return report(who, sr::non_salable_request(c));
                                 }));
    rows.push_back(window_report(agent ? "Prouctwise Input Details (agent)" : "Productwise Input",
                                 {agent ? "mnu_prod_CA" : "mnu_prod_in"}, [trade](Ctx&, Who& who) {
                                   pqxx::read_transaction tx(who.conn);
                                   sr::product_list(tx);
                                   sr::product_inputs(tx, 2, trade);
                                   return done();
                                 }));
    rows.push_back(window_report(agent ? "Product Ledger CA" : "Product Ledger", {agent ? "prod_led_ca" : "mnu_pl"},
                                 [trade](Ctx&, Who& who) {
                                   return report(who, sr::product_ledger_request(2, trade, sr::LedgerView::Billwise,
                                                                                 kYearPeriod, "01/04/26", "31/03/27",
                                                                                 true));
                                 }));
    rows.push_back(window_report(agent ? "Batchwise Sales CA" : "Batchwise", {agent ? "mnu_batch_sal_CA" : "mnu_med_sal"},
                                 [trade](Ctx&, Who& who) {
                                   {
                                     pqxx::read_transaction tx(who.conn);
                                     // The product list is read for the same trade as the sales
                                     // below, in a block of its own so that report() finds the
                                     // connection free.
                                     sr::batch_product_list(tx, trade);
                                   }
                                   sr::BatchSalesChoice c;
                                   c.trade = trade;
                                   c.mcode = 1;
                                   // The name is handed over beside the code 1 and is not looked
                                   // up in this row, so the two have to be changed together.
                                   c.product = "PARACIN 500 TAB";
                                   c.period = kYearPeriod;
                                   return report(who, sr::batch_sales_request(c));
                                 }));
    rows.push_back(window_report(agent ? "Stock Statement (Man) CA" : "Stock Statement ( Man )",
                                 {agent ? "mnu_stk_stmt_CA" : "mnu_stk_stmt_man"}, [trade](Ctx&, Who& who) {
                                   {
                                     pqxx::work tx(who.conn);  // the statement's work tables
                                     sr::maker_group(tx, 1);
                                     sr::make_statement(tx, {trade, {1, 2, 3}, {kFyStart, kDay}}, Money::from_rupees(1));
                                     // The commit is what keeps the statement for the print below.
                                     // Temporary tables last as long as the session, so they can
                                     // be read by the next transaction on this connection, but a
                                     // pqxx::work that ends without a commit is rolled back and
                                     // its rows go with it.
                                     tx.commit();
                                   }
                                   sr::StatementPrint p;
                                   p.trade = trade;
                                   // The heading covers the period given to make_statement, from
                                   // kFyStart to kDay, written out as text. The factor on the next
                                   // line likewise repeats the one rupee passed there.
                                   p.heading = sr::statement_heading("01/04/26", "12/05/26");
                                   p.factor = Money::from_rupees(1);
                                   return report(who, sr::statement_print_request(p));
                                 }));
  }
  rows.push_back(window_report("Product Listing", {"mnu_med_list"}, [](Ctx&, Who& who) {
    const auto req = masters::product_list_request(masters::ProductListFormat::ByManufacturer);
    auto j = report::ReportJob::open("mas_rpts", req.report, true, PELM_REPORTS_DIR);
    j.set_formula("co_name", report::Value::of_text(kFirm.toStdString()));
    j.set_formula("hd1", report::Value::of_text(req.heading.toStdString()));
    // Set only when the format brings a selection of its own; otherwise the job keeps the one it
    // was opened with.
    if (!req.selection.empty()) j.set_selection(req.selection);
    // job() takes the report by value, so it is moved in and must not be used after this line.
    return job(who, std::move(j));
  }));
  rows.push_back(window_report("Stock Statement For Bank", {"mnu_stl_val_bank"}, [](Ctx&, Who& who) {
    sr::BankChoice c;
    c.as_on = kDay;
    return report(who, sr::bank_stock_request(c));
  }));
  rows.push_back(window_report("Stock wrt Taxation, Listing of manufacturers, the utility lists",
                               {"stk_tax", "mnu_man_list", "mmlable"}, [](Ctx&, Who& who) {
                                 // One transaction serves seven fetches: the stock by tax, the
                                 // manufacturers and the five utility lists. Each job is a
                                 // temporary that is gone at the end of its own statement.
                                 pqxx::read_transaction tx(who.conn);
                                 core::stock_by_tax_job(kFirm, true, PELM_REPORTS_DIR).fetch(tx);
                                 core::manufacturer_list_job(kFirm, PELM_REPORTS_DIR).fetch(tx);
                                 for (auto which : {core::UtilityList::MailingLabels, core::UtilityList::PhoneList,
                                                    core::UtilityList::PriceListAll, core::UtilityList::PriceListShelf,
                                                    core::UtilityList::SchemeList})
                                   core::utility_list_job(which, true, kFirm, PELM_REPORTS_DIR).fetch(tx);
                                 return done();
                               }));
  // Written out in full because window_report() would set Asks::Window, and this row asks for
  // Asks::Rights. It works in three stages: one transaction that saves, the print, and a second
  // transaction that deletes.
  rows.push_back({"reports", "Min Max Stock: the short list, a level set, an order SAVED, a line of it deleted, printed, the order DELETED",
                  {"mnu_min"}, Asks::Rights, nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    std::vector<sr::ShortLine> lines;
                    int number = 0;
                    {
                      pqxx::work tx(who.conn);
                      // This level is committed together with the order. The second transaction
                      // deletes the order only, so the maximum of 900 for product 1 is not put
                      // back by this row.
                      sr::set_stock_level(tx, 1, sr::Level::Max, "900");
                      lines = sr::products_below_minimum(tx, {1});
                      sr::latest_purchase_rates(tx, {1});
                      sr::order_suppliers(tx);
                      sr::OrderLine l;
                      l.mcode = 1;
                      l.qty1 = 10;
                      // The same line of quantity 10 is passed twice, so that deleting the first
                      // stored line further down need not leave the order with nothing to print.
                      // The number returned is kept outside the block because the print and the
                      // final delete both go by it.
                      number = sr::save_order(tx, kSupplier, {l, l});
                      sr::order_numbers(tx, kSupplier);
                      // front() needs at least one stored line; the save just above, in the same
                      // transaction, is what provides it. The line is deleted by its stored code,
                      // which is known only after reading the order back.
                      sr::delete_order_line(tx, sr::stored_order(tx, number).front().code);
                      tx.commit();
                    }
                    report(who, sr::order_print_request(number));
                    // A new transaction, opened only once the print is done: the order has to
                    // exist while it is printed, and the connection has to be free for the run.
                    pqxx::work tx(who.conn);
                    sr::delete_order(tx, number);
                    tx.commit();
                    return done();
                  }});

  // ---- sales
  rows.push_back(window_report("Day Sales", {"mnu_dsale"}, [](Ctx&, Who& who) {
    sr::DaySalesChoice c;
    c.period = kYearPeriod;
    c.from_text = "01/04/26";
    c.to_text = "31/03/27";
    return report(who, sr::day_sales_request(c));
  }));
  rows.push_back(window_report("Debit Note List", {"mnu_dn_list"}, [](Ctx&, Who& who) {
    {
      pqxx::read_transaction tx(who.conn);
      debit::listing_suppliers(tx);
    }
    // The layout, the heading and the selection are all worked out from this one choice, which
    // keeps the printed heading in step with the rows selected.
    debit::ListingChoice c{kFyStart, kFyEnd, 0, true};
    ReportRequest req{"sal_rpts", debit::listing_layout(c), true};
    req.formulas.push_back({"hd1", report::Value::of_text(debit::listing_heading(c))});
    req.selection = debit::listing_selection(c);
    req.paper = "eight_by_twelve";
    return report(who, req);
  }));
  // The three entries must deduce to the same tuple type to stand in one braced list, so a new
  // entry needs two string literals and an AreaSource in this order.
  for (const auto& [what, menu, source] :
       {std::tuple{"Areawise", "mmarea", sr::AreaSource::OwnSales},
        std::tuple{"Areawise (agent)", "mnu_ca_areawise", sr::AreaSource::AgentSales},
        std::tuple{"Areawise Returns", "mnu_area_rtns", sr::AreaSource::Returns}}) {
    // A plain copy for the lambda to capture, since a structured binding cannot be captured before
    // C++20. The title and the menu right are used at once and need no copy.
    const sr::AreaSource s = source;
    rows.push_back(window_report(what, {menu}, [s](Ctx&, Who& who) {
      sr::AreaChoice c;
      c.source = s;
      c.period = kYearPeriod;
      c.from_text = "01/04/26";
      c.to_text = "31/03/27";
      return report(who, sr::area_sales_request(c));
    }));
  }
  rows.push_back(window_report("Products Sold and Product Sold (Del. Boy)", {"mnu_itm_lst", "mnu_itm_lst_db"},
                               [](Ctx&, Who& who) {
                                 {
                                   pqxx::read_transaction tx(who.conn);
                                   sr::delivery_boy_list(tx);
                                 }
                                 // The same range, 1 to 99, is run twice: first for all products
                                 // sold, then by delivery boy. The range is also given as text for
                                 // the print, so both forms have to agree.
                                 for (bool boy : {false, true}) {
                                   sr::SoldChoice c;
                                   c.kind = sr::SoldKind::CreditBill;
                                   c.from = 1;
                                   c.to = 99;
                                   c.from_text = "1";
                                   c.to_text = "99";
                                   c.by_delivery_boy = boy;
                                   report(who, sr::products_sold_request(c));
                                 }
                                 return done();
                               }));
  rows.push_back(window_report("Areawise Graph", {"mnu_area_graph"}, [](Ctx&, Who& who) {
    // Only the figures are read; no report is built, so the transaction can stay open to the end.
    pqxx::read_transaction tx(who.conn);
    sr::area_list(tx);
    sr::largest_area_lakhs(tx);
    return done();
  }));
  rows.push_back(window_report("Check D.N list and Delivery Note List", {"mnudnlist"}, [](Ctx&, Who& who) {
    {
      pqxx::read_transaction tx(who.conn);
      delivery::listing_customers(tx);
      delivery::listing_areas(tx);
    }
    delivery::ListChoice c;
    c.from = kFyStart;
    c.to = kFyEnd;
    c.from_text = "01/04/26";
    c.to_text = "31/03/27";
    return report(who, delivery::listing_request(c, true));
  }));
  rows.push_back(window_report("Quantity Conversions (list)", {"mmcon"}, [](Ctx&, Who& who) {
    // A request without a fill step or a selection: just the layout and four named formulas, three
    // of them text and one a number.
    ReportRequest req{"stk_rpts", "conv_qty", true};
    req.formulas.push_back({"hd", report::Value::of_text(kFirm.toStdString())});
    req.formulas.push_back({"hd1", report::Value::of_text("Quantity Conversions")});
    req.formulas.push_back({"hd2", report::Value::of_text("Converted Quantity Valuation")});
    req.formulas.push_back({"in_tax", report::Value::of_number(0LL)});
    return report(who, req);
  }));
  rows.push_back(window_report("GRID SQL - SALES (cross tab)", {"mmgsales"}, [](Ctx&, Who& who) {
    std::vector<sr::CrossTabRow> tab;
    {
      pqxx::read_transaction tx(who.conn);
      // The cross tab is read into memory first and the request is made from those rows. The same
      // CrossKind must go to both calls, or the request would describe the figures as another kind
      // than was read.
      tab = sr::sales_cross_tab(tx, 1, sr::CrossKind::Value);
    }
    return report(who, sr::cross_tab_request(sr::CrossKind::Value, tab));
  }));
  rows.push_back(window_report("Profit Analysis: Billwise, Productwise, Trace Negetive Profits",
                               {"mnu_pro_bil", "mnu_pro_prod", "mnu_negetive"}, [](Ctx&, Who& who) {
                                 // Two profit runs, by bill and then by product, followed by the
                                 // negative profit run below with its limits of -100 and 0 passed
                                 // as text. The row thus covers its three menu rights with three
                                 // reports.
                                 for (bool product : {false, true}) {
                                   sr::ProfitChoice c;
                                   c.by_product = product;
                                   c.period = kYearPeriod;
                                   c.from_text = "01/04/26";
                                   c.to_text = "31/03/27";
                                   report(who, sr::profit_request(c));
                                 }
                                 return report(who, sr::negative_profit_request("-100", "0"));
                               }));
  rows.push_back(window_report("Salesman Performance, Sales WRT Salesman", {"mnu_sal_per", "mnu_sal_salesman"},
                               [](Ctx&, Who& who) {
                                 {
                                   pqxx::read_transaction tx(who.conn);
                                   // The two pick lists are read first and their transaction
                                   // closed; the report itself does not use them, as the choice
                                   // below sets only the period and its text.
                                   sr::salesman_list(tx);
                                   sr::rep_list(tx);
                                 }
                                 sr::SalesmanChoice c;
                                 c.period = kYearPeriod;
                                 c.from_text = "01/04/26";
                                 c.to_text = "31/03/27";
                                 return report(who, sr::salesman_request(c));
                               }));
  rows.push_back(window_report("Sales WRT M.R., M.R. Grid Sales", {"mnu_sal_mr", "mnu_mr_g1_sales"}, [](Ctx&, Who& who) {
    pqxx::read_transaction tx(who.conn);
    sr::representative_sales(tx);
    return done();
  }));
  rows.push_back(window_report("Stockistwise Sales", {"mnu_stks_sales"}, [](Ctx&, Who& who) {
    pqxx::read_transaction tx(who.conn);
    sr::stockist_cross_tab(tx, {1, std::nullopt, kFyStart, kFyEnd});
    return done();
  }));
  rows.push_back(window_report("Doctorwise Sales: the lines, a report SAVED and printed", {"mnu_doc_sal"},
                               [](Ctx&, Who& who) {
                                 int number = 0;
                                 {
                                   pqxx::work tx(who.conn);
                                   sr::doctor_product_list(tx);
                                   sr::doctor_party_list(tx);
                                   sr::doctor_names(tx);
                                   sr::DoctorReport r;
                                   r.doctor = "DR TEST";
                                   r.from = kFyStart;
                                   r.to = kFyEnd;
                                   r.lines = sr::doctor_sales_lines(tx, {kCustomer}, kFyStart, kFyEnd);
                                   // The lines are gathered and saved in one transaction, and the
                                   // number that comes back is the only link to the print below.
                                   // The commit has to come before the print, since an uncommitted
                                   // report would be rolled back when the block ends.
                                   number = sr::save_doctor_report(tx, r);
                                   tx.commit();
                                 }
                                 return report(who, sr::doctor_report_request(number, false, "DR TEST"));
                               }));
  rows.push_back({"reports", "FOR IMS: the code changed, the sale and purchase files written", {"mmims"}, Asks::Rights,
                  nullptr, nullptr, false, {}, [](Ctx&, Who& who, const Prep&) {
                    // Declared before the transaction, so it is destroyed after it. QTemporaryDir
                    // removes the folder with its contents when it goes, so both files last until
                    // the transaction has ended and nothing is left on disk.
                    QTemporaryDir folder;
                    pqxx::work tx(who.conn);
                    sr::read_ims_code(tx);
                    // The code is changed before the files are made and in the same transaction,
                    // so both files are written with the change already visible to their queries.
                    sr::change_ims_code(tx, "7");
                    sr::make_ims_file(tx, sr::ImsKind::Sale, 5, folder.path().toStdString(), kDay);
                    sr::make_ims_file(tx, sr::ImsKind::Purchase, 5, folder.path().toStdString(), kDay);
                    tx.commit();
                    return done();
                  }});
  rows.push_back(window_report("Company Statements: a maker's statement file", {"mnu_co_stmt"}, [](Ctx&, Who& who) {
    // The statement file goes into a folder that is removed when the lambda returns, so the row
    // checks that the file can be written and leaves nothing behind. The data is only read, hence
    // the read transaction.
    QTemporaryDir folder;
    pqxx::read_transaction tx(who.conn);
    sr::statement_maker_list(tx);
    sr::group_member_names(tx, 1);
    sr::write_company_statement(tx, 1, kDay, folder.path().toStdString(), "CP1252");
    return done();
  }));
  return rows;
}

}  // namespace pelm::clerks
