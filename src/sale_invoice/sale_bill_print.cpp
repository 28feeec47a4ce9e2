// Sale bill print; see sale_bill_print.h.
#include "sale_invoice/sale_bill_print.h"

#include <array>

#include "platform/money/money_sql.h"
#include "core/print/vat_rate_formulas.h"
#include "core/shared/ledger_codes.h"
#include "core/shared/short_date.h"
#include "core/shared/text_helpers.h"
#include "platform/print/paper.h"

namespace pelm::core {
namespace {

using report::Value;

// One day-book account of the sale voucher and the formula its amount goes to.
struct AccountFormula {
  const char* column;   // "payact" (the account credited) or "recact" (debited)
  int account;          // fixed ledger code
  const char* formula;  // gets the amount
  bool negate;          // rounding debited prints as minus
  int net_sign;         // how the amount counts towards the bill's net amount
  const char* mrp_formula = nullptr;
  const char* mrp_column = nullptr;
};

// The accounts of a kind in reading order: when both rounding rows exist
// the debited one, read last, wins. A kind without an account for a
// figure (0) has no formula for it.
std::array<AccountFormula, 10> account_formulas(const sale::SaleAccounts& a) {
  return {{
      {"payact", a.sales_low, "crp_sal_4", false, 1, "crp_mrp_tot4", "mrp_tot_4"},
      {"recact", a.discount_low, "crp_dis_4", false, -1},
      {"payact", a.vat_low, "crp_vat_4", false, 1},
      {"payact", a.sales_high, "crp_sal_12", false, 1, "crp_mrp_tot12", "mrp_tot_12"},
      {"recact", a.discount_high, "crp_dis_12", false, -1},
      {"payact", a.vat_high, "crp_vat_12", false, 1},
      {"payact", a.sales_exempt, "crp_pur_0", false, 1},
      {"recact", a.discount_exempt, "crp_dis_0", false, -1},
      {"payact", a.round_off, "crp_round", false, 1},
      {"recact", a.round_off, "crp_round", true, 1},
  }};
}

// The voucher's own values, the same on all its rows.
void set_voucher_values(FormulaValues& out, const pqxx::row& row) {
  if (QDate due = date_of(row["due_dt"]); due.isValid()) out["crp_due"] = Value::of_date(due);
  if (QDate lr = date_of(row["lr_date"]); lr.isValid()) out["crp_lrdate"] = Value::of_date(lr);
  out["crp_lrno"] = Value::of_text(row["lr_no"].c_str());
  out["crp_account"] = Value::of_number(row["unact"].as<long long>());
  out["nar"] = Value::of_text(row["narration"].c_str());
}

constexpr const char* kVoucherColumns =
    "daybok.amount::text as amount, (-daybok.amount)::text as minus_amount, daybok.mrp_tot_4::text as mrp_tot_4, "
    "daybok.mrp_tot_12::text as mrp_tot_12, daybok.due_dt::text as due_dt, daybok.lr_date::text as lr_date, "
    "daybok.lr_no, daybok.unact, daybok.narration";

}  // namespace

FormulaValues read_back_sale_voucher(pqxx::transaction_base& tx, int vno, int kind, int party,
                                     const QDate& next_day) {
  return read_back_sale_voucher(tx, vno, kind, party, next_day, sale::kind_config(sale::InvoiceKind::Vat).accounts);
}

FormulaValues read_back_sale_voucher(pqxx::transaction_base& tx, int vno, int kind, int party,
                                     const QDate& next_day, const sale::SaleAccounts& accounts) {
  FormulaValues out;
  // The net amount: amounts of the formulas that are set, signed.
  std::map<std::string, std::pair<Money, int>> net_parts;

  for (const AccountFormula& a : account_formulas(accounts)) {
    if (a.account == 0) continue;
    const pqxx::result r = tx.exec_params(std::string("select ") + kVoucherColumns +
                                              " from daybok where v_type = 'SR' and vno = $1 and " + a.column +
                                              " = $2 order by code limit 1",
                                          vno, a.account);
    if (r.empty()) continue;
    const pqxx::row row = r[0];
    const std::string amount = row[a.negate ? "minus_amount" : "amount"].c_str();
    out[a.formula] = Value::of_number(amount);
    net_parts[a.formula] = {row[a.negate ? "minus_amount" : "amount"].as<Money>(), a.net_sign};
    if (a.mrp_formula) out[a.mrp_formula] = Value::of_number(row[a.mrp_column].c_str());
    set_voucher_values(out, row);
  }

  const int against = kind == kBillCash ? ledger::kCash : party;
  // Additions to the bill: an account of the user's credited against the party.
  {
    const pqxx::result r = tx.exec_params(
        std::string("select ") + kVoucherColumns +
            ", ledger_acts.name from daybok join ledger_acts on daybok.payact = ledger_acts.code"
            " where daybok.recact = $1 and daybok.payact > $2 and daybok.vno = $3 order by daybok.code limit 1",
        against, ledger::kLastFixedAccount, vno);
    if (!r.empty()) {
      out["crp_debit"] = Value::of_number(r[0]["amount"].c_str());
      net_parts["crp_debit"] = {r[0]["amount"].as<Money>(), 1};
      out["crp_drname"] = Value::of_text(QString::fromUtf8(r[0]["name"].c_str()).toUpper().toStdString());
      out["crp_account"] = Value::of_number(r[0]["unact"].as<long long>());
      out["nar"] = Value::of_text(r[0]["narration"].c_str());
    }
  }
  // Deductions from the bill: an account of the user's debited against the
  // party (not the customer of a cash bill, whose credits it took are
  // counted below).
  {
    const pqxx::result r = tx.exec_params(
        std::string("select ") + kVoucherColumns +
            ", ledger_acts.name from daybok join ledger_acts on daybok.recact = ledger_acts.code"
            " where daybok.payact = $1 and daybok.recact > $2 and daybok.recact <> daybok.p_act and daybok.vno = $3"
            " order by daybok.code limit 1",
        against, ledger::kLastFixedAccount, vno);
    if (!r.empty()) {
      out["crp_credit"] = Value::of_number(r[0]["minus_amount"].c_str());
      net_parts["crp_credit"] = {r[0]["minus_amount"].as<Money>(), 1};
      out["crp_crname"] = Value::of_text(QString::fromUtf8(r[0]["name"].c_str()).toUpper().toStdString());
      out["crp_account"] = Value::of_number(r[0]["unact"].as<long long>());
      out["nar"] = Value::of_text(r[0]["narration"].c_str());
    }
  }

  // Credit notes adjusted against the bill up to its date.
  const std::string before = core::iso_date(next_day);
  const pqxx::row crtot = tx.exec_params1(
      "select (-coalesce(sum(cr_amt), 0))::text from outstandings where adj_no = $1 and bill_dt < $2::date", vno,
      before);
  out["crp_crtot"] = Value::of_number(crtot[0].c_str());
  const pqxx::result notes = tx.exec_params(
      "select bill_no, v_type from (select distinct bill_no, v_type from outstandings"
      " where adj_no = $1 and bill_dt < $2::date) n"
      " order by v_type, case when bill_no ~ '^[0-9]{1,18}$' then bill_no::bigint end, bill_no",
      vno, before);
  if (!notes.empty()) {
    std::string list;
    for (const auto& n : notes) {
      if (!list.empty()) list += ",";
      list += std::string(n["v_type"].c_str()) + ":" + n["bill_no"].c_str();
    }
    out["crp_cr_nos"] = Value::of_text(list);
  }

  // The lorry receipt as SAVE stamped it on the bill's lines.
  const pqxx::result lr = tx.exec_params(
      "select lr_no, lr_dt::text as lr_dt from bills where vno = $1 order by code limit 1", vno);
  if (!lr.empty()) {
    out["crp_lrno"] = Value::of_text(lr[0]["lr_no"].c_str());
    if (QDate d = date_of(lr[0]["lr_dt"]); d.isValid()) out["crp_lrdate"] = Value::of_date(d);
    else out.erase("crp_lrdate");
  }

  Money net;
  for (const auto& [name, part] : net_parts) net += part.second < 0 ? -part.first : part.first;
  out["crp_net"] = Value::of_number(net.to_string(2));
  const Money payable = net + crtot[0].as<Money>();
  out["crp_payable"] = Value::of_number(payable.to_string(2));
  return out;
}

bool is_invoice_paper(const QString& paper) {
  static const char* kInvoicePapers[] = {"eight_by_six",  "eight_by_twelve",  "ten_by_six",
                                         "ten_by_twelve", "twelve_by_twelve", "twelve_by_six"};
  const std::string p = paper.trimmed().toLower().toStdString();
  for (const char* known : kInvoicePapers)
    if (p == known) return true;
  return false;
}

report::ReportJob sale_bill_job(pqxx::transaction_base& tx, report::ReportDefinition def, int vno, int kind,
                                int party, const QDate& next_day) {
  return sale_bill_job(tx, std::move(def), vno, kind, party, next_day,
                       sale::kind_config(sale::InvoiceKind::Vat).accounts);
}

report::ReportJob sale_bill_job(pqxx::transaction_base& tx, report::ReportDefinition def, int vno, int kind,
                                int party, const QDate& next_day, const sale::SaleAccounts& accounts) {
  report::ReportJob job(std::move(def));
  // Formulas the layout does not declare are left out; a date the layout
  // takes as text is given as dd/MM/yyyy (the shipped layouts do so, to
  // print nothing when the voucher has no date).
  for (const auto& [name, value] : read_back_sale_voucher(tx, vno, kind, party, next_day, accounts)) {
    const report::Declared* f = job.definition().formula(name);
    if (!f) continue;
    if (f->type == value.type) job.set_formula(name, value);
    else if (f->type == report::ValueType::Text && value.type == report::ValueType::Date)
      job.set_formula(name, Value::of_text(report::format_value(value, "dd/MM/yyyy")));
  }
  set_vat_rate_formulas(job, tx);
  job.set_selection("{bills.vno}=" + std::to_string(vno));
  return job;
}

SaleBillPrint prepare_sale_bill_print(pqxx::transaction_base& tx, int vno, int kind, int party,
                                      const QDate& next_day, const CustOptions& options, bool laser,
                                      const std::filesystem::path& reports_dir) {
  report::ReportDefinition def =
      report::load_report("invoices", "invoice" + std::to_string(options.bill_format), laser, reports_dir);
  const QString& paper = kind == kBillCash ? options.cash_paper : options.cr_paper;
  if (is_invoice_paper(paper)) def.paper = paper.trimmed().toLower().toStdString();
  return {sale_bill_job(tx, std::move(def), vno, kind, party, next_day),
          kind == kBillCash ? options.cash_printer : options.cr_printer};
}

}  // namespace pelm::core
