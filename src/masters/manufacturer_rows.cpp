// Manufacturers and their groups; see manufacturer_rows.h.
#include "masters/manufacturer_rows.h"

#include <utility>

#include "masters/master_sql.h"
#include "masters/simple_masters.h"
#include "platform/db/retry.h"

namespace pelm::masters {
namespace {

// The manufacturers' lock of their group numbers, beside that of their codes.
constexpr int kGroupNumbers = 1;

const Refusal kDuplicateName{"Pelm : DUPLICATE DATA", "THIS MANUFACTURER NAME ALREADY EXISTS.", Severity::Information,
                             Field::Name};
const Refusal kDuplicateShort{"Pelm : DUPLICATE DATA", "THIS SHORT NAME ALREADY EXISTS", Severity::Information,
                              Field::Second};
// Shared by manufacturer_reference and delete_manufacturer, so the question asked beforehand and
// the test inside the deleting transaction look for the same thing.
const Reference kProducts{"medicines", "manufacturer", false,
                          "REFERENCE OF THIS MANUFACTURER EXISTS IN PRODUCTS AND HENCE CANNOT BE DELETED."};

// The text columns in the order of the boxes, with their widths.
std::vector<std::pair<const char*, QString>> text_columns(const Manufacturer& m) {
  // One entry here feeds the width check, the insert and the update alike; load_manufacturer has
  // its own column list and must be extended separately. The column names are joined into the SQL
  // text, so they have to remain fixed literals.
  return {{"man_addr1", m.addr1},     {"man_addr2", m.addr2}, {"man_state", m.state}, {"man_pin", m.pin},
          {"man_phone", m.phone},     {"man_contact", m.contact}, {"man_lis1", m.lis1}, {"man_lis2", m.lis2},
          {"e_mail", m.e_mail},       {"fax", m.fax}};
}

// A column not named here gets 50, so a new narrower column needs its own line.
int width_of(const std::string& column) {
  if (column == "man_pin") return 15;
  if (column == "man_lis1" || column == "man_lis2" || column == "fax") return 25;
  if (column == "e_mail") return 30;
  return 50;
}

// Returns the first refusal found, with the widths tested before the database is asked. The caller
// must already hold the manufacturers' lock, or another session could store the same name between
// this test and the write.
std::optional<Refusal> check(pqxx::work& tx, const Manufacturer& m, std::optional<int> code) {
  const QString name = m.name.trimmed(), shortname = m.shortname.trimmed();
  if (name.isEmpty() || !fits(name, 50)) return invalid_data(Field::Name);
  if (shortname.isEmpty() || !fits(shortname, 4)) return invalid_data(Field::Second);
  for (const auto& [column, value] : text_columns(m))
    if (!fits(value.trimmed(), width_of(column))) return invalid_data(Field::None);

  // On modify the manufacturer's own row is left out, or saving with an unchanged name would be
  // refused as a duplicate. Code 12 gives " and man_code <> 12"; on add the text is empty and
  // every row counts.
  const std::string other = code ? " and man_code <> " + std::to_string(*code) : "";
  if (!tx.exec_params("select 1 from manufactures where man_name = $1" + other + " limit 1", std_text(name)).empty())
    return kDuplicateName;
  if (!tx.exec_params("select 1 from manufactures where shortname = $1" + other + " limit 1", std_text(shortname)).empty())
    return kDuplicateShort;
  return std::nullopt;
}

// The columns to write: every non-empty text, the city always on modify.
std::vector<std::pair<std::string, std::string>> written(const Manufacturer& m, bool city_always) {
  // Name and short name are always present, so the update's SET list can never be empty. A blank
  // text is left out: an insert then gives the column its default, and an update keeps the value
  // already stored.
  std::vector<std::pair<std::string, std::string>> out{{"man_name", std_text(m.name.trimmed())},
                                                       {"shortname", std_text(m.shortname.trimmed())}};
  for (const auto& [column, value] : text_columns(m))
    if (!value.trimmed().isEmpty()) out.emplace_back(column, std_text(value.trimmed()));
  // Modify writes 0 as well, so a city chosen earlier can be taken back.
  if (city_always || m.city != 0) out.emplace_back("man_city", std::to_string(m.city));
  return out;
}

}  // namespace

Outcome add_manufacturer(pqxx::connection& conn, const Manufacturer& m) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mnu_addman"})) return {refusal, 0};
    // The lock comes before both check and next_key, so two workstations adding at once cannot
    // both pass the duplicate test or draw the same code.
    lock_master(tx, "manufactures");
    if (auto refusal = check(tx, m, std::nullopt)) return {refusal, 0};
    const long code = next_key(tx, "manufactures", "man_code");
    auto columns = written(m, false);
    std::string names = "man_code", places = "$1";
    std::vector<std::string> params{std::to_string(code)};
    // The value is pushed before its placeholder is numbered, so params.size() is its position:
    // the code is $1, man_name becomes $2 and shortname $3.
    for (const auto& [column, value] : columns) {
      params.push_back(value);
      names += ", " + column;
      places += ", $" + std::to_string(params.size());
    }
    tx.exec_params("insert into manufactures (" + names + ") values (" + places + ")",
                   pqxx::prepare::make_dynamic_params(params));
    return {std::nullopt, static_cast<int>(code)};
  });
}

