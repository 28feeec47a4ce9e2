// The checks and repairs of the service tools window, each filled into the
// one shape of service_tool.h: the operation that lists, how its findings
// stand in g1 and what is said, the question, and the repair; and the
// one-off transfers, which ask for their input first.
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QTableWidget>

#include "core/shared/messages.h"
#include "core/shared/run.h"
#include "core/startup/file_password_box.h"
#include "core/startup/logon.h"
#include "core/startup/logon_state.h"
#include "maintenance/service_accounts.h"
#include "maintenance/service_rate_reduction.h"
#include "maintenance/service_stock.h"
#include "posting/books_check.h"
#include "maintenance/service_window.h"
#include "maintenance/transfer_window.h"
#include "platform/db/connection.h"
#include "platform/db/retry.h"

namespace pelm::maintenance {
namespace {

// Writes plain digits without group separators, whatever the user's locale.
template <class Number>
QString n(Number v) {
  return QString::number(v);
}

// Shared by the listings that show batches; those without a figure for a column give an empty text
// there, so that each row keeps eight cells.
const QStringList kBatchHeader{"Batch", "p_sqty", "p_fqty", "t_sqty", "t_fqty", "a_sqty", "a_fqty", "Finding"};
// The cells follow the order of kBatchHeader.
QStringList batch_row(const StockVariation& v) {
  return {n(v.code), n(v.p_sqty), n(v.p_fqty), n(v.t_sqty), n(v.t_fqty), n(v.a_sqty), n(v.a_fqty), v.finding};
}

// A listing of one column.
ToolListing one_column(const QString& header, const std::vector<QString>& lines) {
  ToolListing l{{header}};
  for (const auto& line : lines) l.rows.push_back({line});
  return l;
}

}  // namespace

// Runs one tool from check to repair: read, fill the grid, show the messages, ask, write, report.
// It returns true just when a repair has gone through; a failed read, nothing to repair, a No and
// a failed write all give false. Callers that must refresh something afterwards rely on that.
template <class Found>
bool ServiceWindow::run_tool(const ServiceTool<Found>& tool) {
  // An empty result ends the tool before the grid is touched, so the earlier listing stays.
  const auto found = core::read(this, conn_, tool.reads, tool.check);
  if (!found) return false;
  const ToolListing listing = tool.list(*found);
  if (!listing.header.isEmpty()) show_rows(listing.header, listing.rows);
  for (const QString& text : listing.said) say(text);
  // The question doubles as the sign that there is something to repair. A tool with asks = false
  // must still fill it, or its repair never runs.
  if (listing.question.isEmpty() || !tool.repair) return false;
  if (tool.asks && !confirm(listing.question)) return false;
  // The repair is handed what the check found earlier, in a read that is already over. A repair
  // that needs current rows has to query them again inside its own transaction.
  const Found& what = *found;
  const auto done = core::run(this, conn_, tool.writes.isEmpty() ? tool.reads : tool.writes,
                              [&](pqxx::work& tx) { return tool.repair(tx, what); });
  if (!done) return false;
  // A repair that returns an empty text ends without a message and still counts as done.
  if (!done->isEmpty()) say(*done);
  return true;
}

// Lists the three kinds of variation in one grid and corrects the available quantities at once,
// without a question. Converted variations are shown and have no part in deciding whether the
// repair runs.
void ServiceWindow::stock_variations() {
  run_tool(ServiceTool<StockVariations>{
      "THE STOCK", check_stock_variations,
      [this](const StockVariations& found) {
        // The empty listing has neither header nor question, so run_tool leaves the grid alone and
        // stops there.
        if (found.no_batches) {
          core::show_message({"Pelm : INFORMATION", "NO RECORD FOUND IN INVENTORY.", core::Icon::Information}, this);
          return ToolListing{};
        }
        ToolListing l{kBatchHeader};
        for (const auto& v : found.converted) l.rows.push_back(batch_row(v));
        // This row parts the converted variations from the billed ones; it is blank when some were
        // found and carries the note when there were none.
        l.rows.push_back(
            {"", "", "", "", "", "", "", found.converted.empty() ? "NO Variation were found in converted qty." : ""});
        QStringList cannot;
        for (const auto* list : {&found.sale, &found.free})
          for (const auto& v : *list) {
            l.rows.push_back(batch_row(v));
            // Collected per finding and not per batch: a batch short in both sale and free
            // quantity stands here twice.
            if (!v.repairable()) cannot << n(v.code);
          }
        // The two counts are shown as separate messages, sale first and then free.
        l.said << n(found.sale.size()) << n(found.free.size());
        if (!cannot.isEmpty())
          l.said << "THESE BATCHES HAVE LINES FOR MORE THAN THEY HOLD AND ARE LEFT AS THEY ARE: " + cannot.join(", ");
        // Both sides count findings. With 2 sale and 1 free variation, 3 entries in cannot leave
        // nothing to repair, while 2 leave one finding and the repair runs.
        if (found.sale.size() + found.free.size() > static_cast<std::size_t>(cannot.size()))
          l.question = "SET THE AVAILABLE QUANTITIES OF THE BATCHES LISTED FROM THEIR LINES ?";
        return l;
      },
      [](auto& tx, const auto&) { return n(repair_stock_variations(tx)) + " BATCHES CORRECTED."; }, {}, false});
}

// Has no repair, so run_tool stops after the list and the count.
void ServiceWindow::line_batches() {
  run_tool(ServiceTool<std::vector<int>>{"THE BILLS", check_line_batches, [](const std::vector<int>& found) {
                                           ToolListing l{kBatchHeader};
                                           for (int code : found)
                                             l.rows.push_back({n(code), "", "", "", "", "", "", "Batch missing"});
                                           l.said << n(found.size());
                                           return l;
                                         }});
}

// The question is never empty, so the update follows whenever the lines could be counted, even
// when there are 0. As asks is false, no answer is waited for.
void ServiceWindow::touch_lines() {
  run_tool(ServiceTool<long>{
      "THE BILLS", count_lines,
      [](long count) {
        return ToolListing{{}, {}, {}, n(count) + " BILL LINES WILL BE UPDATED ONCE. UNSAVED LINES KEEP THEIR USER."};
      },
      [](auto& tx, long) {
        touch_all_lines(tx);
        return QString("OVER");
      },
      {}, false});
}

// Repairs at once when something is listed. The converted quantities are not read by this check,
// so their two columns stay empty.
void ServiceWindow::negative_batches() {
  run_tool(ServiceTool<std::vector<NegativeBatch>>{
      "THE STOCK", check_negative_batches,
      [](const std::vector<NegativeBatch>& found) {
        ToolListing l{kBatchHeader};
        for (const auto& b : found)
          l.rows.push_back({n(b.code), n(b.p_sqty), n(b.p_fqty), "", "", n(b.a_sqty), n(b.a_fqty), ""});
        // "OVER" is said here when no batch is short, and by the repair otherwise, so the user
        // sees it once either way.
        if (found.empty())
          l.said << "OVER";
        else
          l.question = "RAISE THE RECEIVED QUANTITY OF THE BATCHES LISTED BY THEIR SHORTFALL ?";
        return l;
      },
      [](auto& tx, const auto&) {
        raise_negative_batches(tx);
        return QString("OVER");
      },
      {}, false});
}

// The check is named after the stock and the repair after the bills, because the repair changes
// bill lines and leaves the batches as they are.
void ServiceWindow::debit_line_status() {
  run_tool(ServiceTool<std::vector<StatusMismatch>>{
      "THE STOCK", check_debit_line_status,
      [](const std::vector<StatusMismatch>& found) {
        ToolListing l{{"Batch", "Line", "Batch status", "Line status"}};
        for (const auto& m : found) l.rows.push_back({n(m.batch), n(m.line), n(m.batch_status), n(m.line_status)});
        if (found.empty())
          l.said << "END";
        else
          l.question = "GIVE THE DEBIT NOTE LINES LISTED THE STATUS OF THEIR BATCH ?";
        return l;
      },
      [](auto& tx, const auto&) {
        copy_batch_status_to_debit_line(tx);
        return QString("END");
      },
      "THE BILLS", false});
}

// Shows what hangs on the chosen manufacturer and deletes it after a Yes; this tool keeps the
// default of asking first.
void ServiceWindow::delete_manufacturer() {
  const int maker = chosen_manufacturer();
  // 0 stands for no manufacturer chosen.
  if (maker == 0) return;
  const QString name = manufacturers_->currentText();
  const bool deleted = run_tool(ServiceTool<ManufacturerStock>{
      "THE MANUFACTURER", [maker](auto& tx) { return check_manufacturer_stock(tx, maker); },
      [name](const ManufacturerStock& stock) {
        ToolListing l{{"Products", "Batches", "Bill lines naming them"},
                      {{n(stock.products), n(stock.batches), n(stock.lines)}}};
        // While bill lines name the stock the question stays empty, and that alone keeps run_tool
        // from going on to the deletion.
        if (stock.lines > 0)
          l.said << QString("THE STOCK OF THIS MANUFACTURER IS NAMED BY %1 BILL LINES. NOTHING WAS DELETED.")
                        .arg(stock.lines);
        else
          l.question = QString("DELETE %1 WITH ITS %2 PRODUCTS AND %3 BATCHES ?")
                           .arg(name)
                           .arg(stock.products)
                           .arg(stock.batches);
        return l;
      },
      [maker](auto& tx, const auto&) {
        // Counts the lines again under a lock and refuses if one has appeared since the listing
        // was shown.
        delete_manufacturer_stock(tx, maker);
        return QString();
      }});
  // The list still holds the deleted manufacturer, so it is read again, but not after a No or a
  // failure.
  if (deleted) load_manufacturers();
}

// Sets one discount on the batches of the chosen manufacturer's products, at once and without a
// question. With none chosen, the focus goes to the list.
void ServiceWindow::manufacturer_discount() {
  const int maker = chosen_manufacturer();
  if (maker == 0) {
    manufacturers_->setFocus();
    return;
  }
  // The typed discount is read after the batches are counted, so a maker
  // without products says so first; a text it cannot read asks nothing.
  struct Found {
    long batches;
    Percent discount;
  };
  // Taken once, so the check and the repair work from the same text even if the field changes in
  // between.
  const QString typed = discount_->text();
  run_tool(ServiceTool<Found>{
      "THE PRODUCTS",
      [maker, typed](auto& tx) {
        const long batches = check_manufacturer_batches(tx, maker);
        const auto discount = typed_discount(typed);
        // Thrown inside the check, so a text that cannot be read ends the tool before the repair.
        if (!discount) throw core::Refused(kInvalidDiscountText, "Text2", "Pelm", core::NoticeIcon::Critical);
        return Found{batches, *discount};
      },
      [](const Found& found) {
        return ToolListing{{},
                           {},
                           {},
                           QString("SET THE DISCOUNT OF %1 BATCHES TO %2 ?")
                               .arg(found.batches)
                               .arg(QString::fromStdString(found.discount.to_string(3)))};
      },
      [maker, typed](auto& tx, const Found&) {
        // Reads the text again through typed_discount, the same rule the check used, and so
        // arrives at the same discount.
        apply_manufacturer_discount(tx, maker, typed);
        return QString("DISCOUNT APLLIED");
      },
      "THE STOCK", false});
}

// check_packings refuses when there is no packing at all, so a listing that gets here has at least
// one row and the replacement follows at once.
void ServiceWindow::packing_list() {
  run_tool(ServiceTool<std::vector<QString>>{
      "THE PRODUCTS", check_packings,
      [](const std::vector<QString>& packings) {
        ToolListing l = one_column("Packing", packings);
        l.question = QString("REPLACE THE PACKING LIST WITH THESE %1 PACKINGS ?").arg(packings.size());
        return l;
      },
      [](auto& tx, const auto&) {
        rebuild_packing_list(tx);
        return QString("PACKING FILLED");
      },
      "THE PACKING LIST", false});
}

namespace {
using FileChooser = std::function<std::optional<QString>(const QStringList&)>;
// One chooser for the whole program, empty until set_old_file_chooser gives one; while it is
// empty, rate_reduction shows its own dialog.
FileChooser& file_chooser() {
  static FileChooser c;
  return c;
}
}  // namespace

// Passing an empty function brings the dialog back.
void set_old_file_chooser(FileChooser chooser) { file_chooser() = std::move(chooser); }

namespace {

// The old file, read as the user of the same name there (his role of that
// file), never a built-in one; where his password of this file does not
// open it, with the one he gives for it. Nothing, said, when it cannot be
// opened: a refusal names the file and the user.
std::unique_ptr<pqxx::connection> open_old_file(QWidget* parent, const QString& file) {
  const std::string name = file.toStdString();
  // Passwords typed here live as long as this call and are not kept for the next one.
  core::FilePasswords passwords;
  // Goes round again only after a password was given for a refused sign-on; every other path
  // returns.
  for (;;) {
    try {
      return core::UserOnFiles(core::user_target(core::logon_state().data_file), passwords).open(name);
    } catch (const core::SignOnRefusedError& e) {
      // This handler has to stand before the general one, since handlers are tried in order and
      // the refusal is what allows another password.
      const auto& refused = e.refused();
      // No password given means the user has stopped trying; the refusal is then shown and the
      // function ends with nothing.
      if (const auto password = core::ask_file_password(parent, refused)) {
        passwords[name] = *password;
        continue;
      }
      core::fail("Pelm", QString::fromStdString(core::refusal_text(refused, "NOTHING WAS CHANGED.")), {}, parent);
    } catch (const std::exception& e) {
      core::fail("Pelm", "THE DATA FILE " + file + " COULD NOT BE OPENED.", QString::fromUtf8(e.what()), parent);
    }
    return nullptr;
  }
}

}  // namespace

// Asks for the old file, opens it and runs the rate repair against it. A cancelled choice or a
// file that cannot be opened ends it before anything is read.
void ServiceWindow::rate_reduction() {
  QStringList files;
  // The file in use is left out of the choice, because the old rates have to come from another
  // one.
  for (const QString& f : data_files_)
    if (f != core::logon_state().data_file) files << f;
  std::optional<QString> chosen;
  if (file_chooser()) {
    chosen = file_chooser()(files);
  } else {
    bool ok = false;
    const QString f = QInputDialog::getItem(this, "Pelm", "old data file", files, 0, false, &ok);
    // A cancelled dialog leaves ok false and chosen empty.
    if (ok && !f.isEmpty()) chosen = f;
  }
  if (!chosen) return;
  auto old = open_old_file(this, chosen->trimmed());
  if (!old) return;
  run_tool(ServiceTool<std::vector<RateRepair>>{
      "THE STOCK",
      [&old](auto& tx) {
        // The read on the old file ends with the check. The findings hold their rates as texts, so
        // the repair needs nothing more from that file.
        db::BoundedRead old_tx(*old);
        return check_rate_reduction(old_tx, tx);
      },
      [](const std::vector<RateRepair>& repairs) {
        ToolListing l{{"Old batch", "Batch", "Old rate", "New rate"}};
        for (const auto& r : repairs) l.rows.push_back({n(r.old_code), n(r.code), r.old_rate, r.new_rate});
        if (repairs.empty())
          l.said << "END";
        else
          l.question = QString("SET THE SALE RATE OF %1 BATCHES AND THEIR FIRST LINES ?").arg(repairs.size());
        return l;
      },
      [](auto& tx, const std::vector<RateRepair>& repairs) {
        // Unlike the other repairs in this window, this one is given the list, since the new rates
        // cannot be worked out from this file alone.
        repair_rate_reduction(tx, repairs);
        return QString("END");
      },
      {}, false});
}

// Lists one row for each sale number, with how many open-item rows it has, and deletes them after
// a Yes. The closing message gives the count of the deletion itself, which may differ from the
// listing if the data changed in between.
void ServiceWindow::unposted_sale_items() {
  run_tool(ServiceTool<std::vector<UnpostedItem>>{
      "THE OPEN ITEMS", check_unposted_sale_items,
      [](const std::vector<UnpostedItem>& found) {
        ToolListing l{{"VNO", "Bill", "Rows"}};
        for (const auto& i : found) l.rows.push_back({n(i.vno), i.bill_no, n(i.rows)});
        // With nothing found the same sentence is shown with a count of 0.
        if (found.empty())
          l.said << unposted_items_deleted_text(0);
        else
          l.question =
              QString("DELETE THE OPEN ITEMS OF THE %1 SALES LISTED, WHICH HAVE NO POSTING ?").arg(found.size());
        return l;
      },
      [](auto& tx, const auto&) { return unposted_items_deleted_text(delete_unposted_sale_items(tx)); }});
}

// Lists only. "OVER" is said whether or not there were findings, so the grid tells the result.
void ServiceWindow::posting_accounts() {
  run_tool(
      ServiceTool<std::vector<QString>>{"THE DAY BOOK", check_posting_accounts, [](const std::vector<QString>& found) {
                                          ToolListing l = one_column("Finding", found);
                                          l.said << "OVER";
                                          return l;
                                        }});
}

// Lists only and says nothing; a grid with its header and no rows means that every group was
// found.
void ServiceWindow::account_groups() {
  run_tool(ServiceTool<std::vector<QString>>{
      "THE ACCOUNTS", check_account_groups,
      [](const std::vector<QString>& found) { return one_column("Finding", found); }});
}

void ServiceWindow::items_without_postings() {
  run_tool(ServiceTool<std::vector<ItemWithoutPosting>>{
      "THE OPEN ITEMS", list_items_without_postings, [](const std::vector<ItemWithoutPosting>& found) {
        // The three unnamed columns at the end stay empty; each row fills them so that its cells
        // match the header.
        ToolListing l{{"Party", "VNO", "Ori. Dr", "Ori. Cr", "Dr", "Cr", "Type", "", "", ""}};
        for (const auto& i : found)
          l.rows.push_back({i.party, n(i.vno), i.ori_dr, i.ori_cr, i.dr, i.cr, i.v_type, "", "", ""});
        l.said << n(found.size());
        return l;
      }});
}

void ServiceWindow::sales_without_items() {
  run_tool(ServiceTool<std::vector<SaleWithoutItem>>{"THE DAY BOOK", list_sales_without_items,
                                                     [](const std::vector<SaleWithoutItem>& found) {
                                                       ToolListing l{{"Customer", "Bill"}};
                                                       for (const auto& s : found)
                                                         l.rows.push_back({s.customer, s.bill_no});
                                                       return l;
                                                     }});
  // Set once the listing is in place, to give the customer names room; it is done even when the
  // read failed.
  grid_->setColumnWidth(0, 200);
}

// Zeroes the listed opening balances after a Yes. "DONE" is said both when there was nothing to
// change and after the repair.
void ServiceWindow::income_expense_opening() {
  run_tool(ServiceTool<std::vector<AccountBalance>>{
      "THE ACCOUNTS", check_income_expense_opening,
      [](const std::vector<AccountBalance>& found) {
        ToolListing l{{"Code", "Account", "Opening"}};
        for (const auto& a : found) l.rows.push_back({n(a.code), a.name, a.opbal});
        if (found.empty())
          l.said << "DONE";
        else
          l.question =
              QString("SET THE OPENING BALANCE OF THESE %1 INCOME AND EXPENSE ACCOUNTS TO ZERO ?").arg(found.size());
        return l;
      },
      [](auto& tx, const auto&) {
        zero_income_expense_opening(tx);
        return QString("DONE");
      }});
}

// Lists only; sorting out a shared number is left to the user.
void ServiceWindow::duplicate_vno() {
  run_tool(ServiceTool<std::vector<DuplicateVno>>{"THE DAY BOOK", check_duplicate_vno,
                                                  [](const std::vector<DuplicateVno>& found) {
                                                    ToolListing l{{"VNO", "Kinds"}};
                                                    for (const auto& d : found) l.rows.push_back({n(d.vno), d.kinds});
                                                    return l;
                                                  }});
}

// Every place the books disagree (the openings, the day book, the
// balances, the open items, the lots, the numbers), listed; nothing is repaired here: each
// finding names the document to look at.
void ServiceWindow::books() {
  run_tool(ServiceTool<std::vector<posting::BooksFinding>>{
      "THE BOOKS",
      [](pqxx::transaction_base& tx) {
        // Findings on the openings come first, then those of check_books, joined into one list
        // from the same transaction.
        auto found = posting::check_openings(tx);
        for (auto& f : posting::check_books(tx)) found.push_back(std::move(f));
        return found;
      },
      [](const std::vector<posting::BooksFinding>& found) {
        ToolListing l{{"Finding", "What"}};
        for (const auto& f : found)
          l.rows.push_back({QString::fromLatin1(posting::fault_name(f.kind)), QString::fromStdString(f.text)});
        if (found.empty()) l.said << "THE BOOKS AGREE.";
        return l;
      }});
}

// With no row to relink there is a bare header and no question. After a Yes the repair returns an
// empty text, so the tool ends without a message and the listing stays in the grid.
void ServiceWindow::receipt_links() {
  run_tool(ServiceTool<std::vector<ReceiptLink>>{
      "THE OPEN ITEMS", check_receipt_links,
      [](const std::vector<ReceiptLink>& found) {
        ToolListing l{{"VNO", "Sl. No", "Adj. No", "Bill settled"}};
        for (const auto& r : found) l.rows.push_back({n(r.vno), n(r.sl_no), n(r.adj_no), n(r.adj1)});
        if (!found.empty())
          l.question = QString("LINK THE %1 RECEIPT ROWS LISTED TO THE BILLS THEY SETTLE ?").arg(found.size());
        return l;
      },
      [](auto& tx, const auto&) {
        relink_receipt_items(tx);
        return QString();
      }});
}

// Has no header, so the grid keeps its earlier content; the codes to add stand in the question
// itself. With none missing the question is empty and the tool ends there.
void ServiceWindow::agent_accounts() {
  run_tool(ServiceTool<std::vector<int>>{
      "THE ACCOUNTS", check_agent_accounts,
      [](const std::vector<int>& missing) {
        QStringList codes;
        for (int c : missing) codes << n(c);
        return ToolListing{
            {}, {}, {}, missing.empty() ? QString() : "ADD THE AGENT TRADE ACCOUNTS " + codes.join(", ") + " ?"};
      },
      [](auto& tx, const auto&) {
        add_agent_accounts(tx);
        return QString();
      }});
}

// The codes shown are those the check worked out. The repair is not given them and numbers the
// accounts again in its own transaction.
void ServiceWindow::uncoded_accounts() {
  run_tool(ServiceTool<std::vector<UncodedAccount>>{
      "THE ACCOUNTS", check_uncoded_accounts,
      [](const std::vector<UncodedAccount>& found) {
        ToolListing l{{"Account", "New code"}};
        for (const auto& a : found) l.rows.push_back({a.name, n(a.new_code)});
        if (found.empty())
          l.said << "OVER";
        else
          l.question = QString("GIVE THE %1 ACCOUNTS LISTED THEIR NEW CODES ?").arg(found.size());
        return l;
      },
      [](auto& tx, const auto&) {
        number_uncoded_accounts(tx);
        return QString("OVER");
      }});
}

// Lists only; "FOUND" is said when there is a difference, and no message means there was none.
void ServiceWindow::cash_bill_vat() {
  run_tool(ServiceTool<std::vector<CashBillVat>>{"THE BILLS", check_cash_bill_vat,
                                                 [](const std::vector<CashBillVat>& found) {
                                                   ToolListing l{{"Cash bill", "VNO", "VAT 4", "Posted to 12"}};
                                                   for (const auto& b : found)
                                                     l.rows.push_back({n(b.bill_no), n(b.vno), b.vat, b.posted});
                                                   if (!found.empty()) l.said << "FOUND";
                                                   return l;
                                                 }});
}

// Does not go through run_tool, because a transfer needs the user's input between the read and the
// write. The order is: test whether it has run, suggest values, ask for input, confirm, run, then
// list what was passed over.
void ServiceWindow::transfer(Transfer t) {
  const auto ran = core::read(this, conn_, "THE DATA FILE", [t](auto& tx) {
    auto in = suggested_numbers(tx);
    // The pair holds whether the transfer has run and the numbers to suggest, both from one read.
    return std::pair{transfer_has_run(tx, t), in};
  });
  if (!ran) return;
  if (ran->first) {
    say("THIS TRANSFER HAS ALREADY BEEN RUN ON THIS DATA FILE.");
    return;
  }
  TransferInput suggested = ran->second;
  // A starting value for the input box; the run uses what the box returns.
  suggested.date = t == Transfer::OldBillAmounts   ? QDate(2008, 4, 1)
                   : t == Transfer::OldExpiryDates ? QDate(2009, 5, 1)
                                                   : QDate::currentDate();
  suggested.expiry = QDate(2009, 12, 31);
  const auto in = ask_transfer_input(t, suggested, this);
  // No input means the box was given up, and nothing has been written by then.
  if (!in) return;
  if (!confirm(transfer_caption(t) + ": RUN IT NOW ? IT RUNS ONCE ON A DATA FILE.")) return;
  const TransferInput input = *in;
  const auto done = core::run(
      this, conn_, transfer_caption(t), [t, input](pqxx::work& tx) { return run_transfer(tx, t, input); }, 1);
  if (!done) return;
  // Shown even when nothing was passed over; the grid then has its header and no rows.
  const ToolListing passed = one_column("Passed over", done->warnings);
  show_rows(passed.header, passed.rows);
  // The transfer's own message comes last, when the list it may refer to is already on the screen.
  say(done->message);
}

}  // namespace pelm::maintenance
