// Printing a saved credit note; see credit_note_print.h.
#include "credit_notes/credit_note_print.h"

#include "core/print/vat_rate_formulas.h"
#include "core/shared/text_helpers.h"
#include "credit_notes/credit_note_reopen.h"
#include "platform/money/money_sql.h"

namespace pelm::credit_notes {
namespace {

using report::Value;

Value money_value(Money m) { return Value::of_number(m.rounded(2).to_string(2)); }

// The note's customer; its lots name it whether or not a window has the
// note reopened.
int note_customer(pqxx::transaction_base& tx, Trade trade, int vno) {
  const auto r = tx.exec_params(
      "select supcode from inventory where vno = $1 and op = 3 and ca_sale = $2 order by code limit 1", vno,
      stock_in::ca_sale_of(trade));
  return r.empty() ? 0 : r[0][0].as<int>();
}

}  // namespace

NoteFormulas read_back_credit_note(pqxx::transaction_base& tx, Trade trade, int vno) {
  CreditNote n;
  n.trade = trade;
  n.customer = note_customer(tx, trade, vno);
  read_postings(tx, trade, vno, n);
  const NoteHeads& h = n.heads;
  NoteFormulas out;
  const std::pair<Head, const char*> heads[] = {
      {Head::Pur4, "crp_sal_4"},   {Head::Vat4, "crp_vat_4"}, {Head::Pur12, "crp_sal_12"},
      {Head::Vat12, "crp_vat_12"}, {Head::Pur0, "crp_pur_0"}, {Head::PurIs, "crp_pur_is"},
      {Head::Cst, "crp_cst"},      {Head::Round, "crp_round"}, {Head::Credit, "crp_add"},
      {Head::Debit, "crp_deduct"},
  };
  for (const auto& [head, formula] : heads)
    if (n.head_codes[static_cast<int>(head)] != 0) out[formula] = money_value(h[head]);
  out["crp_total"] = money_value(net_credit(h));
  // The note's own values, the same on all its rows; the MRP totals ride on
  // the rows of the two sales returns (on a VAT row where a class has none).
  auto code_of = [&n](Head head) { return n.head_codes[static_cast<int>(head)]; };
  for (const auto& r : tx.exec_params("select code, mrp_tot_4, mrp_tot_12, due_dt, lr_date, lr_no, unact, narration "
                                      "from daybok where vno = $1 and v_type = 'CN' order by code",
                                      vno)) {
    const auto code = r["code"].as<std::int64_t>();
    if (code == code_of(Head::Pur4) || (code_of(Head::Pur4) == 0 && code == code_of(Head::Vat4)))
      out["crp_mrp_tot4"] = money_value(r["mrp_tot_4"].as<Money>());
    if (code == code_of(Head::Pur12) || (code_of(Head::Pur12) == 0 && code == code_of(Head::Vat12)))
      out["crp_mrp_tot12"] = money_value(r["mrp_tot_12"].as<Money>());
    const bool fixed_head = code == code_of(Head::Pur4) || code == code_of(Head::Vat4) ||
                            code == code_of(Head::Pur12) || code == code_of(Head::Vat12) ||
                            code == code_of(Head::Pur0) || code == code_of(Head::Round);
    if (!fixed_head) continue;
    // Dates as the text the layout prints, so that a note without one prints nothing.
    for (const auto& [column, formula] : {std::pair{"due_dt", "crp_due"}, std::pair{"lr_date", "crp_lrdate"}})
      if (!r[column].is_null())
        out[formula] = Value::of_text(core::std_text(core::date_of(r[column]).toString("dd/MM/yy")));
    out["crp_lrno"] = Value::of_text(r["lr_no"].c_str());
    out["crp_account"] = Value::of_number(r["unact"].as<long long>());
    out["nar"] = Value::of_text(r["narration"].c_str());
  }
  return out;
}

report::ReportJob prepare_credit_note_print(pqxx::transaction_base& tx, Trade trade, int vno,
                                            const std::filesystem::path& reports_dir) {
  if (vno <= 0 || note_customer(tx, trade, vno) <= 0)
    throw report::ReportError("There is no saved credit note " + std::to_string(vno) + " to print.");
  report::ReportJob job = report::ReportJob::open("invoices", "credit_note", /*laser=*/false, reports_dir);
  for (const auto& [name, value] : read_back_credit_note(tx, trade, vno))
    if (job.definition().formula(name)) job.set_formula(name, value);
  // The agent trade keeps its 4 and 12.5 % in every regime.
  if (trade == Trade::Own) core::set_vat_rate_formulas(job, tx);
  job.set_selection("{inventory.vno}=" + std::to_string(vno));
  return job;
}

}  // namespace pelm::credit_notes