Outcome modify_manufacturer(pqxx::connection& conn, int code, const Manufacturer& m) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mnu_modman"})) return {refusal, code};
    lock_master(tx, "manufactures");
    if (auto refusal = check(tx, m, code)) return {refusal, code};
    // The code goes in first because the WHERE clause below refers to it as $1; the written
    // columns therefore start at $2, as in "man_name = $2, shortname = $3".
    std::vector<std::string> params{std::to_string(code)};
    std::string sets;
    for (const auto& [column, value] : written(m, true)) {
      params.push_back(value);
      sets += (sets.empty() ? "" : ", ") + column + " = $" + std::to_string(params.size());
    }
    auto r = tx.exec_params("update manufactures set " + sets + " where man_code = $1",
                            pqxx::prepare::make_dynamic_params(params));
    // PostgreSQL counts matched rows even when the values do not change, so 0 means that no
    // manufacturer has this code, for instance because another workstation deleted it after it was
    // loaded.
    if (r.affected_rows() == 0)
      return {Refusal{"Pelm : DATA NOT TRACED.",
                      "REQUIRED DATA COULD NOT BE TRACED. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " +
                          support_phone() + ".",
                      Severity::Critical, Field::List},
              code};
    return {std::nullopt, code};
  });
}

std::optional<Manufacturer> load_manufacturer(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  // The fields below are read by position, so the order of this select and the indexes must change
  // together; shortname sits at 10, after man_lis2, and not beside the name.
  auto r = tx.exec_params(
      "select man_name, man_addr1, man_addr2, man_city, man_state, man_pin, man_phone, man_contact, man_lis1, "
      "man_lis2, shortname, e_mail, fax from manufactures where man_code = $1",
      code);
  if (r.empty()) return std::nullopt;
  const auto& row = r[0];
  Manufacturer m;
  m.name = qtext(row[0]);
  m.addr1 = qtext(row[1]);
  m.addr2 = qtext(row[2]);
  // as<int>() throws on a null, so man_city must hold a number.
  m.city = row[3].as<int>();
  m.state = qtext(row[4]);
  m.pin = qtext(row[5]);
  m.phone = qtext(row[6]);
  m.contact = qtext(row[7]);
  m.lis1 = qtext(row[8]);
  m.lis2 = qtext(row[9]);
  m.shortname = qtext(row[10]);
  m.e_mail = qtext(row[11]);
  m.fax = qtext(row[12]);
  return m;
}

// The answer holds only for the moment of reading, as nothing stays locked afterwards;
// delete_manufacturer therefore repeats the test in its own transaction.
std::optional<Refusal> manufacturer_reference(pqxx::connection& conn, int code) {
  db::BoundedRead tx(conn);
  return first_reference(tx, "manufactures", "man_code", "man_name", {kProducts}, code);
}

Outcome delete_manufacturer(pqxx::connection& conn, int code) {
  return db::with_retry(conn, {kSaveAttempts, kDeleteFailure}, [&](pqxx::work& tx) -> Outcome {
    if (auto refusal = refuse_without_right(tx, {"mnu_modman"})) return {refusal, code};
    // Holds the row until the transaction ends, so no other session can change or delete this
    // manufacturer between the reference test and the delete.
    tx.exec_params("select 1 from manufactures where man_code = $1 for update", code);
    if (auto refusal = first_reference(tx, "manufactures", "man_code", "man_name", {kProducts}, code))
      return {refusal, code};
    tx.exec_params("delete from manufactures where man_code = $1", code);
    return {std::nullopt, code};
  });
}

