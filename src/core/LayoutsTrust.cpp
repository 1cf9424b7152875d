// Field lists of the tables below, in the form the table engine creates tables from:
// "NAME,Type,width[,decimals];" per field, names padded to ten characters.
#include "core/LayoutsData.h"

namespace core::layout_data {

// WPDOCS.DBF: document template list.
const std::string_view kWpDocs =
    "GROUP     ,Char,3;"
    "TITLE     ,Char,50;"
    "FILE      ,Char,50;"
    "TYPE      ,Char,1;";

// WPTABLE.DBF: merge variables, addressed by record number.
const std::string_view kWpTable =
    "FIELD_DESC,Char,60;"
    "FIELD_VALU,Char,70;";

// ACCTLINK.DBF: general-ledger account map of the accounting export.
const std::string_view kAcctLink =
    "GL_ACT    ,Numeric,3,0;"
    "GL_CAT    ,Char,10;"
    "ACCT_DEF  ,Char,45;"
    "QB_DESC   ,Char,35;"
    "DB_CR     ,Char,1;"
    "AMOUNT    ,Numeric,14,2;";

// BANKTRST.DBF: trust and bank accounts; the row SERVACCT is the servicing account.
const std::string_view kBankTrst =
    "TRUST_NAME,Char,8;"
    "TRCKG_ACCT,Char,15;"
    "ACCT_DEF  ,Char,45;"
    "TR_BKID   ,Char,15;"
    "TR_BKIDM  ,Char,15;"
    "TR_BKCODE ,Char,3;"
    "TR_BKNAME ,Char,40;"
    "TR_BKSTRET,Char,40;"
    "TR_BKCITY ,Char,20;"
    "TR_BKSTATE,Char,2;"
    "TR_BKZIP  ,Char,10;"
    "TR_BRANCH ,Char,20;"
    "GL_CAT    ,Char,10;"
    "POOL_NUM  ,Char,8;"
    "TR_CHK_NUM,Numeric,10,0;";

// TRUST1.DBF: trust ledger entries.
const std::string_view kTrust1 =
    "TRUST_NAME,Char,8;"
    "REC_DATE  ,Date,8;"
    "ACCOUNT   ,Char,10;"
    "INV_NUM   ,Char,8;"
    "INV_REF   ,Char,15;"
    "CODE      ,Char,2;"
    "CHK_AMOUNT,Numeric,13,2;"
    "CHK_DATE  ,Date,8;"
    "CHK_NUM   ,Numeric,10,0;"
    "CLEARED   ,Char,1;"
    "CLEARED_T ,Char,1;"
    "DEP_AMOUNT,Numeric,13,2;"
    "DEP_DATE  ,Date,8;"
    "DESC      ,Char,100;"
    "EXPORTED  ,Logical;"
    "GL_ACCT2  ,Char,8;"
    "NOTE_CTR  ,Char,8;"
    "PAID_TO   ,Char,40;"
    "VENDOR_NUM,Char,8;"
    "ADDRESS   ,Char,50;"
    "ADDRESS2  ,Char,50;"
    "CITY_ST   ,Char,50;"
    "POOL_NUM  ,Char,8;"
    "TO_PRINT  ,Logical;";

// VENDOR.DBF: vendors paid from trust accounts.
const std::string_view kVendor =
    "VEND_NUM  ,Char,8;"
    "VEND_NAME ,Char,40;"
    "VEND_WHO  ,Char,30;"
    "VEND_STR  ,Char,50;"
    "VEND_ADDR2,Char,50;"
    "VEND_CTY  ,Char,50;"
    "VEND_ST   ,Char,2;"
    "VEND_ZIP  ,Char,10;"
    "VEND_PH1  ,Char,14;"
    "VEND_PH1D ,Char,10;"
    "VEND_PH2  ,Char,14;"
    "VEND_PH2D ,Char,10;"
    "VEND_PH3  ,Char,14;"
    "VEND_PH3D ,Char,10;"
    "VEND_SSN  ,Char,15;"
    "VEND_PSSN ,Logical;"
    "IMAGE_NAME,Char,60;";

} // namespace core::layout_data
