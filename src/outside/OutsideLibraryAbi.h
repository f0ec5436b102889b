#ifndef MZYS_OUTSIDE_LIBRARY_ABI_H
#define MZYS_OUTSIDE_LIBRARY_ABI_H
/*
 * The Linux C ABI of the outside libraries. The workstation loads each
 * library for one call from the program folder ("ICK_DLL.dll" is the file
 * "libICK_DLL.so", see OutsideLibraryFileName), looks the entry up by the name given
 * here and calls it through the pointer type declared beside it. Fakes in the tests
 * define the same entries and check their definitions against these types.
 *
 * Translation of the old Windows calls:
 * - Every entry is a plain C function (extern "C", the platform's C calling
 *   convention); the old stdcall/cdecl distinction has no meaning here.
 * - Texts and the old "short strings" are const char*, zero-terminated UTF-8.
 * - Text outputs (the old "var"/"out" strings) are char buffers that the caller owns;
 *   the entry's LAST argument, `capacity`, is the size in bytes of each of them,
 *   terminating zero included. An entry writes at most capacity-1 bytes and a zero.
 *   Number outputs are int pointers.
 * - The live program objects that the old libraries were handed become plain values:
 *   the database connection is an MzysConnection (service name, database, user: the
 *   library opens its own session if it needs one; a password is never passed), and the
 *   application object, the application handle and the screen object all become the
 *   main window's id (MzysWindowId, 0 when there is none).
 * - Booleans are int (0 false, anything else true).
 * - An entry reports failure by its result. An entry written in C++ may also throw; the
 *   workstation catches everything an entry throws while the library is still loaded
 *   and treats it as "an exception in the call" of the wrappers.
 */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int64_t MzysWindowId;

/* The connection handed to a library in place of the live connection object. */
typedef struct MzysConnection {
    const char* service;  /* PostgreSQL connection service (pg_service.conf); may be empty */
    const char* database; /* database name; may be empty when the service names it */
    const char* user;     /* login user */
} MzysConnection;

/* --- ICK_DLL.dll (card readers, electronic wallet) ----------------------------- */
/* Reads a card. cardNo and innerNo hold 140 "0" characters on entry. 0 = read; 23 and
   above: not this card type. */
typedef int (*ICK_DKH_Fn)(const char* mode, int port, const char* readerModel, const char* cardType, char* cardNo,
                          char* innerNo, int capacity);
/* Decodes a swiped magnetic card. 0 = success. capacity is the old 255 plus the zero. */
typedef int (*CK_DKH_Fn)(const char* mode, const char* cardType, const char* swiped, char* decoded, int capacity);
/* The message text of a reader code. */
typedef void (*ICK_ErrorString_Fn)(char* message, int code, const char* readerModel, const char* cardType,
                                   int capacity);
/* The version of the library. */
typedef int (*ICK_DLL_BBH_Fn)(void);
/* Wallet information; balance in fen. 0 = success. */
typedef int (*SBK_YKT_ICGETINFO_Fn)(const char* hospitalId, int mode, char* cardInfo, int* balance, int capacity);
/* Wallet purchase, amount in fen; the eight outputs in the order of the electronic-wallet purchase. 0 = success. */
typedef int (*SBK_YKT_ICPURCHASE_Fn)(const char* hospitalId, int amountFen, const char* timeStamp, char* transaction,
                                     char* counter, int* balanceAfter, char* unused, char* account, char* idNo,
                                     char* cardNo, char* verification, int capacity);

/* --- dtywzxUI.dll (drug-use review) ------------------------------------------- */
typedef int (*dtywzxUI_Fn)(int command, int second, const char* text);

/* --- QueryResult.dll (laboratory result query) -------------------------------- */
typedef int (*QueryJgFromLis_Fn)(MzysWindowId application, const MzysConnection* connection, const char* s1,
                                 const char* s2, const char* s3, const char* s4, const char* s5, const char* s6,
                                 const char* s7, const char* s8, const char* s9, const char* s10, const char* s11,
                                 int flag);

/* --- MXBReg.dll (chronic-disease registration) -------------------------------- */
typedef int (*MXB_Reg_Fn)(MzysWindowId application, const MzysConnection* connection, const char* text,
                          const char* empty);

/* --- Chronicdisease.dll (chronic-disease interface) --------------------------- */
typedef int (*CheckMXB_Fn)(double x, int a, int b, const MzysConnection* connection, MzysWindowId application);
typedef void (*SendMXB_Fn)(double x, int a, int b, const MzysConnection* connection, MzysWindowId application);
typedef void (*MBBRXXCX_Fn)(const MzysConnection* connection, MzysWindowId application, int a, int b, int c);

/* --- HeathPrompt.dll (health-examination prompt) ------------------------------ */
/* The reply text goes to `reply`. */
typedef void (*CheckExistsExamHealth_Fn)(const char* a, const char* b, const char* promptParams, char* reply,
                                         int capacity);

/* --- CrisisValueCheck.dll (laboratory critical values) ------------------------ */
typedef int (*Conn_LISADO_Fn)(const MzysConnection* connection, MzysWindowId screen);
typedef void (*Get_ZFLISXXX_Fn)(const MzysConnection* connection, MzysWindowId screen, const char* empName, int empNo,
                                const char* systemCode, const char* flag, MzysWindowId application);

/* --- DLL_JCZLYY.dll (exam appointment) ---------------------------------------- */
typedef int (*JCZLYY_BYDLL_Fn)(MzysWindowId application, const MzysConnection* connection, int empNo,
                               const char* empName, const char* flag, const char* text);

/* --- Jwggwsjk5.dll (public-health registrations): GXYDJ, TNBDJ, NXGDJ, GXBDJ, EXZLDJ,
       MZFBDJ, ZXJSJBDJ all have this type ------------------------------------------- */