std::optional<std::vector<ListRow>> manufacturer_live_list(pqxx::connection& conn, const QString& typed) {
  // nullopt says that nothing was typed, while an empty vector says that no name matches; callers
  // can tell the two apart.
  if (typed.trimmed().isEmpty()) return std::nullopt;
  db::BoundedRead tx(conn);
  // Both sides are upper-cased, so the match ignores case. The doubled backslash reaches the
  // server as a single one, and it is the escape character that the pattern from like_prefix has
  // to use.
  auto r = tx.exec_params(
      "select man_name, shortname from manufactures where upper(man_name) like upper($1) escape '\\' "
      "order by man_name",
      like_prefix(typed));
  std::vector<ListRow> rows;
  for (const auto& row : r) rows.push_back({qtext(row[0]).toUpper(), qtext(row[1]).trimmed()});
  return rows;
}

std::vector<Entry> manufacturer_list(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  for (const auto& row : tx.exec("select man_code, man_name from manufactures order by man_name"))
    out.push_back({qtext(row[1]), row[0].as<int>()});
  return out;
}

std::vector<Entry> city_list(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<Entry> out;
  for (const auto& row : tx.exec("select code, name from city order by name")) out.push_back({qtext(row[1]), row[0].as<int>()});
  return out;
}

std::vector<QString> state_list(pqxx::connection& conn) {
  db::BoundedRead tx(conn);
  std::vector<QString> out;
  // Blank states are not filtered out, so a stored empty text comes back as one entry.
  for (const auto& row : tx.exec("select distinct man_state from manufactures order by man_state"))
    out.push_back(qtext(row[0]));
  return out;
}

int group_of(pqxx::connection& conn, int man_code) {
  db::BoundedRead tx(conn);
  auto r = tx.exec_params("select group_id from manufactures where man_code = $1", man_code);
  // 0 stands both for an unknown manufacturer and for one without a group, the value
  // remove_from_group writes.
  return r.empty() ? 0 : r[0][0].as<int>();
}

std::vector<Entry> group_members(pqxx::connection& conn, int group_id) {
  std::vector<Entry> out;
  // Manufacturers taken out of a group carry 0, so querying for it would list them as if they
  // formed a group together.
  if (group_id == 0) return out;
  db::BoundedRead tx(conn);
  for (const auto& row : tx.exec_params("select man_code, man_name from manufactures where group_id = $1 order by man_name",
                                        group_id))
    out.push_back({qtext(row[1]).toUpper(), row[0].as<int>()});
  return out;
}

int add_to_group(pqxx::connection& conn, int group_id, int head, int member) {
  return db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) {
    require_right(tx, {"mmgrp"});
    // Works on a copy so that a repeated attempt starts again from the caller's value; changing
    // group_id itself would carry over a number from an attempt that was rolled back.
    int group = group_id;
    if (group == 0) {
      // A new group number is the highest plus 1, taken under the lock so two
      // workstations forming groups at once get different numbers.
      lock_master(tx, "manufactures", kGroupNumbers);
      // With 7 as the highest number this gives 8. An empty table gives 1 through coalesce, so 0
      // stays free to mean "no group".
      group = tx.exec("select coalesce(max(group_id), 0) + 1 from manufactures")[0][0].as<int>();
      // The head is given the new number too; otherwise group_of would still return 0 for it, and
      // choosing it again would not find the group.
      tx.exec_params("update manufactures set group_id = $1 where man_code = $2", group, head);
    }
    // A manufacturer has a single group_id, so adding one that belongs to another group moves it
    // out of that group.
    tx.exec_params("update manufactures set group_id = $1 where man_code = $2", group, member);
    return group;
  });
}

void remove_from_group(pqxx::connection& conn, int member) {
  db::with_retry(conn, {kSaveAttempts, kSaveFailure}, [&](pqxx::work& tx) {
    require_right(tx, {"mmgrp"});
    // Only this row changes; the others keep their number. Once no row carries the highest number
    // any more, the max plus 1 in add_to_group can hand it out again.
    tx.exec_params("update manufactures set group_id = 0 where man_code = $1", member);
  });
}

}  // namespace pelm::masters
