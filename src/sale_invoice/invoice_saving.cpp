// SAVE of a sale invoice; see invoice_saving.h.
#include "sale_invoice/invoice_saving.h"

#include <algorithm>
#include <tuple>

#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "document/document_checks.h"
#include "platform/db/phases.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/day_book.h"
#include "posting/credits.h"
#include "posting/grant.h"
#include "posting/open_items.h"
#include "schema/counters.h"
#include "sale_invoice/invoice_reopen.h"
#include "sale_invoice/sale_bill_posting.h"
#include "stock_out/customers.h"

namespace pelm::sale {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;
using core::std_text;

namespace {

// A refusal found inside the transaction: ends the save at once (the retry
// passes a DbError through) and carries the notice for the window.
class SaveRefusal : public db::DbError {
 public:
  explicit SaveRefusal(Notice n) : db::DbError(std_text(n.text), std_text(n.details)), notice(std::move(n)) {}
  Notice notice;
};

std::string trimmed_or_dash(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? "-" : std_text(t);
}

}  // namespace

Outcome check_sale_bill(const SaleBill& bill, std::size_t line_count, const InvoiceTotals& totals) {
  if (bill.customer <= 0) return Outcome::refused({"", kSelectAccountText, NoticeIcon::HelpLine, "combo_accounts"});
  if (line_count == 0) return Outcome::refused({"", "NOTHING TO SAVE.", NoticeIcon::HelpLine, "txt_product"});
  if (receivable(totals, bill.other_debit, bill.other_credit, posting::credits_total(bill.credits, bill.invoice_date)) <
      Money{})
    return Outcome::refused({"", "NEGETIVE RECEIVABLE NOT ALLOWED.", NoticeIcon::HelpLine, "g4"});
  if (bill.other_credit > Money{} && bill.credit_account <= 0)
    return Outcome::refused({"", "", NoticeIcon::HelpLine, "combo_credit"});
  if (bill.other_debit > Money{} && bill.debit_account <= 0)
    return Outcome::refused({"", "", NoticeIcon::HelpLine, "combo_debit"});
  if (bill.other_debit < Money{} || bill.other_credit < Money{})
    return Outcome::refused({"", "INVALID DATA", NoticeIcon::HelpLine, bill.other_debit < Money{} ? "txt_debit" : "txt_credit"});
  if ((bill.saved_vno > 0 || bill.no_accounts) && (bill.saved_vno > 0 ? bill.saved_bill_no : bill.typed_bill_no) <= 0)
    return Outcome::refused({"", "", NoticeIcon::HelpLine, "txt_bill_no"});
  // The bill's texts go to the lines and the day book whole or not at all:
  // a control character (a NUL would cut the text short) or a text longer
  // than its column is refused at its box.
  for (const auto& [text, width, box] : {std::tuple{bill.foot_note, 255, "txt_tag"},
                                         std::tuple{bill.lr_no, 50, "txt_lrno"},
                                         std::tuple{bill.transporter, 50, "txt_transporter"}})
    if (!core::fits(text.trimmed(), width)) return Outcome::refused({"", "INVALID DATA", NoticeIcon::HelpLine, box});
  // An L.R. number goes with its date: a date half typed was saved as none.
  if (!bill.lr_no.trimmed().isEmpty() && !bill.lr_date.isValid())
    return Outcome::refused({"", "INVALID DATE", NoticeIcon::HelpLine, "tex_lrdate"});
  return Outcome::success();
}

namespace {

// What the phases of one save share.
struct SaveWork {
  const KindConfig& kind;
  const LineOwner& owner;
  const SaleBill& bill;
  SavedBill& saved;
  std::vector<InvoiceLine> lines;
  std::string line_codes;  // "{1,2,...}"
  bool numbered = false;   // a bill saved before, brought back
  Money cash_credits;      // the customer's credits a cash bill takes