typedef void (*JwRegister_Fn)(const MzysConnection* connection, const char* patientId, const char* registrationNo,
                              MzysWindowId application, const char* empNo, const char* deptNo);

/* --- MaternalChild.dll (maternal and child health) ---------------------------- */
/* The patient id, two 8-byte zero values, the employee number, the connection, the
   application and the system code. The result is not used. */
typedef int (*CallMaternalIntF_Fn)(double patientId, int64_t zero1, int64_t zero2, double empNo,
                                   const MzysConnection* connection, MzysWindowId application, const char* systemCode);

/* --- LisRslt<n>.dll and PACSRslt<n>.dll (result viewers) ---------------------- */
typedef void (*QueryLisResult_Fn)(MzysWindowId application, const MzysConnection* connection, const char* s1,
                                  const char* s2, const char* s3, const char* s4, const char* s5, const char* s6,
                                  const char* s7, const char* s8, const char* s9);
typedef void (*QueryPacsResult1_Fn)(MzysWindowId application, const MzysConnection* connection, const char* s1,
                                    const char* s2, const char* s3, const char* s4, const char* s5, const char* s6,
                                    const char* s7, const char* s8, const char* s9, const char* s10);

/* --- ZhifangLisIntf.dll (laboratory results) ---------------------------------- */
typedef void (*QueryJyResult_Fn)(const char* a, const char* b, const char* c);

/* --- publicdll.dll (common modules) ------------------------------------------- */
/* The module name, the six session fields in their order, connection, application, screen. */
typedef void (*dll_public_Fn)(const char* module, const char* empName, const char* cardNo, int empNo,
                              const char* hospitalName, const char* deptName, int deptNo,
                              const MzysConnection* connection, MzysWindowId application, MzysWindowId screen);

/* --- EraseTempFile.dll (scratch-file clean-up) -------------------------------- */
typedef int (*DelDirFromFileType_Fn)(const char* folder, const char* patterns);

/* --- LIS_PSIO.dll and LIS_PS.dll (laboratory system) ----------------------------
   The laboratory system was a COM server whose objects the workstation kept from the
   connection to the end of the program. Its libraries keep those objects inside: once
   connected, a library stays loaded (unlike the others, which are loaded for one call).
   LIS_PSIO holds the request-entry object (clsInOut) and a result-search object, LIS_PS
   the report-search object (clsPsearch). Results are the old 16-bit Booleans: nonzero
   means success. */
/* LIS_PSIO: connects the request-entry object to the laboratory database. */
typedef int (*clsInOut_DataBase_Fn)(void);
/* LIS_PS: connects the report-search object to the laboratory database. */
typedef int (*clsPsearch_DataBase_Fn)(void);
/* LIS_PSIO, the request-entry object's operations on its current record. InitDLL prepares
   an operation; FindRecord and AddLab use the record fields "Recipeid" (the group number)
   and "Id" (the registration number) and make the record current; editTest puts it into
   test editing; DelRecord removes it; DelRTest removes one test; TryToInPut adds one test
   of an item; Save stores the changes. Nonzero: success. */
typedef int (*clsInOut_InitDLL_Fn)(void);
typedef int (*clsInOut_FindRecord_Fn)(void);
typedef int (*clsInOut_AddLab_Fn)(void);
typedef int (*clsInOut_editTest_Fn)(void);
typedef int (*clsInOut_DelRecord_Fn)(void);
typedef int (*clsInOut_DelRTest_Fn)(const char* test);
typedef int (*clsInOut_TryToInPut_Fn)(const char* test, const char* item);
typedef int (*clsInOut_Save_Fn)(void);
/* LIS_PSIO: writes one record field. A text field takes UTF-8, a date field "yyyy-MM-dd",
   a date-time field "yyyy-MM-dd HH:mm:ss", a number field its decimal digits; kind is
   "T" text, "D" date, "DT" date-time, "I" integer. */
typedef void (*clsInOut_SetField_Fn)(const char* field, const char* kind, const char* value);
/* LIS_PSIO, its result-search object: marks one test of a group charged; the reply text
   ("收费成功！" on success) goes to reply. */
typedef void (*clsPsearch_Setbilled_Fn)(const char* cardNo, const char* group, const char* test, char* reply,
                                        int capacity);
/* LIS_PSIO: opens the result search with its fields (dates "yyyy-MM-dd"). */
typedef void (*clsPsearch_ShowSearch_Fn)(const char* dateFrom, const char* dateTo, const char* user, const char* key,
                                         const char* kind, int option, int languageId, int flag1, int flag2);
/* LIS_PS: the report status of a group (kind "1", group, 0); 1 and 3: no report yet. */
typedef int (*clsPsearch_ReportStatus_Fn)(const char* kind, const char* group, int zero);
/* LIS_PS: shows the report of a group after the client's four-digit code. */
typedef void (*clsPsearch_ShowReport_Fn)(const char* clientCode, const char* group);

/* TO_ZFXK (the blood bank): hands one transfusion request over; 23 texts in UTF-8 (an
   empty text for an empty argument), a zero-terminated answer that the library keeps
   until it is unloaded: "TRUE" accepted, any other text a refusal. */
typedef const char* (*ZFXKSJCZ_Fn)(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                                   const char* a6, const char* a7, const char* a8, const char* a9, const char* a10,
                                   const char* a11, const char* a12, const char* a13, const char* a14, const char* a15,
                                   const char* a16, const char* a17, const char* a18, const char* a19, const char* a20,
                                   const char* a21, const char* a22, const char* a23);

#ifdef __cplusplus
}
#endif

#endif
