// Field lists of the tables below, in the form the table engine creates tables from:
// "NAME,Type,width[,decimals];" per field, names padded to ten characters.
#include "core/LayoutsData.h"

namespace core::layout_data {

// WEBQV.DBF: web-data updater settings.
const std::string_view kWebQv =
    "AUTO_START,Logical;"
    "ACCOUNT   ,Char,30;"  // the updater's login, not a loan account
    "DAT_ONLY  ,Logical;"
    "DATAWORTH ,Numeric,2,0;"
    "FREQUENCY ,Char,10;"
    "HOST      ,Char,30;"
    "LASTRUN   ,Date,8;"
    "LOCALDIR  ,Char,50;"
    "PASSWORD  ,Char,20;"
    "PASSIVE   ,Logical;"
    "PROGRAM   ,Char,1;"
    "REMOTEDIR ,Char,50;"
    "STARTTIME ,Char,5;"
    "STOPTIME  ,Char,5;";

// WEBQVPW.DBF: web access entries.
const std::string_view kWebQvPw =
    "CUST_NUM  ,Char,10;"
    "PWD       ,Char,10;"
    "TYPE      ,Char,1;";

// WEBQVBOR.DBF: borrowers for the web, with expanded web fields ("Y" or "2").
const std::string_view kWebQvBorExpanded =
    "ACCOUNT   ,Char,10;"
    "NAME      ,Char,120;"
    "POOL_NUM  ,Char,8;"
    "PRES_ADD2 ,Char,30;"
    "PRES_CITY ,Char,35;"
    "PRES_STRET,Char,40;"
    "PRES_ST   ,Char,2;"
    "PRES_ZIP  ,Char,10;"
    "PROP_STRET,Char,40;"
    "PROP_CITY ,Char,35;"
    "PROP_ST   ,Char,2;"
    "PROP_ZIP  ,Char,10;"
    "LOANAMT   ,Numeric,13,2;"
    "REM_BAL   ,Numeric,13,2;"
    "RATE      ,Numeric,7,3;"
    "PAYMENT   ,Numeric,12,2;"
    "TERM      ,Numeric,3,0;"
    "NEXT_PMT  ,Date,8;"
    "LATE_CHRG ,Numeric,10,2;"
    "BALLON_DAY,Date,8;"
    "MISC1     ,Char,70;"
    "MISC2     ,Char,70;"
    "MISC3     ,Char,70;"
    "MISC4     ,Char,70;";

// WEBQVBOR.DBF: borrowers for the web, plain.
const std::string_view kWebQvBor =
    "ACCOUNT   ,Char,10;"
    "NAME      ,Char,20;"
    "POOL_NUM  ,Char,8;"
    "PRES_ADD2 ,Char,30;"
    "PRES_CITY ,Char,35;"
    "PRES_STRET,Char,40;"
    "PRES_ST   ,Char,2;"
    "PRES_ZIP  ,Char,10;"
    "PROP_STRET,Char,40;"
    "PROP_CITY ,Char,35;"
    "PROP_ST   ,Char,2;"
    "PROP_ZIP  ,Char,10;"
    "LOANAMT   ,Numeric,13,2;"
    "REM_BAL   ,Numeric,13,2;"
    "RATE      ,Numeric,7,3;"
    "PAYMENT   ,Numeric,12,2;"
    "TERM      ,Numeric,3,0;"
    "NEXT_PMT  ,Date,8;"
    "LATE_CHRG ,Numeric,10,2;"
    "BALLON_DAY,Date,8;";

// WEBQVBPM.DBF: borrower payments for the web.
const std::string_view kWebQvBPm =
    "ACCOUNT   ,Char,10;"
    "AMT_DUE   ,Numeric,12,2;"
    "AMT_REC   ,Numeric,12,2;"
    "COMMENTS  ,Char,160;"
    "DATE_DUE  ,Date,8;"
    "DATE_REC  ,Date,8;"
    "DEP_DATE  ,Date,8;"
    "HOLD_DATE ,Date,8;"
    "INTEREST  ,Numeric,12,2;"
    "INT_PAID_2,Date,8;"
    "LATE_FEES ,Numeric,10,2;"
    "OTHER_B   ,Numeric,12,2;"
    "OTHER_I   ,Numeric,12,2;"
    "OTHER_VAMT,Numeric,12,2;"
    "NEXT_DUE  ,Date,8;"
    "NEW_BAL   ,Numeric,12,2;"
    "PAST_CODE ,Char,3;"
    "PAST_DUE  ,Numeric,12,2;"
    "PMT_NUM   ,Numeric,3,0;"
    "PMT_NUM_2 ,Numeric,3,0;"
    "POOL_NUM  ,Char,8;"
    "PRINCIPAL ,Numeric,13,2;"
    "SRVC_FEE  ,Numeric,12,2;";

// WEBQVINV.DBF: investors for the web, with expanded web fields ("Y" or "2").
const std::string_view kWebQvInvExpanded =
    "INV_NUM   ,Char,8;"
    "INV_NAME  ,Char,50;"
    "INV_CO    ,Char,30;"
    "INV_STREET,Char,40;"
    "INV_CITY  ,Char,30;"
    "INV_STATE ,Char,2;"
    "INV_ZIP   ,Char,10;"
    "GROUP     ,Char,10;"
    "MISC1     ,Char,20;"
    "MISC2     ,Char,20;"
    "MISC3     ,Char,20;";

// WEBQVINV.DBF: investors for the web, plain.
const std::string_view kWebQvInv =
    "INV_NUM   ,Char,8;"
    "INV_NAME  ,Char,50;"
    "INV_CO    ,Char,30;"
    "INV_STREET,Char,40;"
    "INV_CITY  ,Char,30;"
    "INV_STATE ,Char,2;"
    "INV_ZIP   ,Char,10;";

// WEBQVIST.DBF: investor statement lines for the web.
const std::string_view kWebQvISt =
    "INV_NUM   ,Char,8;"
    "BALANCE   ,Numeric,12,2;"
    "DATESHOW  ,Date,8;"
    "DISBURSE  ,Numeric,12,2;"
    "INCOME    ,Numeric,12,2;"
    "PRINCIPAL ,Numeric,13,2;"
    "REFERENCE ,Char,20;"
    "DGROUP    ,Char,1;";

// WEBQVIPM.DBF: investor checks for the web.
const std::string_view kWebQvIPm =
    "INV_NUM   ,Char,8;"
    "ACCOUNT   ,Char,10;"
    "BORR_LNAME,Char,40;"
    "CHK_NUM   ,Numeric,10,0;"
    "CHK_DATE  ,Date,8;"
    "PRINCIPAL ,Numeric,13,2;"
    "INTEREST  ,Numeric,11,2;"
    "SRVC_FEE  ,Numeric,9,2;"
    "LATE_FEE  ,Numeric,9,2;"
    "TOTAL_CHK ,Numeric,13,2;";

// WEBQVIPO.DBF: investor portfolios for the web, unless the expanded web fields option is "2".
const std::string_view kWebQvIPo =
    "INV_NUM   ,Char,8;"
    "ACCOUNT   ,Char,10;"
    "BORR_LNAME,Char,40;"
    "RATE      ,Numeric,7,3;"
    "I_PAID_TO ,Date;"
    "LOANAMT   ,Numeric,13,2;"
    "LOAN_STAT ,Char,1;"
    "AMT_INVEST,Numeric,13,2;"
    "TERM      ,Numeric,3,0;"
    "PAYMENT   ,Numeric,12,2;"
    "MATURITY  ,Date;"
    "REM_BAL   ,Numeric,13,2;"
    "PRCT_SHARE,Numeric,13,8;"
    "INV_BAL   ,Numeric,13,2;"
    "WEB_NOTES ,Char,8000;";

// WEBQVIPO.DBF: investor portfolios for the web, option "2".
const std::string_view kWebQvIPoExpanded =
    "INV_NUM   ,Char,8;"
    "ACCOUNT   ,Char,10;"
    "BORR_LNAME,Char,40;"
    "RATE      ,Numeric,7,3;"
    "I_PAID_TO ,Date;"
    "LOANAMT   ,Numeric,13,2;"
    "LOAN_STAT ,Char,1;"
    "AMT_INVEST,Numeric,13,2;"
    "TERM      ,Numeric,3,0;"
    "PAYMENT   ,Numeric,12,2;"
    "MATURITY  ,Date;"
    "REM_BAL   ,Numeric,13,2;"
    "PRCT_SHARE,Numeric,13,8;"
    "INV_BAL   ,Numeric,13,2;"
    "WEB_NOTES ,Char,8000;"
    "WEB_NOTES2,Char,8000;"
    "PROP_ADDR ,Char,60;"
    "APP_VALUE ,Numeric,13,2;"
    "NOTEPUR   ,Numeric,13,2;"
    "ENC_SENIOR,Numeric,13,2;"
    "MISC1     ,Char,30;"
    "MISC2     ,Char,30;"
    "MISC3     ,Char,30;"
    "MISC4     ,Char,30;";

// WEBQVIPO.DBF: investor portfolios for the web, option "2" at JOSTEVIK (wider MISC3, MISC4).
const std::string_view kWebQvIPoExpandedJostevik =
    "INV_NUM   ,Char,8;"
    "ACCOUNT   ,Char,10;"
    "BORR_LNAME,Char,40;"
    "RATE      ,Numeric,7,3;"
    "I_PAID_TO ,Date;"
    "LOANAMT   ,Numeric,13,2;"
    "LOAN_STAT ,Char,1;"
    "AMT_INVEST,Numeric,13,2;"
    "TERM      ,Numeric,3,0;"
    "PAYMENT   ,Numeric,12,2;"
    "MATURITY  ,Date;"
    "REM_BAL   ,Numeric,13,2;"
    "PRCT_SHARE,Numeric,13,8;"
    "INV_BAL   ,Numeric,13,2;"
    "WEB_NOTES ,Char,8000;"
    "WEB_NOTES2,Char,8000;"
    "PROP_ADDR ,Char,60;"
    "APP_VALUE ,Numeric,13,2;"
    "NOTEPUR   ,Numeric,13,2;"
    "ENC_SENIOR,Numeric,13,2;"
    "MISC1     ,Char,30;"
    "MISC2     ,Char,30;"
    "MISC3     ,Char,8000;"
    "MISC4     ,Char,8000;";

// WEBQVX1.DBF: scratch table of the web-data updater, created empty on every run.
const std::string_view kWebQvX1 =
    "INV_NUM   ,Char,8;"
    "ACCOUNT   ,Char,10;"
    "BORR_LNAME,Char,40;"
    "C1        ,Char,100;"
    "C2        ,Char,50;"
    "C3        ,Char,50;"
    "C4        ,Char,50;"
    "C5        ,Char,50;"
    "C6        ,Char,50;"
    "C7        ,Char,50;"
    "C8        ,Char,50;"
    "C9        ,Char,50;"
    "C10       ,Char,50;"
    "C11       ,Char,50;"
    "C12       ,Char,50;"
    "C13       ,Char,50;"
    "C14       ,Char,50;"
    "C15       ,Char,50;"
    "C16       ,Char,50;"
    "C17       ,Char,50;"
    "C18       ,Char,50;"
    "C19       ,Char,50;"
    "C20       ,Char,50;"
    "C21       ,Char,50;"
    "C22       ,Char,50;"
    "C23       ,Char,50;"
    "C24       ,Char,50;"
    "C25       ,Char,50;"
    "C26       ,Char,50;"
    "C27       ,Char,50;"
    "C28       ,Char,50;"
    "C29       ,Char,50;"
    "C30       ,Char,50;"
    "C31       ,Char,50;"
    "C32       ,Char,50;"
    "C33       ,Char,50;"
    "C34       ,Char,50;"
    "C35       ,Char,50;"
    "C36       ,Char,50;"
    "C37       ,Char,50;"
    "C38       ,Char,50;"
    "C39       ,Char,50;"
    "C40       ,Char,50;";

} // namespace core::layout_data
