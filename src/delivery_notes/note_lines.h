// The rows of a delivery note's lines as its operations read and write
// them: a held line with what its changes need (whether the note had it
// when it was reopened, whether its product takes a discount), and the one
// write of a line's quantities, discount and stored amounts.
#pragma once

#include <pqxx/pqxx>
#include <vector>

#include "stock_out/bill_lines.h"

namespace pelm::delivery {

struct HeldLine {
  sale::InvoiceLine line;
  int dn_no = 0;         // above 0: a line of the saved note (it had it when reopened)
  bool disc_app = false; // the product takes the first discount
};

// The owner's unsaved note lines among `codes`, in the order of `codes`
// (a code that is not the owner's is left out); locked when `lock`.
std::vector<HeldLine> held_note_lines(pqxx::transaction_base& tx, const sale::LineOwner& owner,
                                      const std::vector<int>& codes, bool lock);

// Every line of the note `vno`, in code order, figured by the line routine.
std::vector<sale::InvoiceLine> lines_of_note(pqxx::transaction_base& tx, int vno);

// Writes the line's quantities, first discount and the amounts of its
// figures (`disc_4` .. `vat12_amt`, `tax_col_on`) onto its row; one row
// must change.
void write_line_figures(pqxx::transaction_base& tx, const sale::InvoiceLine& line);

}  // namespace pelm::delivery
