// The rows of a delivery note's lines; see note_lines.h.
#include "delivery_notes/note_lines.h"

#include <map>

#include "core/shared/text_helpers.h"
#include "delivery_notes/delivery_kind.h"
#include "platform/db/db_error.h"
#include "platform/money/money_sql.h"

namespace pelm::delivery {


namespace {

// The left join keeps a line whose product row is gone: its name and packing come back empty and
// `disc_app` false. The readers pick columns by name, so each alias here must stay as it is.
constexpr const char* kColumns =
    "select b.code, b.mcode, b.invt_ref, coalesce(m.mname, '') as mname, coalesce(m.packing, '') as packing, "
    "b.batch, b.exp_dt, b.rate, b.sqty, b.fqty, b.disc1, b.disc2, b.mrp, b.tax_rate, b.mrp_in, b.tax_type, "
    "b.l_cost_no_tax, b.dn_no, coalesce(m.disc_app, 0) = 1 as disc_app "
    "from bills b left join medicines m on m.mcode = b.mcode ";

HeldLine held_of(const pqxx::row& row) {
  HeldLine h;
  h.line = sale::invoice_line_of(row);
  h.dn_no = row["dn_no"].as<int>();
  h.disc_app = row["disc_app"].as<bool>();
  return h;
}

}  // namespace

std::vector<HeldLine> held_note_lines(pqxx::transaction_base& tx, const sale::LineOwner& owner,
                                      const std::vector<int>& codes, bool lock) {
  // The codes become an array literal, 4 and 9 giving "{4,9}"; no codes give "{}", which matches
  // no row.
  std::string list;
  for (int c : codes) list += (list.empty() ? "" : ",") + std::to_string(c);
  // The lock names `b` alone because PostgreSQL refuses `for update` on the nullable side of an
  // outer join.
  const auto rows = tx.exec_params(std::string(kColumns) +
                                       "where b.code = any($1::int[]) and b.modify = $2 and b.instance = $3 and "
                                       "b.unsaved = $4 and b.op in (0, 1) and b.ca_sale = 0 order by b.code" +
                                       (lock ? " for update of b" : ""),
                                   "{" + list + "}", owner.user_id, owner.instance, kUnsavedNote);
  // The query answers in code order, so the map restores the caller's order: for codes 9, 4, 7
  // with 7 not held, the result is 9, 4.
  std::map<int, HeldLine> by_code;
  for (const auto& row : rows) {
    HeldLine h = held_of(row);
    by_code.emplace(h.line.code, std::move(h));
  }
  std::vector<HeldLine> out;
  for (int c : codes)
    if (auto it = by_code.find(c); it != by_code.end()) out.push_back(it->second);
  return out;
}

// Nothing here filters on `op` or on who holds the lines, so a caller that cares must check that
// first, as reopen_note does.
std::vector<sale::InvoiceLine> lines_of_note(pqxx::transaction_base& tx, int vno) {
  std::vector<sale::InvoiceLine> out;
  for (const auto& row : tx.exec_params(std::string(kColumns) + "where b.vno = $1 order by b.code", vno))
    out.push_back(held_of(row).line);
  return out;
}

void write_line_figures(pqxx::transaction_base& tx, const sale::InvoiceLine& l) {
  const sale::LineFigures& f = l.figures;
  // Amounts outside the line's own VAT class keep their initial value and are written too, so a
  // Low line overwrites whatever `disc_12` and `vat12_amt` held before.
  Money disc_4, disc_12, disc_0, vat4, vat12;
  switch (f.vat_class) {
    case sale::VatClass::Low: disc_4 = f.discount; vat4 = f.vat; break;
    case sale::VatClass::High: disc_12 = f.discount; vat12 = f.vat; break;
    case sale::VatClass::Exempt: disc_0 = f.discount; break;
    case sale::VatClass::Central:
    case sale::VatClass::None: break;
  }
  const auto r = tx.exec_params0(
      "update bills set sqty = $2, fqty = $3, disc1 = $4, disc_4 = $5, disc_12 = $6, disc_0 = $7, vat4_amt = $8, "
      "vat12_amt = $9, tax_col_on = $10 where code = $1",
      l.code, l.input.sqty, l.input.fqty, l.input.disc1, disc_4, disc_12, disc_0, vat4, vat12, f.taxable);
  if (r.affected_rows() != 1) throw db::DbError("DATA CAN NOT BE UPDATE. RETRY.", "the line's row was not changed");
}

}  // namespace pelm::delivery
