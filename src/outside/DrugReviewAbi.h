#ifndef MZYS_DRUG_REVIEW_ABI_H
#define MZYS_DRUG_REVIEW_ABI_H
/*
 * The C entries of the two drug-review libraries as the workstation calls them, in the
 * translation of OutsideLibraryAbi.h (plain C functions, texts as zero-terminated UTF-8).
 *
 * "DIFPassDll.dll" (PASS, libDIFPassDll.so): the start takes all thirteen entries; the
 * start-up itself calls PassInit and PassSetControlParam. The prescription pages call
 * the others; until they do, the entries are only required to exist.
 *
 * "Midlayer.dll" (libMidlayer.so) stands for the automation object
 * "Midlayer.ComInterface" of the second review interface: creating the object is
 * loading the library and finding its review call checkDrugSecurityWS.
 */
#ifdef __cplusplus
extern "C" {
#endif

/* user "empNo/empName", department "deptNo/deptName", mode 10; 1 = ready. */
typedef int (*PassInit_Fn)(const char* user, const char* department, int mode);
typedef int (*PassSetControlParam_Fn)(int a, int b, int c, int d, int e);
typedef int (*PassQuit_Fn)(void);
/* The library's state for a query ("0"); 0 = not ready for a patient. */
typedef int (*PassGetState_Fn)(const char* query);
typedef int (*PassDoCommand_Fn)(int command);
/* card number, registration number, name, sex, birth date "YYYY-MM-DD", weight, height,
   "deptNo/deptName", "empNo/empName", and one more text, all as the encounter hands them. */
typedef int (*PassSetPatientInfo_Fn)(const char* card, const char* registration, const char* name,
                                     const char* sex, const char* birth, const char* weight,
                                     const char* height, const char* department, const char* doctor,
                                     const char* extra);

/* The review call of the second interface: the request XML in, the answer XML out. */
typedef int (*checkDrugSecurityWS_Fn)(const char* mode, const char* request, char* reply, int capacity);

#ifdef __cplusplus
}
#endif

#endif