  SaleBillPosting posting() const {
    SaleBillPosting p;
    p.figures = {bill.cash, bill.customer, saved.totals, bill.other_debit, bill.debit_account, bill.other_credit,
                 bill.credit_account, cash_credits};
    p.accounts = kind.accounts;
    p.bill_date = bill.invoice_date;
    p.due_date = bill.due_date;
    p.narration = trimmed_or_dash(bill.foot_note);
    p.no_accounts = bill.no_accounts;
    p.agent = kind.ca_sale == 1;
    p.inter_state = kind.cst_lines;
    p.discount = saved.totals.low.discount + saved.totals.high.discount + saved.totals.exempt.discount;
    return p;
  }
};

// Check: the owner's lines locked, the bill's figures and its customer,
// before anything is written.
void check_phase(pqxx::transaction_base& tx, SaveWork& w) {
  const db::Phase phase("checks");
  LinesToSave locked = lock_lines_to_save(tx, w.kind, w.owner, w.bill.customer);
  w.lines = std::move(locked.lines);
  std::vector<LineFigures> figures;
  for (const auto& l : w.lines) figures.push_back(l.figures);
  w.saved.totals = invoice_totals(figures);
  const SaleBill& bill = w.bill;
  if (auto check = check_sale_bill(bill, w.lines.size(), w.saved.totals); !check.ok) throw SaveRefusal(*check.notice);
  // The date box can be enabled again after ADD checked it: the year is checked here too.
  const BillingCheck& billing = locked.billing;
  if (!billing.year.holds(bill.invoice_date)) throw SaveRefusal({"", "INVALID DATE", NoticeIcon::HelpLine, "tex"});
  const std::optional<bool> stopped = billing.stopped;
  if (!stopped)
    throw SaveRefusal({"Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", NoticeIcon::Critical,
                       "combo_accounts"});
  if (!bill.cash && *stopped)
    throw SaveRefusal({"Pelm", "CREDIT BILLING STOPPED.", NoticeIcon::Critical, "combo_accounts"});
  // A cash bill takes no credits at all, whatever their date, unless its
  // kind lets it: then they pay that much of it, as its receivable shows.
  if (bill.cash && !w.kind.cash_takes_credits && posting::credits_total(bill.credits, QDate()) > Money{})
    throw SaveRefusal({"", "NEGETIVE RECEIVABLE NOT ALLOWED.", NoticeIcon::HelpLine, "g4"});
  if (bill.cash && w.kind.cash_takes_credits) w.cash_credits = posting::credits_total(bill.credits, bill.invoice_date);

  w.numbered = bill.saved_vno > 0;
  w.saved.vno = w.numbered ? bill.saved_vno : 0;
  w.saved.bill_no = w.numbered ? bill.saved_bill_no : bill.no_accounts ? bill.typed_bill_no : 0;
  for (const auto& l : w.lines) w.line_codes += (w.line_codes.empty() ? "" : ",") + std::to_string(l.code);
  w.line_codes = "{" + w.line_codes + "}";
}

// A reopened bill in a locked month goes back as it was saved: only the
// marks of the reopening are cleared. True when that is all there is to do.
// A bill the clerk changed (another customer, cash or credit, another date,
// the other book, credits ticked or unticked) is refused instead: it would
// be said saved while it kept what it had.
bool written_back_unchanged(pqxx::transaction_base& tx, SaveWork& w) {
  const db::Phase phase("checks");
  if (!w.numbered || !check_saved_bill_save(tx, w.kind, w.owner, w.saved.vno, w.bill.invoice_date)) return false;
  const bool credits_changed = std::any_of(w.bill.credits.begin(), w.bill.credits.end(), [&](const auto& c) {
    return c.adjust != (c.taken_by != 0 && c.taken_by == w.saved.vno);
  });
  if (credits_changed ||
      tx.exec_params1("select count(*) from bills where code = any($1::int[]) and (inv_no_cash = 0 and "
                      "inv_no_credit = 0 or cuscode <> $2 or op <> $3 or inv_date <> $4::date or un_acc <> $5)",
                      w.line_codes, w.bill.customer, w.saved.kind, core::iso_date(w.bill.invoice_date),
                      w.bill.no_accounts ? 1 : 0)[0]
              .as<long>() > 0)
    throw SaveRefusal({"Pelm", kInvoiceMonthLockedText, NoticeIcon::Critical, "cmd_save"});
  posting::take_grant(tx, w.kind.grant_doc, w.kind.ca_sale, {w.saved.vno}, posting::How::Hold);
  auto r = tx.exec_params0("update bills set modify = 0, unsaved = 0 where code = any($1::int[])", w.line_codes);
  if (r.affected_rows() != w.lines.size())
    throw db::DbError(kSaveFailedText, "the lines of the bill changed while it was written back");
  return true;
}

// A "No Accounts" bill keeps the number typed for it, which no series gave.
// Saved into the accounts ("No Accounts" unticked on reopening) it becomes
// a bill of its series and takes the series' next number, as a new bill of
// the accounts does: kept, the typed number would stand in the series
// beyond its counter, for the series to give again. A bill moved the other
// way keeps its number, which its series gave it.
void number_into_series(pqxx::transaction_base& tx, SaveWork& w) {
  if (w.bill.no_accounts ||
      !tx.exec_params1("select exists (select 1 from daybok where vno = $1 and v_type = $2 and unact = 1)",
                       w.saved.vno, kSaleVoucherType)[0]
           .as<bool>())
    return;
  w.saved.bill_no =
      static_cast<int>(schema::take_number(tx, w.bill.cash ? w.kind.cash_counter : w.kind.credit_counter));
}

// Write the lines: they become the bill's (no stock column is written: the
// lots keep what they gave). A line of another saved bill is never stamped
// with this one's numbers: the save is refused instead. A new bill's lines
// stay the window's until its numbers stamp them saved, under the grant
// the bill takes with its number.
void write_lines(pqxx::transaction_base& tx, const SaveWork& w) {
  const db::Phase phase("lines");
  const SaleBill& bill = w.bill;
  const bool has_lr = !bill.lr_no.trimmed().isEmpty();
  const auto r = tx.exec_params(
      "update bills set inv_date = $2::date, dn_date = case when dn_no = 0 then $2::date else dn_date end, "
      "cuscode = $3, mrep = $4, srep = $5, del_boy = $6, op = $7, tag = $8, lr_no = $9, "
      "lr_dt = case when $10 then $11::date else lr_dt end, transporter = $12, un_acc = $13, "
      "modify = case when $15 then 0 else modify end, unsaved = case when $15 then 0 else unsaved end "
      "where code = any($1::int[]) and vno in (0, $14)",
      w.line_codes, core::iso_date(bill.invoice_date), bill.customer, bill.mrep, bill.srep, bill.del_boy, w.saved.kind,
      trimmed_or_dash(bill.foot_note), trimmed_or_dash(bill.lr_no), has_lr,
      has_lr && bill.lr_date.isValid() ? core::iso_date(bill.lr_date) : std::string("2000-01-01"),
      trimmed_or_dash(bill.transporter), bill.no_accounts ? 1 : 0, w.numbered ? w.saved.vno : 0, w.numbered);
  if (r.affected_rows() != w.lines.size())
    throw SaveRefusal({"Pelm : ERROR", kOtherBillLinesText, NoticeIcon::Critical, "g1"});
}

// The grant of a bill saved before: the bill itself, and the credits whose
// open items the save sets against it or gives back (each the document of
// its own VNO). A new bill takes its own grant with its number; its
// credits are granted here.
void take_save_grant(pqxx::transaction_base& tx, const SaveWork& w) {
  std::vector<int> vnos;
  if (w.numbered) vnos.push_back(w.saved.vno);
  for (const auto& c : w.bill.credits)
    if ((c.adjust || c.taken_by != 0) && c.vno > 0 && std::find(vnos.begin(), vnos.end(), c.vno) == vnos.end())
      vnos.push_back(c.vno);
  if (!vnos.empty()) posting::take_grant(tx, w.kind.grant_doc, w.kind.ca_sale, vnos, posting::How::Save);
}

// Post and number a new bill: its numbers are taken in the same last
// statement that writes its day-book rows and open item and stamps its
// lines, so the series' counter row is held only from there to the commit,
// and the commit lets go of it before the disk has it (db::Commit).
void post_and_number(pqxx::transaction_base& tx, SaveWork& w) {
  const db::Phase phase("numbering and posting");
  const SaleBill& bill = w.bill;
  std::optional<schema::Counter> series;
  if (!bill.no_accounts) series = bill.cash ? w.kind.cash_counter : w.kind.credit_counter;
  std::vector<std::int64_t> codes;
  for (const auto& l : w.lines) codes.push_back(l.code);
  const auto n = post_new_sale_bill(tx, w.posting(), series, w.saved.bill_no,
                                    posting::NumberStamp{"bills", codes, bill.cash ? "inv_no_cash" : "inv_no_credit",
                                                         {{"modify", 0}, {"unsaved", 0}}});
  if (n.stamped != static_cast<long>(w.lines.size()))
    throw db::DbError(kSaveFailedText, "the lines of the bill changed while it was saved");
  w.saved.vno = n.vno;
  w.saved.bill_no = n.number;
}

// Post a bill saved before again: each row is rewritten in place under its
// code, a figure gone deletes its row, a new figure adds one; the lines
// added while it was open take its numbers.
void post_again(pqxx::transaction_base& tx, SaveWork& w) {
  const db::Phase phase("posting");
  const SaleBillPosting p = w.posting();
  const int vno = w.saved.vno;
  const posting::PostingMap map = sale_bill_rows(p, vno, w.saved.bill_no);
  posting::require_balance(map, debtor_account(p.figures), amount_owed(p.figures));
  const std::vector<SalePosting> heads = sale_posting_map(p.figures, p.accounts);
  const auto codes = posting::write_rows(
      tx, with_row_codes(map, heads, read_posted_rows(tx, w.kind, vno, debtor_account(p.figures))));
  posting::delete_rows_except(tx, vno, kSaleVoucherType, codes);
  if (auto item = sale_open_item(p, vno, w.saved.bill_no)) {
    item->code = posting::find_open_item(tx, vno, kSaleVoucherType).value_or(0);
    posting::open_item(tx, *item);
  }
  tx.exec_params("update bills set vno = $2, inv_no_cash = $3, inv_no_credit = $4 where code = any($1::int[])",
                 w.line_codes, vno, w.bill.cash ? w.saved.bill_no : 0, w.bill.cash ? 0 : w.saved.bill_no);
}

// Settle: the credits ticked in the grid are taken by the bill (its VNO),
// those it took and no longer has ticked go back (the old customer's too,
// when the bill changed customer). A cash bill posted what they pay of it:
// what was taken must be what was posted.
void settle_credits(pqxx::transaction_base& tx, const SaveWork& w) {
  const db::Phase phase("credits");
  const SaleBill& bill = w.bill;
  const posting::TakingBill taking{bill.customer, bill.invoice_date, w.kind.ca_sale, bill.no_accounts, w.saved.vno,
                                   !w.numbered};
  const Money taken = posting::take_credits(tx, taking, kSaleVoucherType, bill.credits);
  if (bill.cash && w.kind.cash_takes_credits && taken != w.cash_credits)
    throw db::DbError(kSaveFailedText, "the credits taken differ from those the cash bill posted");
}

// A bill saved before and moved into the other book ("No Accounts" ticked
// or unticked): a receipt, a journal or a note of its book that settles it
// cannot settle a bill of the other, so the save is refused, naming them,
// before anything is written. Decided under the bill's item lock: a receipt
// going in meanwhile waits, and then finds the bill in its new book.
void refuse_book_change(pqxx::transaction_base& tx, const SaveWork& w) {
  const db::Phase phase("checks");
  if (auto kept = posting::book_kept(tx, w.saved.vno, kSaleVoucherType, w.bill.no_accounts ? 1 : 0))
    throw SaveRefusal({"Pelm", qtext(*kept), NoticeIcon::Critical, "chk_account"});
}

// A bill saved before may not fall below what receipts, notes or journals
// already settle of it: the save is refused, naming them, nothing written.
void refuse_settled_beyond(pqxx::transaction_base& tx, const SaveWork& w) {
  const db::Phase phase("checks");
  const auto item = posting::find_open_item(tx, w.saved.vno, kSaleVoucherType);
  if (!item) return;
  if (auto beyond = posting::settled_beyond_billed(tx, *item))
    throw SaveRefusal({"Pelm", qtext(*beyond), NoticeIcon::Critical, "cmd_save"});
}

}  // namespace

SavedBill save_sale_invoice(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner,
                            const SaleBill& bill, int attempts) {
  SavedBill saved;
  saved.kind = bill.cash ? kCashBill : kCreditBill;
  try {
    db::with_retry(conn, {attempts, kSaveFailedText, db::Commit::ThenWaitForDisk}, [&](pqxx::transaction_base& tx) {
      SaveWork w{kind, owner, bill, saved};
      check_phase(tx, w);
      if (written_back_unchanged(tx, w)) return;
      if (w.numbered) refuse_book_change(tx, w);
      if (w.numbered) number_into_series(tx, w);
      take_save_grant(tx, w);
      write_lines(tx, w);
      if (w.numbered)
        post_again(tx, w);
      else
        post_and_number(tx, w);
      settle_credits(tx, w);
      if (w.numbered) refuse_settled_beyond(tx, w);
    });
  } catch (const ModificationRefused& r) {
    saved.outcome = Outcome::refused(r.notice);
    saved.bill_no = saved.vno = 0;
    return saved;
  } catch (const posting::CreditRefused& r) {
    saved.outcome = Outcome::refused({"Pelm", qtext(r.user_text()), NoticeIcon::Critical,
                                      r.about_party ? "combo_accounts" : "g4", qtext(r.details())});
    saved.bill_no = saved.vno = 0;
    return saved;
  } catch (const SaveRefusal& r) {
    saved.outcome = Outcome::refused(r.notice);
    saved.bill_no = saved.vno = 0;
    return saved;
  } catch (const db::DbError& e) {
    saved.outcome = Outcome::refused({"Pelm : ERROR", qtext(e.user_text()), NoticeIcon::Critical, "cmd_save",
                                      qtext(e.details())});
    saved.bill_no = saved.vno = 0;
    return saved;
  } catch (const std::exception& e) {
    saved.outcome = Outcome::refused({"Pelm : ERROR", kSaveFailedText, NoticeIcon::Critical, "cmd_save", qtext(e.what())});
    saved.bill_no = saved.vno = 0;
    return saved;
  }
  saved.outcome = Outcome::success();
  return saved;
}

}  // namespace pelm::sale
