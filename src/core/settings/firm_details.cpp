/*
 * Loads the firm header from the single row of `super` and writes it back whole. Loading pairs
 * columns with members by position, and an absent row gives an empty result. Saving checks the
 * firm name before it touches the database, then tests the user's right, locks the row and updates
 * it inside one callback given to change_settings. Optional texts left blank are stored as "-",
 * and loading hands that dash back as it stands.
 */
#include "core/settings/firm_details.h"

#include "core/shared/text_helpers.h"
#include "platform/db/retry.h"

namespace pelm::core::settings {

namespace {
constexpr int kSaveAttempts = 3;
// Blanks alone count as empty: "  " gives "-", while " 560001 " gives "560001".
std::string or_dash(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? std::string("-") : std_text(t);
}
}  // namespace

std::optional<FirmDetails> load_firm_details(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  auto r = tx.exec(
      "select co_name, kst, cst, addr1, addr2, city, pin, phone, fax, e_mail, lis1, lis2, jurisdiction, wish, "
      "web_list from super limit 1");
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  FirmDetails d;
  // The order must follow the select list exactly, as nothing else ties a column to its member.
  // These are columns 0 to 13; web_list is column 14 and is read apart as a number.
  QString* fields[] = {&d.co_name, &d.kst,  &d.cst,  &d.addr1, &d.addr2, &d.city,         &d.pin,
                       &d.phone,   &d.fax,  &d.e_mail, &d.lis1, &d.lis2, &d.jurisdiction, &d.wish};
  for (int i = 0; i < 14; ++i) *fields[i] = qtext(row[i].as<std::string>(""));
  d.web_list = row[14].as<int>(0) != 0;
  return d;
}

std::optional<Notice> check_firm_details(const FirmDetails& details) {
  if (details.co_name.isEmpty()) return Notice{"Pelm : INVALID DATA", "INVALID DATA", NoticeIcon::Information, "Text1", {}};
  return std::nullopt;
}

Outcome save_firm_details(pqxx::connection& conn, int actor, const FirmDetails& d) {
  if (auto n = check_firm_details(d)) return Outcome::refused(*n);
  // A lock another workstation holds (the row, `lock table super`) is
  // waited for no longer than a save waits.
  const Notice failed{" Pelm : CRITICAL ERROR", "MASTER'S INFORMATION NOT SAVED. TRY AGAIN.", NoticeIcon::Critical, {},
                      {}};
  // The callback may run more than once, so it works only from `d` and the transaction and changes
  // nothing outside them.
  return change_settings(conn, kSaveAttempts, failed, [&](pqxx::work& tx) {
    if (!may_use_item(tx, actor, "mmaster")) return Outcome::refused(permission_denied());
    // Besides taking the lock, this proves there is a row. The update below has no condition and
    // would otherwise change nothing and still report success.
    if (tx.exec("select 1 from super for update").empty())
      return Outcome::refused({" Pelm : CRITICAL ERROR", "ERROR IN DATABASE. CONTACT BRASK.", NoticeIcon::Critical,
                               kCloseWindow, {}});
    tx.exec_params(
        "update super set co_name = $1, kst = $2, cst = $3, e_mail = $4, addr1 = $5, addr2 = $6, city = $7, "
        "pin = $8, phone = $9, fax = $10, jurisdiction = $11, wish = $12, lis1 = $13, lis2 = $14, web_list = $15",
        std_text(d.co_name.trimmed()), or_dash(d.kst), or_dash(d.cst), or_dash(d.e_mail), or_dash(d.addr1),
        or_dash(d.addr2), or_dash(d.city), or_dash(d.pin), or_dash(d.phone), or_dash(d.fax),
        or_dash(d.jurisdiction), or_dash(d.wish), or_dash(d.lis1), or_dash(d.lis2), d.web_list ? 1 : 0);
    // The log-on state keeps the name read at log-on: the main window's
    // caption shows the new one from the next log-on.
    return Outcome::success(Notice{"Pelm", "MASTER'S INFORMATION SAVED.", NoticeIcon::None, {}, {}});
  });
}

}  // namespace pelm::core::settings
