// Declarations of the small masters; see simple_masters.h.
#include "masters/simple_masters.h"

namespace pelm::masters {
namespace {

Refusal duplicate(const char* text, Severity severity) {
  return {"Pelm : DUPLICATE DATA", text, severity, Field::Name};
}

}  // namespace

QString support_phone() { return "044-2345 6789"; }

const SimpleMaster& rack_master() {
  static const SimpleMaster m = [] {
    SimpleMaster m;
    m.table = "rak";
    m.add_item = "mnu_rak_add";
    m.modify_item = "mnu_rak_mod";
    m.key = "code";
    m.name = "name";
    m.tag = "tag";
    m.capitals = true;
    m.add_compare = Compare::UpperTrimmed;
    m.modify_compare = Compare::AsStored;
    m.blank_name_add = invalid_data(Field::Name, Severity::HelpLine);
    m.blank_name_modify = invalid_data(Field::Name, Severity::HelpLine);
    m.duplicate_add = duplicate("THIS RACK ID ALREADY EXIST.", Severity::Critical);
    m.duplicate_modify = duplicate("THIS RAK ID ALREADY EXISTS.", Severity::Critical);
    const QString refused = "REFERENCE TO THIS RACK ID EXISTS. HENCE CANNOT BE DELETED.";
    m.references = {{"medicines", "rack_id", false, refused}, {"inventory", "rak_id", false, refused}};
    m.gone_on_delete = "UNABLE TO TRACE DETAILS OF THIS RACK ID";
    m.gone_on_modify = "DETAILS OF THIS RACK CANNOT BE TRACED.";
    return m;
  }();
  return m;
}

const SimpleMaster& city_master() {
  static const SimpleMaster m = [] {
    SimpleMaster m;
    m.table = "city";
    m.add_item = "mnu_city_add";
    m.modify_item = "mnu_city_mod";
    m.key = "code";
    m.name = "name";
    m.tag = "tag";
    m.extra = "std";
    m.server_key = true;
    m.capitals = true;
    m.trim_loaded = true;
    m.trim_listed = true;
    m.blank_name_add = invalid_data(Field::Name, Severity::HelpLine);
    m.blank_name_modify = invalid_data(Field::Name);
    m.duplicate_add = duplicate("THIS CITY ALREADY EXIST.", Severity::Critical);
    m.duplicate_modify = duplicate("THIS CITY ALREADY EXISTS.", Severity::Critical);
    m.references = {
        {"ledger_acts", "city", false, "REFERENCE TO THIS CITY EXISTS IN LEDGER A/Cs. HENCE CANNOT BE DELETED."},
        {"manufactures", "man_city", false, "REFERENCE TO THIS CITY EXISTS IN MANUFACTURERS. HENCE CANNOT BE DELETED."}};
    m.gone_on_delete = "UNABLE TO TRACE DETAILS OF THIS CITY";
    m.gone_on_modify = "DETAILS OF THIS CITY CANNOT BE TRACED.";
    return m;
  }();
  return m;
}

const SimpleMaster& area_master() {
  static const SimpleMaster m = [] {
    SimpleMaster m;
    m.table = "area";
    m.add_item = "mnuareaadd";
    m.modify_item = "mnuareamod";
    m.key = "code";
    m.name = "name";
    m.tag = "tag";
    m.server_key = true;
    m.capitals = true;
    m.live_second = "tag";
    m.add_compare = Compare::AsStored;
    m.modify_compare = Compare::Upper;
    m.blank_name_add = invalid_data(Field::Name);
    m.blank_name_modify = invalid_data(Field::Name);
    m.duplicate_add = duplicate("THIS AREA ALREADY EXIST.", Severity::Critical);
    m.duplicate_modify = duplicate("THIS AREA ALREADY EXISTS.", Severity::Critical);
    m.references = {
        {"ledger_acts", "area", false, "REFERENCE TO THIS AREA EXISTS IN LEDGER A/Cs. HENCE CANNOT BE DELETED."}};
    m.gone_on_delete = "UNABLE TO TRACE DETAILS OF THIS AREA";
    m.gone_on_modify = "DETAILS OF THIS AREA CANNOT BE TRACED.";
    return m;
  }();
  return m;
}

const SimpleMaster& packing_master() {
  static const SimpleMaster m = [] {
    SimpleMaster m;
    m.table = "packing";
    m.add_item = "mnu_add_p";
    m.modify_item = "mnu_pac_m";
    m.key = "code";
    m.name = "packing";
    m.tag = "tag";
    m.trim_loaded = true;
    m.add_tag = TagRule::Always;
    m.modify_tag = TagRule::Always;
    m.blank_name_add = invalid_data(Field::Name);
    m.blank_name_modify = invalid_data(Field::Name);
    m.duplicate_add = duplicate("THIS PACKING ALREADY EXISTS.", Severity::Information);
    m.duplicate_modify = duplicate("THIS PACKING STYLE ALREADY EXISTS.", Severity::Information);
    // Products hold the packing's text, not its code.
    m.references = {{"medicines", "packing", true,
                     "REFERENCE TO THIS PACKING STYLE EXISTS IN MEDICINES AND HENCE CANNOT BE DELETED."}};
    m.gone_on_modify = "DATA NOT TRACED. RETRY. IF PROBLEM PERSISTS CONTACT BRASK ON " + support_phone();
    return m;
  }();
  return m;
}

const SimpleMaster& product_category_master() {
  static const SimpleMaster m = [] {
    SimpleMaster m;
    m.table = "prod_cat";
    m.add_item = "mnu_catadd";
    m.modify_item = "mnu_catmod";
    m.key = "prod_cat_code";
    m.name = "prod_cat_name";
    m.tag = "prod_cat_tag";
    m.capitals = true;
    m.trim_loaded = true;
    m.add_compare = Compare::Upper;
    m.modify_compare = Compare::AsStored;
    m.add_tag = TagRule::WhenNotBlank;
    m.modify_tag = TagRule::DashWhenEmpty;
    m.blank_name_add = invalid_data(Field::Name);
    m.blank_name_modify = invalid_data(Field::Name);
    m.duplicate_add = duplicate("THIS PRODUCT CATEGORY ALREADY EXIST.", Severity::Critical);
    m.duplicate_modify = duplicate("THIS PRODUCT CATEGORY ALREADY EXISTS.", Severity::Critical);
    m.references = {{"medicines", "category", false,
                     "REFERENCE TO THIS PRODUCT CATEGORY EXISTS IN PRODUCT MASTER INFORMATION. HENCE CANNOT BE "
                     "DELETED."}};
    m.gone_on_modify = "DETAILS OF THIS CATEGORY COULD NOT BE FOUND";
    return m;
  }();
  return m;
}

}  // namespace pelm::masters
