// Declarations of the small masters; see simple_masters.h.
#include "masters/simple_masters.h"

namespace pelm::masters {

// Describes the small masters as data: table and columns, how names are compared, the refusal
// texts and the places whose references block a deletion. Each master's accessor returns a
// reference to a static built on its first call and kept until the program ends, so a window
// configuration can hold its address. Members left out keep the defaults of SimpleMaster, and
// those given must stay in its declaration order. support_phone supplies the number for messages
// here and in the windows.
QString support_phone() { return "044-2345 6789"; }

// Racks are referred to by two tables whose columns are spelled differently, rack_id in medicines
// and rak_id in inventory; the shared refused text makes both refusals read the same.
const SimpleMaster& rack_master() {
  static const QString refused = "REFERENCE TO THIS RACK ID EXISTS. HENCE CANNOT BE DELETED.";
  static const SimpleMaster m{
      .table = "rak",
      .add_item = "mnu_rak_add",
      .modify_item = "mnu_rak_mod",
      .capitals = true,
      .add_compare = Compare::UpperTrimmed,
      .blank_name_add = invalid_data(Field::Name, Severity::HelpLine),
      .blank_name_modify = invalid_data(Field::Name, Severity::HelpLine),
      .duplicate_add = duplicate_name("THIS RACK ID ALREADY EXIST.", Severity::Critical),
      .duplicate_modify = duplicate_name("THIS RAK ID ALREADY EXISTS.", Severity::Critical),
      .references = {{"medicines", "rack_id", false, refused}, {"inventory", "rak_id", false, refused}},
      .gone_on_delete = "UNABLE TO TRACE DETAILS OF THIS RACK ID",
      .gone_on_modify = "DETAILS OF THIS RACK CANNOT BE TRACED.",
  };
  return m;
}

// The extra column std belongs to the STD Code box of the city windows. No blank-name refusal is
// given for modifying, so that one stays at its default.
const SimpleMaster& city_master() {
  static const SimpleMaster m{
      .table = "city",
      .add_item = "mnu_city_add",
      .modify_item = "mnu_city_mod",
      .extra = "std",
      .server_key = true,
      .capitals = true,
      .trim_loaded = true,
      .trim_listed = true,
      .blank_name_add = invalid_data(Field::Name, Severity::HelpLine),
      .duplicate_add = duplicate_name("THIS CITY ALREADY EXIST.", Severity::Critical),
      .duplicate_modify = duplicate_name("THIS CITY ALREADY EXISTS.", Severity::Critical),
      .references = {{"ledger_acts", "city", false,
                      "REFERENCE TO THIS CITY EXISTS IN LEDGER A/Cs. HENCE CANNOT BE DELETED."},
                     {"manufactures", "man_city", false,
                      "REFERENCE TO THIS CITY EXISTS IN MANUFACTURERS. HENCE CANNOT BE DELETED."}},
      .gone_on_delete = "UNABLE TO TRACE DETAILS OF THIS CITY",
      .gone_on_modify = "DETAILS OF THIS CITY CANNOT BE TRACED.",
  };
  return m;
}

// live_second names the second column of the live list, which is why area_config declares two
// headings and two widths; change them together.
const SimpleMaster& area_master() {
  static const SimpleMaster m{
      .table = "area",
      .add_item = "mnuareaadd",
      .modify_item = "mnuareamod",
      .server_key = true,
      .capitals = true,
      .live_second = "tag",
      .modify_compare = Compare::Upper,
      .duplicate_add = duplicate_name("THIS AREA ALREADY EXIST.", Severity::Critical),
      .duplicate_modify = duplicate_name("THIS AREA ALREADY EXISTS.", Severity::Critical),
      .references = {{"ledger_acts", "area", false,
                      "REFERENCE TO THIS AREA EXISTS IN LEDGER A/Cs. HENCE CANNOT BE DELETED."}},
      .gone_on_delete = "UNABLE TO TRACE DETAILS OF THIS AREA",
      .gone_on_modify = "DETAILS OF THIS AREA CANNOT BE TRACED.",
  };
  return m;
}

// The name column is called packing like the table, so it has to be given. Because
// medicines.packing holds text, its reference carries true where the other masters carry false.
const SimpleMaster& packing_master() {
  static const SimpleMaster m{
      .table = "packing",
      .add_item = "mnu_add_p",
      .modify_item = "mnu_pac_m",
      .name = "packing",
      .trim_loaded = true,
      .add_tag = TagRule::Always,
      .modify_tag = TagRule::Always,
      .duplicate_add = duplicate_name("THIS PACKING ALREADY EXISTS.", Severity::Information),
      .duplicate_modify = duplicate_name("THIS PACKING STYLE ALREADY EXISTS.", Severity::Information),
      // Products hold the packing's text, not its code.
      .references = {{"medicines", "packing", true,
                      "REFERENCE TO THIS PACKING STYLE EXISTS IN MEDICINES AND HENCE CANNOT BE DELETED."}},
      .gone_on_modify = "DATA NOT TRACED. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " + support_phone(),
  };
  return m;
}

// The one master here that names its own key and tag columns, as they carry the table's prefix.
// DashWhenEmpty applies to the tag when modifying, while adding keeps the default rule.
const SimpleMaster& product_category_master() {
  static const SimpleMaster m{
      .table = "prod_cat",
      .add_item = "mnu_catadd",
      .modify_item = "mnu_catmod",
      .key = "prod_cat_code",
      .name = "prod_cat_name",
      .tag = "prod_cat_tag",
      .capitals = true,
      .trim_loaded = true,
      .add_compare = Compare::Upper,
      .modify_tag = TagRule::DashWhenEmpty,
      .duplicate_add = duplicate_name("THIS PRODUCT CATEGORY ALREADY EXIST.", Severity::Critical),
      .duplicate_modify = duplicate_name("THIS PRODUCT CATEGORY ALREADY EXISTS.", Severity::Critical),
      .references = {{"medicines", "category", false,
                      "REFERENCE TO THIS PRODUCT CATEGORY EXISTS IN PRODUCT MASTER INFORMATION. HENCE CANNOT BE "
                      "DELETED."}},
      .gone_on_modify = "DETAILS OF THIS CATEGORY COULD NOT BE FOUND",
  };
  return m;
}

}  // namespace pelm::masters
