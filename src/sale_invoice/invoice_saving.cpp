// SAVE of a sale invoice; see invoice_saving.h.
#include "sale_invoice/invoice_saving.h"

#include <tuple>

#include "core/shared/text_helpers.h"
#include "document/document_checks.h"
#include "platform/db/retry.h"
#include "platform/money/money_sql.h"
#include "posting/day_book.h"
#include "posting/open_items.h"
#include "sale_invoice/invoice_reopen.h"
#include "schema/counters.h"

namespace pelm::sale {

using core::Notice;
using core::NoticeIcon;
using core::Outcome;
using core::qtext;
using core::std_text;

namespace {

constexpr const char* kSaleVoucher = "SR";

std::string iso(const QDate& d) { return d.toString(Qt::ISODate).toStdString(); }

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

posting::PostingMap day_rows(const SaleFigures& figures, const KindConfig& kind, const SaleBill& bill, int vno,
                             int bill_no) {
  posting::PostingMap map;
  const std::string number = std::to_string(bill_no);
  for (const SalePosting& p : sale_posting_map(figures, kind.accounts)) {
    posting::DayRow row;
    row.vno = vno;
    row.v_type = kSaleVoucher;
    row.vdate = bill.invoice_date;
    row.recact = p.recact;
    row.payact = p.payact;
    row.amount = p.amount;
    row.narration = trimmed_or_dash(bill.foot_note);
    row.unact = bill.no_accounts ? 1 : 0;
    row.extra = {{"bill_dt", bill.invoice_date},
                 {"due_dt", bill.due_date},
                 {"bill_no", number},
                 {"p_act", bill.cash ? bill.customer : 0},
                 {"c_act", bill.cash ? 0 : bill.customer}};
    if (kind.ca_sale == 1) row.extra.push_back({"ca_sale", 1});
    if (p.head == SaleHead::SalesLow) row.extra.push_back({"mrp_tot_4", p.mrp_tot_4});
    if (p.head == SaleHead::SalesHigh) row.extra.push_back({"mrp_tot_12", p.mrp_tot_12});
    if (p.bill_no_as_reference) row.extra.push_back({"pur_bill_no", number});
    map.push_back(std::move(row));
  }
  return map;
}

}  // namespace

std::vector<OpenCredit> list_open_credits(pqxx::transaction_base& tx, int customer, const QDate& invoice_date) {
  std::vector<OpenCredit> out;
  for (const auto& row : tx.exec_params(
           "select code, vno, sl_no, bill_no, v_type, narration, bill_dt, due_dt, cr_amt from outstandings "
           "where ca_sale = 0 and unact = 0 and adj_no = 0 and party_act = $1 and due_dt < $2::date "
           "and not_to_list = 0 and cr_amt > 0 order by due_dt, code",
           customer, iso(invoice_date.addDays(1)))) {
    OpenCredit c;
    c.code = row[0].as<std::int64_t>();
    c.vno = row[1].as<int>();
    c.sl_no = row[2].as<int>();
    c.bill_no = qtext(row[3]);
    c.v_type = qtext(row[4]);
    c.narration = qtext(row[5]);
    c.bill_dt = core::date_of(row[6]);
    c.due_dt = core::date_of(row[7]);
    c.amount = row[8].as<Money>();
    out.push_back(c);
  }
  return out;
}

Money adjusted_total(const std::vector<OpenCredit>& credits, const QDate& invoice_date) {
  Money total;
  for (const auto& c : credits)
    if (c.adjust && !(c.bill_dt.isValid() && invoice_date.isValid() && c.bill_dt > invoice_date)) total += c.amount;
  return total;
}

Outcome check_sale_bill(const SaleBill& bill, std::size_t line_count, const InvoiceTotals& totals) {
  if (bill.customer <= 0) return Outcome::refused({"", "SELECT ACCOUNT.", NoticeIcon::HelpLine, "combo_accounts"});
  if (line_count == 0) return Outcome::refused({"", "NOTHING TO SAVE.", NoticeIcon::HelpLine, "txt_product"});
  if (receivable(totals, bill.other_debit, bill.other_credit, adjusted_total(bill.credits, bill.invoice_date)) < Money{})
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
  return Outcome::success();
}

SavedBill save_sale_invoice(pqxx::connection& conn, const KindConfig& kind, const LineOwner& owner,
                            const SaleBill& bill, int attempts) {
  SavedBill saved;
  saved.kind = bill.cash ? kCashBill : kCreditBill;
  try {
    db::with_retry(conn, {attempts, kSaveFailedText}, [&](pqxx::work& tx) {
      // Everything is checked before the first write.
      const std::vector<InvoiceLine> lines = lock_owner_lines(tx, kind, owner);
      std::vector<LineFigures> figures;
      for (const auto& l : lines) figures.push_back(l.figures);
      saved.totals = invoice_totals(figures);
      if (auto check = check_sale_bill(bill, lines.size(), saved.totals); !check.ok)
        throw SaveRefusal(*check.notice);
      // The date box can be enabled again after ADD checked it: the year is checked here too.
      if (!document::inside_financial_year(tx, bill.invoice_date))
        throw SaveRefusal({"", "INVALID DATE", NoticeIcon::HelpLine, "tex"});
      auto cust = tx.exec_params(
          "select a.stop_billing from ledger_acts a join ledger_grps g on g.code = a.type "
          "where a.code = $1 and g.parent = 24",
          bill.customer);
      if (cust.empty())
        throw SaveRefusal({"Pelm : MISSING DATA INFORMATION", "ERROR READING ACCOUNT DETAILS.", NoticeIcon::Critical,
                           "combo_accounts"});
      if (!bill.cash && cust[0][0].as<int>() == 1)
        throw SaveRefusal({"Pelm", "CREDIT BILLING STOPPED.", NoticeIcon::Critical, "combo_accounts"});
      // A cash bill takes no credits at all, whatever their date.
      if (bill.cash && adjusted_total(bill.credits, QDate()) > Money{})
        throw SaveRefusal({"", "NEGETIVE RECEIVABLE NOT ALLOWED.", NoticeIcon::HelpLine, "g4"});

      // The bill is written first with the numbers it already has (a bill
      // saved before keeps both; a "No Accounts" bill its typed number) and
      // numbered last: the counter row stays locked only for the few
      // updates that write the numbers, not for the whole save, so other
      // workstations' ADDs and SAVEs wait as little as they can.
      const bool numbered = bill.saved_vno > 0;
      saved.vno = numbered ? bill.saved_vno : 0;
      saved.bill_no = numbered ? bill.saved_bill_no : bill.no_accounts ? bill.typed_bill_no : 0;

      // The lines become the bill's (no stock column is written: the lots keep what they gave).
      std::string line_codes;
      for (const auto& l : lines) line_codes += (line_codes.empty() ? "" : ",") + std::to_string(l.code);
      line_codes = "{" + line_codes + "}";

      // A reopened bill: the right, the bill held by this window, the
      // months. In a locked month it goes back as it was saved: only the
      // marks of the reopening are cleared.
      if (numbered && check_saved_bill_save(tx, kind, owner, saved.vno, bill.invoice_date)) {
        if (tx.exec_params1("select count(*) from bills where code = any($1::int[]) and inv_no_cash = 0 and "
                            "inv_no_credit = 0",
                            line_codes)[0]
                .as<long>() > 0)
          throw SaveRefusal({"Pelm", kInvoiceMonthLockedText, NoticeIcon::Critical, "cmd_save"});
        auto r = tx.exec_params0("update bills set modify = 0, unsaved = 0 where code = any($1::int[])", line_codes);
        if (r.affected_rows() != lines.size())
          throw db::DbError(kSaveFailedText, "the lines of the bill changed while it was written back");
        return;
      }
      const bool has_lr = !bill.lr_no.trimmed().isEmpty();
      tx.exec_params(
          "update bills set inv_date = $2::date, dn_date = case when dn_no = 0 then $2::date else dn_date end, "
          "cuscode = $3, mrep = $4, srep = $5, del_boy = $6, modify = 0, op = $7, tag = $8, lr_no = $9, "
          "lr_dt = case when $10 then $11::date else lr_dt end, transporter = $12, unsaved = 0, un_acc = $13 "
          "where code = any($1::int[])",
          line_codes, iso(bill.invoice_date), bill.customer, bill.mrep, bill.srep, bill.del_boy, saved.kind,
          trimmed_or_dash(bill.foot_note), trimmed_or_dash(bill.lr_no), has_lr,
          has_lr && bill.lr_date.isValid() ? iso(bill.lr_date) : std::string("2000-01-01"),
          trimmed_or_dash(bill.transporter), bill.no_accounts ? 1 : 0);

      // The day book: a bill saved before has its rows written afresh.
      SaleFigures sf{bill.cash, bill.customer, saved.totals, bill.other_debit, bill.debit_account, bill.other_credit,
                     bill.credit_account};
      const std::vector<SalePosting> heads = sale_posting_map(sf, kind.accounts);
      const posting::PostingMap map = day_rows(sf, kind, bill, saved.vno, saved.bill_no);
      const Money owed = saved.totals.inv_value + bill.other_debit - bill.other_credit;
      posting::require_balance(map, debtor_account(sf), owed);
      // A bill saved before keeps its rows: each is rewritten in place under
      // its code, a figure gone deletes its row, a new figure adds one.
      const std::vector<std::int64_t> day_codes = posting::write_rows(
          tx, numbered ? with_row_codes(map, heads, read_posted_rows(tx, kind, saved.vno, debtor_account(sf))) : map);
      if (numbered) {
        std::string kept;
        for (auto c : day_codes)
          if (c > 0) kept += (kept.empty() ? "" : ",") + std::to_string(c);
        tx.exec_params0("delete from daybok where vno = $1 and v_type = $2 and not (code = any($3::bigint[]))",
                        saved.vno, kSaleVoucher, "{" + kept + "}");
      }

      // A credit bill's open item.
      std::int64_t item_code = 0;
      if (!bill.cash) {
        posting::OpenItem item;
        item.vno = saved.vno;
        item.v_type = kSaleVoucher;
        item.party_act = bill.customer;
        item.bill_no = std::to_string(saved.bill_no);
        item.bill_dt = bill.invoice_date;
        item.due_dt = bill.due_date;
        item.side = posting::ItemSide::Receivable;
        item.amount = owed;
        item.unact = bill.no_accounts ? 1 : 0;
        item.extra = {{"dis_amt", saved.totals.low.discount + saved.totals.high.discount + saved.totals.exempt.discount}};
        if (kind.ca_sale == 1) item.extra.push_back({"ca_sale", 1});
        if (numbered) item.code = posting::find_open_item(tx, saved.vno, kSaleVoucher).value_or(0);
        item_code = posting::open_item(tx, item);
      }

      // Numbers, under the counter row's lock until the commit.
      if (!numbered) {
        if (!bill.no_accounts)
          saved.bill_no = static_cast<int>(
              schema::take_number(tx, bill.cash ? kind.cash_counter : kind.credit_counter));
        saved.vno = static_cast<int>(schema::take_number(tx, schema::Counter::Vno));
        const std::string number = std::to_string(saved.bill_no);
        for (std::size_t i = 0; i < day_codes.size() && i < heads.size(); ++i) {
          posting::Columns numbers = {{"vno", saved.vno}, {"bill_no", number}};
          if (heads[i].bill_no_as_reference) numbers.push_back({"pur_bill_no", number});
          posting::update_row(tx, "daybok", day_codes[i], numbers);
        }
        if (item_code > 0) posting::update_row(tx, "outstandings", item_code, {{"vno", saved.vno}, {"bill_no", number}});
      }
      // Every line carries the bill's numbers (on a bill saved before, the
      // lines added while it was modified too).
      tx.exec_params("update bills set vno = $2, inv_no_cash = $3, inv_no_credit = $4 where code = any($1::int[])",
                     line_codes, saved.vno, bill.cash ? saved.bill_no : 0, bill.cash ? 0 : saved.bill_no);

      // The credits set against a credit bill name its VNO.
      if (!bill.cash) {
        for (const auto& c : bill.credits) {
          auto state = posting::item_state(tx, c.code);
          const bool attached_here = state && !state->is_open && numbered;
          if (c.adjust && !attached_here) {
            if (!state || !state->is_open || state->party_act != bill.customer || !(state->open > Money{}))
              throw SaveRefusal({"Pelm", "CREDIT " + c.bill_no + " IS NO LONGER OPEN. LIST THE CREDITS AGAIN.",
                                 NoticeIcon::Critical, "g4"});
            posting::attach_item(tx, c.code, saved.vno, kSaleVoucher);
          } else if (!c.adjust && attached_here && state->bill_no != std::to_string(saved.bill_no)) {
            // Only a credit set against the bill goes back to the open
            // items; a receipt's row naming this bill settles it from its
            // own voucher and stays.
            posting::detach_item(tx, c.code);
          }
        }
      }
    });
  } catch (const ModificationRefused& r) {
    saved.outcome = Outcome::refused(r.notice);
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
