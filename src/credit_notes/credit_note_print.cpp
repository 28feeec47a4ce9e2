// Printing a saved credit note; see credit_note_print.h.
#include "credit_notes/credit_note_print.h"

#include "core/print/vat_rate_formulas.h"
#include "credit_notes/credit_note_reopen.h"

namespace pelm::credit_notes {
namespace {

using report::Value;

Value money_value(Money m) { return Value::of_number(m.rounded(2).to_string(2)); }

int note_customer(pqxx::transaction_base& tx, Trade trade, int vno) {
  const auto r = tx.exec_params(
      "select supcode from inventory where vno = $1 and op = 3 and ca_sale = $2 and unsaved = 0 and modify = 0 "
      "order by code limit 1",
      vno, stock_in::ca_sale_of(trade));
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
  out["cn_pur_4"] = money_value(h[Head::Pur4]);
  out["cn_vat_4"] = money_value(h[Head::Vat4]);
  out["cn_pur_12"] = money_value(h[Head::Pur12]);
  out["cn_vat_12"] = money_value(h[Head::Vat12]);
  out["cn_pur_0"] = money_value(h[Head::Pur0]);
  out["cn_pur_is"] = money_value(h[Head::PurIs]);
  out["cn_cst"] = money_value(h[Head::Cst]);
  out["cn_round"] = money_value(h[Head::Round]);
  out["cn_add"] = money_value(h[Head::Credit]);
  out["cn_deduct"] = money_value(h[Head::Debit]);
  out["cn_total"] = money_value(net_credit(h));
  out["cn_due"] = Value::of_text(n.due_date.isValid() ? n.due_date.toString("dd/MM/yy").toStdString() : "");
  out["cn_lrno"] = Value::of_text(n.lr_no.toStdString());
  out["cn_narration"] = Value::of_text(n.narration.toStdString());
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
